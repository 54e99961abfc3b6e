// The language's scene functions: matrix, quaternion and node
// constructors, the unit axes, transform builders, inverse, delete, and the
// products of matrices and points.

#include "arguments.h"
#include "callbacks.h"
#include "scene_support.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/scene_access.h"
#include "maxscript/scene_values.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

float radians(Value* degrees) { return degrees->to_float() * static_cast<float>(3.14159265358979323846 / 180.0); }

Value* matrix_value(const Matrix3& m) { return new (GC_IN_HEAP) Matrix3Value(m); }

// matrix3 1 (identity), matrix3 0 (zero), matrix3 row1 row2 row3 row4.
Value* make_matrix3(Value** arg_list, int count) {
    if (count == 4)
        return matrix_value(Matrix3(arg_list[0]->to_point3(), arg_list[1]->to_point3(), arg_list[2]->to_point3(),
                                    arg_list[3]->to_point3()));
    if (count != 1) throw ArgCountError("Matrix3", 4, count);
    Matrix3 m;
    switch (arg_list[0]->to_int()) {
        case 1: break;
        case 0: m.Zero(); break;
        default: throw RuntimeError("matrix3 needs 1 (identity), 0 (zero) or four rows, got: ", arg_list[0]);
    }
    return matrix_value(m);
}

// quat x y z w, or quat degrees axis.
Value* make_quat(Value** arg_list, int count) {
    if (count == 2) return new (GC_IN_HEAP) QuatValue(QFromAngAxis(radians(arg_list[0]), arg_list[1]->to_point3()));
    if (count != 4) throw ArgCountError("Quat", 4, count);
    return new (GC_IN_HEAP)
        QuatValue({arg_list[0]->to_float(), arg_list[1]->to_float(), arg_list[2]->to_float(), arg_list[3]->to_float()});
}

// The scene as `$` paths, objects and selection see it: one script value
// per node, kept while its node exists (a root tracer marks them), and the
// selection as a set of node handles.
struct SceneValues {
    std::map<unsigned long, MAXNode*> values;
    std::set<unsigned long> selected;
};

SceneValues& scene_values() {
    static SceneValues state;
    return state;
}

void forget_deleted_nodes() {
    SceneValues& s = scene_values();
    for (auto it = s.values.begin(); it != s.values.end();)
        it = GetINodeByHandle(it->first) ? std::next(it) : s.values.erase(it);
    for (auto it = s.selected.begin(); it != s.selected.end();)
        it = GetINodeByHandle(*it) ? std::next(it) : s.selected.erase(it);
}

void trace_scene_values() {
    for (auto& entry : scene_values().values) gc_mark(entry.second);
}

// The functions registerRedrawViewsCallback added, called at every redraw.
CallbackList redraw_callbacks;

void trace_redraw_callbacks() { redraw_callbacks.trace(); }

}  // namespace

// The one script value of a node, so that every way to a node gives the
// same value.
MAXNode* value_of_node(INode* node) {
    MAXNode*& value = scene_values().values[node->GetHandle()];
    if (!value) value = new (GC_IN_HEAP) MAXNode(node);
    return value;
}

