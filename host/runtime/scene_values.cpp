// Matrices, quaternions and scene nodes as script values.

#include "maxscript/errors.h"
#include "maxscript/scene_values.h"
#include "maxscript/streams.h"
#include "maxscript/values.h"

#include <cstdio>
#include <cstdlib>
#include <string>

// Wraps matrices, quaternions and scene nodes so that scripts can print, compare, read and change
// them. Matrix and quaternion values hold their own data, while a node value holds only a handle
// and looks the node up again on each use, so it can notice deletion. Property names are compared
// as interned pointers, and a name that no case accepts goes to the base class, which throws. For
// nodes, a static class table supplies the class, the superclass and the object parameters, and an
// optional extension hook is asked last.
ValueMetaClass Matrix3Value_class("Matrix3");
ValueMetaClass QuatValue_class("Quat");
ValueMetaClass MAXNode_class("Node");
ValueMetaClass Dummy_class("Dummy");

namespace {

ValueMetaClass GeometryClass_class("GeometryClass");
ValueMetaClass Helper_class("Helper");
ValueMetaClass Camera_class("Camera");
ValueMetaClass Light_class("Light");
ValueMetaClass Shape_class("Shape");

ValueMetaClass Box_class("Box"), Sphere_class("Sphere"), Cylinder_class("Cylinder"), Cone_class("Cone"),
    Plane_class("Plane"), Teapot_class("Teapot"), Torus_class("Torus"), GeoSphere_class("GeoSphere"),
    Tube_class("Tube"), Pyramid_class("Pyramid"), Point_class("Point"), FreeCamera_class("FreeCamera"),
    TargetCamera_class("TargetCamera"), Omnilight_class("Omnilight"), Circle_class("Circle"),
    Rectangle_class("Rectangle");

// One hook serves both directions: it gets a null value for a read and the new value for a write.
// A null result means that it does not know the property.
NodePropertyExtension node_extension = nullptr;

}  // namespace

const std::vector<ObjectClass>& object_classes() {
    // Each row gives a class, its superclass and its parameters with their defaults. Dummy must
    // stay first, because object_class_of falls back to the front row.
    static const std::vector<ObjectClass> classes = {
        {&Dummy_class, &Helper_class, {}},
        {&Box_class, &GeometryClass_class,
         {{"length", 25}, {"width", 25}, {"height", 25}, {"lengthsegs", 1}, {"widthsegs", 1}, {"heightsegs", 1}}},
        {&Sphere_class, &GeometryClass_class, {{"radius", 25}, {"segs", 32}, {"hemisphere", 0}}},
        {&Cylinder_class, &GeometryClass_class,
         {{"radius", 15}, {"height", 25}, {"heightsegs", 5}, {"capsegs", 1}, {"sides", 18}}},
        {&Cone_class, &GeometryClass_class, {{"radius1", 15}, {"radius2", 0}, {"height", 25}, {"sides", 24}}},
        {&Plane_class, &GeometryClass_class, {{"length", 25}, {"width", 25}, {"lengthsegs", 4}, {"widthsegs", 4}}},
        {&Teapot_class, &GeometryClass_class, {{"radius", 25}, {"segs", 4}}},
        {&Torus_class, &GeometryClass_class, {{"radius1", 25}, {"radius2", 10}, {"segs", 24}, {"sides", 12}}},
        {&GeoSphere_class, &GeometryClass_class, {{"radius", 25}, {"segs", 4}}},
        {&Tube_class, &GeometryClass_class, {{"radius1", 15}, {"radius2", 10}, {"height", 25}, {"sides", 18}}},
        {&Pyramid_class, &GeometryClass_class, {{"width", 25}, {"depth", 25}, {"height", 25}}},
        {&Point_class, &Helper_class, {{"size", 20}}},
        {&FreeCamera_class, &Camera_class, {{"fov", 45}, {"nearclip", 1}, {"farclip", 1000}}},
        {&TargetCamera_class, &Camera_class, {{"fov", 45}, {"nearclip", 1}, {"farclip", 1000}}},
        {&Omnilight_class, &Light_class, {{"multiplier", 1}}},
        {&Circle_class, &Shape_class, {{"radius", 25}}},
        {&Rectangle_class, &Shape_class, {{"length", 25}, {"width", 25}}},
    };
    // Adding or removing a row means changing object_class_count as well, otherwise the first call
    // ends the process.
    if (classes.size() != object_class_count) std::abort();  // the interpreter makes one constructor each
    return classes;
}

