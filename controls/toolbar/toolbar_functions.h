// toolbar.addTool and toolbar.removeTools, registered in frame/registration.cpp.
#pragma once

#include "maxscript/value.h"

Value* toolbar_addTool_cf(Value** arg_list, int count);
Value* toolbar_removeTools_cf(Value** arg_list, int count);
