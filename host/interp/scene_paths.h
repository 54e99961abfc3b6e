// Scene names (scene_paths.cpp): a `$` path's value (one node, an array
// for wildcards and a selection of several, undefined for none), and the
// globals computed when read (objects, selection), else null.
#pragma once

#include "maxscript/values.h"

#include <string>

Value* eval_path(const std::string& pattern);
Value* computed_global(Value* name);
// Assigning one: true when taken (sliderTime); raises for a read-only one;
// false when the name is not computed.
bool assign_computed_global(Value* name, Value* value);
