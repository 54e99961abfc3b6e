// Walking the syntax tree.
#pragma once

#include "ast.h"
#include "interp_thread.h"
#include "script_values.h"

#include <string>
#include <vector>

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

// Ops shared with the built-ins (operators.cpp).
Value* binary_op(Op op, Value* a, Value* b);
Value* unary_op(Op op, Value* v);
Value* convert_as(Value* v, Value* cls);
Value* index_get(Value* object, Value* index);
// Material libraries and the editor's slots (library_scene.cpp): null or
// false for other objects.
Value* material_library_get(Value* object, Value* index);
bool material_library_set(Value* object, Value* index, Value* value);
void index_set(Value* object, Value* index, Value* value);
// Products of matrices and points (scene_builtins.cpp); null for other operands.
Value* scene_binary_op(Op op, Value* a, Value* b);

class MAXNode;
class INode;
// The one script value of a scene node (scene_builtins.cpp).
MAXNode* value_of_node(INode* node);
// The layer new nodes go on (scene_layers.cpp).
const char* current_layer_name();
// A native function given &variables as they are (layer.nodes &a).
bool takes_references(Value* callee);
// A material value (library_scene.cpp).
bool is_material(Value* v);

// Script functions registered for an event (a redraw, a change of the
// slider time): each one once, called in the order they were registered.
class CallbackList {
public:
    void add(Value* fn);
    void remove(Value* fn);
    // Each with no arguments; one may unregister itself or others meanwhile.
    void call_each();
    void trace();

private:
    std::vector<Value*> functions_;
};

// Scene names (scene_paths.cpp): a `$` path's value (one node, an array
// for wildcards and a selection of several, undefined for none), and the
// globals computed when read (objects, selection), else null.
Value* eval_path(const std::string& pattern);
Value* computed_global(Value* name);
// Assigning one: true when taken (sliderTime); raises for a read-only one;
// false when the name is not computed.
bool assign_computed_global(Value* name, Value* value);
