// What the scene's values offer the rest of the interpreter: their
// operators and indexes, the one value of a node, the current layer.
#pragma once

#include "ast.h"

#include "maxscript/values.h"

// Material libraries and the editor's slots (library_scene.cpp): null or
// false for other objects.
Value* material_library_get(Value* object, Value* index);
bool material_library_set(Value* object, Value* index, Value* value);
// A material value (library_scene.cpp).
bool is_material(Value* v);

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
