// The operators of the language, shared by the evaluator and the
// built-ins that apply them (operators.cpp).
#pragma once

#include "ast.h"

#include "maxscript/values.h"

Value* binary_op(Op op, Value* a, Value* b);
Value* unary_op(Op op, Value* v);
Value* convert_as(Value* v, Value* cls);
Value* index_get(Value* object, Value* index);
void index_set(Value* object, Value* index, Value* value);
