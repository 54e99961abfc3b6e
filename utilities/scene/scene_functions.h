// The scene and script utilities' functions, registered in frame/registration.cpp.
#pragma once

#include "maxscript/value.h"

Value* IsParityNegative_cf(Value** arg_list, int count);
Value* getObjectOffsetTM_cf(Value** arg_list, int count);
// Changes case in a copy, so the argument keeps its text.
Value* strings_tolower_cf(Value** arg_list, int count);
Value* strings_toupper_cf(Value** arg_list, int count);
Value* saveAppData_cf(Value** arg_list, int count);
// An empty file counts as success: it adds a chunk of length 0 and gives true.
Value* loadAppData_cf(Value** arg_list, int count);
Value* getStructContext_cf(Value** arg_list, int count);
Value* CheckMAXMessages_cf(Value** arg_list, int count);
