// The module's one way to name a script name: a constant of namespace
// scope, interned at its first use and held from then on.
//
//   const InternedName align_right{"align_right"};
//   if (alignment == align_right) ...
//
// A name is never collected, so holding it costs nothing, and each use after
// the first is a pointer read: a paint or a property read that compares
// names looks none up. The constants are used on the main thread only, as
// all the module's state.
#pragma once

#include "maxscript/values.h"

class InternedName {
public:
    // Not explicit: a table row names its name with the text alone.
    constexpr InternedName(const char* text) : text_(text) {}
    InternedName(const InternedName&) = delete;
    InternedName& operator=(const InternedName&) = delete;

    operator Value*() const {
        if (!name_) name_ = Name::intern(text_);
        return name_;
    }

private:
    const char* text_;
    mutable Value* name_ = nullptr;
};
