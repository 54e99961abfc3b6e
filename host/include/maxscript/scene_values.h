// The stand-in MAXScript runtime: scene values as scripts see them.
//
//   matrix3 1 / matrix3 0 / matrix3 r1 r2 r3 r4    (matrix3 [1,0,0] [0,1,0] [0,0,1] [0,0,0])
//   quat x y z w / quat degrees axis               (quat 0 0 0 1)
//   dummy name:"d" pos:[0,0,0]                      $Dummy:d @ [0,0,0]
//
// A node value names its scene node by handle: once the node is deleted
// the value prints as <Deleted scene node> and every other use raises
// "Attempt to access deleted scene object".
#pragma once

#include "value.h"

#include "max/scene.h"

#include <utility>
#include <vector>

extern MXS_API ValueMetaClass Matrix3Value_class;  // "Matrix3"
extern MXS_API ValueMetaClass QuatValue_class;     // "Quat"
extern MXS_API ValueMetaClass MAXNode_class;       // "Node"
extern MXS_API ValueMetaClass Dummy_class;         // "Dummy", the class of dummy nodes

// .row1 .row2 .row3 .row4 (Point3), .translation and .pos (row4); all settable.
class MXS_API Matrix3Value : public Value {
public:
    explicit Matrix3Value(const Matrix3& m);
    Matrix3 m;

    void sprin1(CharStream* s) override;
    Matrix3 to_matrix3() override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    BOOL equals(Value* other) override;
};

// .x .y .z .w; all settable.
class MXS_API QuatValue : public Value {
public:
    explicit QuatValue(const Quat& q);
    Quat q;

    void sprin1(CharStream* s) override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    BOOL equals(Value* other) override;
};

// .name, .pos (or .position), .transform, .objectOffsetPos (Point3), .objectOffsetRot
// (Quat), .objectOffsetScale (Point3: the factors; setting one resets the
// axis rotation); all settable. Two values of one node are ==.
class MXS_API MAXNode : public Value {
public:
    explicit MAXNode(INode* node);
    unsigned long handle;

    // The node, or RuntimeError when it was deleted.
    INode* node();
    bool is_deleted();

    void sprin1(CharStream* s) override;
    Value* classOf_vf(Value** arg_list, int count) override;  // the object's class: Dummy
    BOOL is_kind_of(ValueMetaClass* cls) override;
    Value* superClassOf_vf(Value** arg_list, int count) override;
    INode* to_node() override;
    ReferenceTarget* to_reftarg() override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    BOOL equals(Value* other) override;
};

// The classes of the scene's objects (Box, Sphere, Point, FreeCamera...),
// each under its superclass (GeometryClass, Helper, Camera, Light,
// Shape) with its parameters and their defaults; a node reads and sets
// its object's parameters as properties, and .wirecolor, .isHidden,
// .isFrozen too.
struct ObjectClass {
    ValueMetaClass* cls;
    ValueMetaClass* superclass;
    std::vector<std::pair<const char*, float>> params;
};
constexpr size_t object_class_count = 17;
MXS_API const std::vector<ObjectClass>& object_classes();  // object_class_count of them, Dummy first
MXS_API const ObjectClass* object_class_of(INode* node);

// Node properties kept by the interpreter (layer, material): the value of
// a property (value null) or the value set; null for a name it does not keep.
typedef Value* (*NodePropertyExtension)(MAXNode* node, Value* property, Value* value);
MXS_API void set_node_property_extension(NodePropertyExtension extension);
