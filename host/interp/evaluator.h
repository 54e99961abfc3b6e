// Walking the syntax tree.
#pragma once

#include "ast.h"
#include "interp_thread.h"
#include "script_values.h"

#include <cstddef>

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
// Compiles and runs script text at file level, as `execute` does.
Value* execute_text(const char* source);