const ObjectClass* object_class_of(INode* node) {
    // The match ignores case, so an object class reported as "box" finds Box. A name that is not
    // in the table is treated as Dummy, so the result is never null.
    for (const ObjectClass& c : object_classes())
        if (_stricmp(c.cls->name, node->ObjectClassName()) == 0) return &c;
    return &object_classes().front();
}

// Only one extension is held: a new one replaces the last, and null turns the hook off.
void set_node_property_extension(NodePropertyExtension extension) { node_extension = extension; }

// Values of every other class have none of these forms.
INode* Value::to_node() { throw ConversionError(this, "Node"); }
Matrix3 Value::to_matrix3() { throw ConversionError(this, "Matrix3"); }
ReferenceTarget* Value::to_reftarg() { throw ConversionError(this, "MAXObject"); }

namespace {

// Comparing pointers is enough because interning gives equal names the same object. A String with
// the same text does not match.
bool is_name(Value* v, const char* text) { return v == Name::intern(text); }

std::string component(float f) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, so 25.0 prints as 25 and 1234567
    // as 1.23457e+06. Printed values can therefore be less exact than the stored ones.
    std::snprintf(buf, sizeof buf, "%g", f);
    return buf;
}

std::string point_text(const Point3& p) {
    return "[" + component(p.x) + "," + component(p.y) + "," + component(p.z) + "]";
}

// The row a property names (row1 .. row4; translation and pos: row4), or -1.
int matrix_row(Value* property) {
    static const char* const names[] = {"row1", "row2", "row3", "row4"};
    // The result counts from 0, so row1 gives 0 and row4 gives 3, the same row as the translation.
    for (int i = 0; i < 4; i++)
        if (is_name(property, names[i])) return i;
    return is_name(property, "translation") || is_name(property, "pos") ? 3 : -1;
}

// A node's position goes by both names.
bool is_position(Value* property) { return is_name(property, "pos") || is_name(property, "position"); }

// The member of a quaternion a property names, or null.
float* quat_member(Quat& q, Value* property) {
    // Returns a pointer into the caller's quaternion, so one lookup serves both reading and
    // writing. It is valid only as long as that quaternion is.
    if (is_name(property, "x")) return &q.x;
    if (is_name(property, "y")) return &q.y;
    if (is_name(property, "z")) return &q.z;
    if (is_name(property, "w")) return &q.w;
    return nullptr;
}

Quat quat_of(Value* v) {
    // The tag is checked before the cast; no other kind of value is converted to a rotation.
    if (v->tag != &QuatValue_class) throw ConversionError(v, "Quat");
    return static_cast<QuatValue*>(v)->q;
}

}  // namespace

// ---- Matrix3Value ----

Matrix3Value::Matrix3Value(const Matrix3& m) : Value(&Matrix3Value_class), m(m) {}

void Matrix3Value::sprin1(CharStream* s) {
    // Taken before the first piece is written, so the main thread check comes ahead of any output.
    // An identity matrix prints as (matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0]).
    CharStream::Lock hold(s);
    s->puts("(matrix3");
    for (int i = 0; i < 4; i++) s->printf(" %s", point_text(m.GetRow(i)).c_str());
    s->putch(')');
}

Matrix3 Matrix3Value::to_matrix3() { return m; }

Value* Matrix3Value::get_property(Value** arg_list, int count) {
    int row = matrix_row(arg_list[0]);
    if (row < 0) return Value::get_property(arg_list, count);
    return new (GC_IN_HEAP) Point3Value(m.GetRow(row));
}

