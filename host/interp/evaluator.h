// Walking the syntax tree.
#pragma once

#include "ast.h"
#include "interp_thread.h"
#include "script_values.h"

// Where an expression runs.
struct Env {
    InterpThread& t;
    CodeUnit* unit;
    Scope* scope;        // innermost scope, null at file level
    bool own_scope;      // scope belongs to this block (locals go there)
    bool file_level;     // undeclared assignments make globals
    size_t scope_slot;   // root stack slot that holds a scope made later
};

Value* eval(const Node* n, Env& env);

// Ops shared with the built-ins (operators.cpp).
Value* binary_op(Op op, Value* a, Value* b);
Value* unary_op(Op op, Value* v);
Value* convert_as(Value* v, Value* cls);
Value* index_get(Value* object, Value* index);
void index_set(Value* object, Value* index, Value* value);
// Products of matrices and points (scene_builtins.cpp); null for other operands.
Value* scene_binary_op(Op op, Value* a, Value* b);