namespace {

std::vector<Value*> scene_nodes() {
    forget_deleted_nodes();
    std::vector<Value*> nodes;
    for (int i = 0; i < SceneNodeCount(); i++) nodes.push_back(value_of_node(SceneNodeAt(i)));
    return nodes;
}

bool node_is_selected(Value* node) {
    return node->tag == &MAXNode_class && scene_values().selected.count(static_cast<MAXNode*>(node)->handle) > 0;
}

void select_nodes(const std::vector<Value*>& nodes) {
    std::set<unsigned long>& selected = scene_values().selected;
    selected.clear();
    for (Value* v : nodes)
        if (v->tag == &MAXNode_class && !static_cast<MAXNode*>(v)->is_deleted())
            selected.insert(static_cast<MAXNode*>(v)->handle);
}

// box name:"b" pos:[x,y,z] radius:... : a new node of the class in the
// scene (on the current layer); the other keywords set its properties.
template <size_t i>
Value* make_object(Value** arg_list, int count) {
    const ObjectClass& kind = object_classes()[i];
    int given = checked_positional_count(arg_list, count, kind.cls->name, 0, 0);
    Value* name = key_arg(name);
    Value* pos = key_arg(pos);
    Point3 at = pos == unsupplied ? Point3{} : pos->to_point3();
    std::string text = name == unsupplied ? "" : name->to_string();
    INode* made = CreateObjectNode(kind.cls->name, text.c_str(), at);
    made->SetLayerName(current_layer_name());
    ScopedAllocFrame frame;
    MAXNode* node = static_cast<MAXNode*>(root_in_frame(value_of_node(made)));
    try {
        for (int k = given + 1; k + 1 < count; k += 2) {
            if (arg_list[k] == Name::intern("name") || arg_list[k] == Name::intern("pos")) continue;
            Value* args[] = {arg_list[k + 1], arg_list[k]};
            node->set_property(args, 2);
        }
    } catch (...) {
        DeleteNode(made);  // a bad keyword leaves no half-made node behind
        throw;
    }
    return node;
}

template <size_t... i>
void define_object_constructors(std::index_sequence<i...>) {
    (define_class_constructor(object_classes()[i].cls, make_object<i>), ...);
}

const bool constructors_defined = [] {
    define_class_constructor(&Matrix3Value_class, make_matrix3);
    define_class_constructor(&QuatValue_class, make_quat);
    define_object_constructors(std::make_index_sequence<object_class_count>());
    register_root_tracer(trace_scene_values);
    register_root_tracer(trace_redraw_callbacks);
    SceneAccess access;
    access.nodes = scene_nodes;
    access.is_selected = node_is_selected;
    access.select = select_nodes;
    set_scene_access(access);
    return true;
}();

// The unit axes, as scripts name them (quat 90 z_axis).
const bool axes_defined = [] {
    set_global(Name::intern("x_axis"), new (GC_PERMANENT) Point3Value(1, 0, 0));
    set_global(Name::intern("y_axis"), new (GC_PERMANENT) Point3Value(0, 1, 0));
    set_global(Name::intern("z_axis"), new (GC_PERMANENT) Point3Value(0, 0, 1));
    return true;
}();

Value* transMatrix_cf(Value** arg_list, int count) {
    check_arg_count(transMatrix, 1, count);
    return matrix_value(TransMatrix(arg_list[0]->to_point3()));
}

Value* scaleMatrix_cf(Value** arg_list, int count) {
    check_arg_count(scaleMatrix, 1, count);
    return matrix_value(ScaleMatrix(arg_list[0]->to_point3()));
}

// rotateXMatrix degrees and its kin.
Value* rotation(const char* function, Matrix3 (*make)(float), Value** arg_list, int count) {
    if (count != 1) throw ArgCountError(function, 1, count);
    return matrix_value(make(radians(arg_list[0])));
}

Value* rotateXMatrix_cf(Value** arg_list, int count) { return rotation("rotateXMatrix", RotateXMatrix, arg_list, count); }
Value* rotateYMatrix_cf(Value** arg_list, int count) { return rotation("rotateYMatrix", RotateYMatrix, arg_list, count); }
Value* rotateZMatrix_cf(Value** arg_list, int count) { return rotation("rotateZMatrix", RotateZMatrix, arg_list, count); }

Value* inverse_cf(Value** arg_list, int count) {
    check_arg_count(inverse, 1, count);
    return matrix_value(Inverse(arg_list[0]->to_matrix3()));
}

// The host's one viewport looks straight down on the construction plane,
// a top view; its view transform starts as the identity and is whatever a
// script last set.
Matrix3 view_tm;

Value* viewport_getTM_cf(Value**, int count) {
    if (count != 0) throw ArgCountError("viewport.getTM", 0, count);
    return matrix_value(view_tm);
}

Value* viewport_setTM_cf(Value** arg_list, int count) {
    if (count != 1) throw ArgCountError("viewport.setTM", 1, count);
    view_tm = arg_list[0]->to_matrix3();
    return ok;
}

Value* viewport_getType_cf(Value**, int count) {
    if (count != 0) throw ArgCountError("viewport.getType", 0, count);
    return Name::intern("view_top");
}

Value* active_viewport() { return Integer::intern(1); }

void delete_node(Value* v) {
    if (v->tag != &MAXNode_class) throw NoMethodError("delete", v);
    DeleteNode(static_cast<MAXNode*>(v)->node());
}

// delete node, or delete #(node, ...): the nodes leave the scene.
Value* delete_cf(Value** arg_list, int count) {
    check_arg_count(delete, 1, count);
    if (arg_list[0]->tag != &Array_class) {
        delete_node(arg_list[0]);
        return ok;
    }
    auto* nodes = static_cast<Array*>(arg_list[0]);
    for (Value* v : nodes->data)
        if (v->tag != &MAXNode_class) throw NoMethodError("delete", v);
    for (Value* v : nodes->data)
        if (!static_cast<MAXNode*>(v)->is_deleted()) delete_node(v);
    return ok;
}

Value* registerRedrawViewsCallback_cf(Value** arg_list, int count) {
    check_arg_count(registerRedrawViewsCallback, 1, count);
    redraw_callbacks.add(arg_list[0]);
    return ok;
}

Value* unregisterRedrawViewsCallback_cf(Value** arg_list, int count) {
    check_arg_count(unregisterRedrawViewsCallback, 1, count);
    redraw_callbacks.remove(arg_list[0]);
    return ok;
}

// The viewport shows no geometry, so a redraw is its callbacks, in the
// order they were registered; a callback's error is the redraw's.
Value* redraw(const char* function, int count) {
    if (count != 0) throw ArgCountError(function, 0, count);
    redraw_callbacks.call_each();
    return ok;
}

Value* redrawViews_cf(Value**, int count) { return redraw("redrawViews", count); }
Value* completeRedraw_cf(Value**, int count) { return redraw("completeRedraw", count); }
Value* forceCompleteRedraw_cf(Value**, int count) { return redraw("forceCompleteRedraw", count); }

// Redraws are only their callbacks here, so holding them back changes
// nothing a script can see; the calls still check their arguments.
Value* disableSceneRedraw_cf(Value**, int count) {
    check_arg_count(disableSceneRedraw, 0, count);
    return ok;
}

Value* enableSceneRedraw_cf(Value**, int count) {
    check_arg_count(enableSceneRedraw, 0, count);
    return ok;
}

// callbacks.addScript #event "script"|function id:#name: this host's scene
// sends no notifications, so a script added here never runs; the calls
// check what they are given.
Value* callbacks_addScript_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "callbacks.addScript", 2, 2);
    if (arg_list[0]->tag != &Name_class) throw TypeError("callbacks.addScript", arg_list[0], &Name_class);
    if (!arg_list[1]->is_function()) arg_list[1]->to_string();
    return ok;
}