Value* Matrix3Value::set_property(Value** arg_list, int count) {
    int row = matrix_row(arg_list[1]);
    if (row < 0) return Value::set_property(arg_list, count);
    // Changes this matrix value only. A matrix read from a node is a new value, so it has to be
    // assigned back to the node's transform to move the node.
    m.SetRow(row, arg_list[0]->to_point3());
    return arg_list[0];
}

BOOL Matrix3Value::equals(Value* other) {
    // The tag test comes first because the cast is valid only for another Matrix3Value.
    return other->tag == &Matrix3Value_class && static_cast<Matrix3Value*>(other)->m == m;
}

// ---- QuatValue ----

QuatValue::QuatValue(const Quat& q) : Value(&QuatValue_class), q(q) {}

void QuatValue::sprin1(CharStream* s) {
    s->printf("(quat %s %s %s %s)", component(q.x).c_str(), component(q.y).c_str(), component(q.z).c_str(),
              component(q.w).c_str());
}

Value* QuatValue::get_property(Value** arg_list, int count) {
    if (float* member = quat_member(q, arg_list[0])) return Float::intern(*member);
    return Value::get_property(arg_list, count);
}

Value* QuatValue::set_property(Value** arg_list, int count) {
    // The member is looked up before the value is converted, so an unknown name is reported ahead
    // of a bad value. If to_float throws, the quaternion keeps its old number.
    float* member = quat_member(q, arg_list[1]);
    if (!member) return Value::set_property(arg_list, count);
    *member = arg_list[0]->to_float();
    return arg_list[0];
}

BOOL QuatValue::equals(Value* other) {
    if (other->tag != &QuatValue_class) return FALSE;
    Quat o = static_cast<QuatValue*>(other)->q;
    // Components are compared exactly, with no tolerance. A quaternion and its negation count as
    // different although they describe the same rotation.
    return o.x == q.x && o.y == q.y && o.z == q.z && o.w == q.w;
}

// ---- MAXNode ----

MAXNode::MAXNode(INode* node) : Value(&MAXNode_class), handle(node->GetHandle()) {}

bool MAXNode::is_deleted() { return GetINodeByHandle(handle) == nullptr; }

// Code that needs a live node comes through here and gets an exception once it is deleted.
// Printing, is_deleted and is_kind_of query the handle themselves, so they still work on a deleted
// node. The pointer is meant for immediate use, not for keeping.
INode* MAXNode::node() {
    INode* n = GetINodeByHandle(handle);
    if (!n) throw RuntimeError("Attempt to access deleted scene object");
    return n;
}

void MAXNode::sprin1(CharStream* s) {
    INode* n = GetINodeByHandle(handle);
    if (!n) {
        s->puts("<Deleted scene node>");
        return;
    }
    // The position is taken at the current time, so an animated node can print differently as time
    // moves. A box at the origin might print as $Box:Box001 @ [0,0,0].
    Point3 pos = n->GetNodeTM(MAXScript_interface->GetTime()).GetTrans();
    s->printf("$%s:%s @ %s", n->ObjectClassName(), n->GetName(), point_text(pos).c_str());
}

Value* MAXNode::classOf_vf(Value**, int count) {
    // count leaves out the value being asked about, so one extra argument is reported as 2 given
    // where 1 was expected.
    if (count != 0) throw ArgCountError("classOf", 1, count + 1);
    return object_class_of(node())->cls;  // a deleted node has no class to tell
}

Value* MAXNode::superClassOf_vf(Value**, int count) {
    if (count != 0) throw ArgCountError("superClassOf", 1, count + 1);
    return object_class_of(node())->superclass;
}

BOOL MAXNode::is_kind_of(ValueMetaClass* cls) {
    INode* n = GetINodeByHandle(handle);
    // A node counts as its object's class and superclass as well as a Node. For a box, Box,
    // GeometryClass, Node and Value all give true; after deletion only Node and Value do.
    if (n && (cls == object_class_of(n)->cls || cls == object_class_of(n)->superclass)) return TRUE;
    return Value::is_kind_of(cls);
}

INode* MAXNode::to_node() { return node(); }
ReferenceTarget* MAXNode::to_reftarg() { return node(); }

