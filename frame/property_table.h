// A control's own properties as a table, one row a property, found by its
// name. Each control's get_property and set_property first take what it
// treats apart (a closed rollout, width and height, numbered names), then
// look the name up here, and leave every name the table does not answer to
// the base.
#pragma once

#include "interned_name.h"

#include "maxscript/value.h"

#include <cstddef>

// Target is what the rows work on: the control, or the object its window
// holds.
template <class Target>
struct Property {
    InternedName name;
    // The value read, as a script value; null leaves the read to the base.
    Value* (*get)(Target& target);
    // Converts value before it changes anything and gives the assignment's
    // result; null leaves the set to the base.
    Value* (*set)(Target& target, Value* value);
    // For a control whose creation parameters share the properties' names:
    // the class a parameter of this name must have to be applied through
    // set (one of another class is ignored); null where the parameter is
    // read otherwise, or there is none.
    ValueMetaClass* parameter_class = nullptr;
};

template <class Target, std::size_t N>
const Property<Target>* find_property(const Property<Target> (&table)[N], Value* name) {
    for (const Property<Target>& row : table)
        if (name == row.name) return &row;
    return nullptr;
}