Value* callbacks_removeScripts_cf(Value** arg_list, int count) {
    int given = count_positional_args(arg_list, count);
    if (given > 1) throw ArgCountError("callbacks.removeScripts", 1, given);
    return ok;
}

Primitive disableSceneRedraw_p("disableSceneRedraw", disableSceneRedraw_cf);
Primitive enableSceneRedraw_p("enableSceneRedraw", enableSceneRedraw_cf);
Primitive callbacks_addScript_p("addScript", "callbacks", callbacks_addScript_cf);
Primitive callbacks_removeScripts_p("removeScripts", "callbacks", callbacks_removeScripts_cf);
Primitive registerRedrawViewsCallback_p("registerRedrawViewsCallback", registerRedrawViewsCallback_cf);
Primitive unregisterRedrawViewsCallback_p("unregisterRedrawViewsCallback", unregisterRedrawViewsCallback_cf);
Primitive redrawViews_p("redrawViews", redrawViews_cf);
Primitive completeRedraw_p("completeRedraw", completeRedraw_cf);
Primitive forceCompleteRedraw_p("forceCompleteRedraw", forceCompleteRedraw_cf);
Primitive transMatrix_p("transMatrix", transMatrix_cf);
Primitive scaleMatrix_p("scaleMatrix", scaleMatrix_cf);
Primitive rotateXMatrix_p("rotateXMatrix", rotateXMatrix_cf);
Primitive rotateYMatrix_p("rotateYMatrix", rotateYMatrix_cf);
Primitive rotateZMatrix_p("rotateZMatrix", rotateZMatrix_cf);
Primitive inverse_p("inverse", inverse_cf);
Primitive viewport_getTM_p("getTM", "viewport", viewport_getTM_cf);
Primitive viewport_setTM_p("setTM", "viewport", viewport_setTM_cf);
Primitive viewport_getType_p("getType", "viewport", viewport_getType_cf);
const bool viewport_defined = [] {
    define_struct_global("activeViewport", "viewport", active_viewport, nullptr);
    return true;
}();
Primitive delete_p("delete", delete_cf);

}  // namespace

void CallbackList::add(Value* fn) {
    if (std::find(functions_.begin(), functions_.end(), fn) == functions_.end()) functions_.push_back(fn);
}

void CallbackList::remove(Value* fn) { functions_.erase(std::remove(functions_.begin(), functions_.end(), fn), functions_.end()); }

void CallbackList::call_each() {
    std::vector<Value*> now = functions_;
    ScopedAllocFrame frame;  // those unregistered meanwhile are still called
    for (Value* f : now) root_in_frame(f);
    for (Value* f : now) f->apply(nullptr, 0);
}

void CallbackList::trace() {
    for (Value* f : functions_) gc_mark(f);
}

Value* scene_binary_op(Op op, Value* a, Value* b) {
    if (op != Op::mul || b->tag != &Matrix3Value_class) return nullptr;
    Matrix3 m = b->to_matrix3();
    if (a->tag == &Matrix3Value_class) return matrix_value(a->to_matrix3() * m);
    if (a->tag == &Point3_class) return new (GC_IN_HEAP) Point3Value(a->to_point3() * m);
    return nullptr;
}