Value* MAXNode::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    // Fetched before any name is compared, so every property of a deleted node throws, even an
    // unknown one.
    INode* n = node();
    TimeValue t = MAXScript_interface->GetTime();
    if (is_name(prop, "name")) return new (GC_IN_HEAP) String(n->GetName());
    if (is_position(prop)) return new (GC_IN_HEAP) Point3Value(n->GetNodeTM(t).GetTrans());
    if (is_name(prop, "transform")) return new (GC_IN_HEAP) Matrix3Value(n->GetNodeTM(t));
    if (is_name(prop, "objectOffsetPos")) return new (GC_IN_HEAP) Point3Value(n->GetObjOffsetPos());
    if (is_name(prop, "objectOffsetRot")) return new (GC_IN_HEAP) QuatValue(n->GetObjOffsetRot());
    if (is_name(prop, "objectOffsetScale")) return new (GC_IN_HEAP) Point3Value(n->GetObjOffsetScale().s);
    if (is_name(prop, "wirecolor")) return ColorValue::intern(n->GetWireColor());
    if (is_name(prop, "isHidden")) return bool_result(n->IsHidden());
    if (is_name(prop, "isFrozen")) return bool_result(n->IsFrozen());
    // Parameters come after the fixed names and before the extension, so an extension cannot
    // override either group.
    for (const auto& [param, def] : object_class_of(n)->params)
        if (is_name(prop, param)) {
            // Starts at the table's default because the result of GetObjectParam is not checked.
            // If the call leaves v alone, a sphere's radius reads as 25.
            float v = def;
            n->GetObjectParam(param, v);
            return Float::intern(v);
        }
    if (node_extension)
        if (Value* v = node_extension(this, prop, nullptr)) return v;
    return Value::get_property(arg_list, count);
}

namespace {

// Returns the table's own spelling of the parameter, or null if this object class lacks it. The
// text lives as long as the static table, so the caller need not copy it.
const char* object_param(INode* n, Value* prop) {
    for (const auto& param : object_class_of(n)->params)
        if (is_name(prop, param.first)) return param.first;
    return nullptr;
}

}  // namespace

Value* MAXNode::set_property(Value** arg_list, int count) {
    // The value comes before the property name, the reverse of what the read order might suggest.
    // Each conversion below runs before the node is changed, so a value of the wrong type throws
    // and leaves the node as it was.
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    INode* n = node();
    TimeValue t = MAXScript_interface->GetTime();
    if (is_name(prop, "name")) {
        n->SetName(value->to_string());
    } else if (is_position(prop)) {
        // The whole transform is read and only its translation replaced, so the node keeps its
        // rotation and scale.
        Matrix3 tm = n->GetNodeTM(t);
        tm.SetTrans(value->to_point3());
        n->SetNodeTM(t, tm);
    } else if (is_name(prop, "transform")) {
        n->SetNodeTM(t, value->to_matrix3());
    } else if (is_name(prop, "objectOffsetPos")) {
        n->SetObjOffsetPos(value->to_point3());
    } else if (is_name(prop, "objectOffsetRot")) {
        n->SetObjOffsetRot(quat_of(value));
    } else if (is_name(prop, "objectOffsetScale")) {
        ScaleValue scale;
        scale.s = value->to_point3();
        n->SetObjOffsetScale(scale);
    } else if (is_name(prop, "wirecolor")) {
        n->SetWireColor(value->to_colorref());
    } else if (is_name(prop, "isHidden")) {
        n->Hide(value->to_bool());
    } else if (is_name(prop, "isFrozen")) {
        n->Freeze(value->to_bool());
    } else if (const char* param = object_param(n, prop)) {
        n->SetObjectParam(param, value->to_float());
    } else if (!node_extension || !node_extension(this, prop, value)) {
        // Reached when there is no extension or it returned null for this property. Otherwise the
        // extension has already handled the write inside the condition above.
        return Value::set_property(arg_list, count);
    }
    return value;
}

BOOL MAXNode::equals(Value* other) {
    // Two separate values for one node are equal because the handles are compared. No lookup is
    // made, so this also works after the node is deleted.
    return other->tag == &MAXNode_class && static_cast<MAXNode*>(other)->handle == handle;
}
