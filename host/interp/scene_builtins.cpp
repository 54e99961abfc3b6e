// The language's scene functions: matrix, quaternion and node
// constructors, the unit axes, transform builders, inverse, delete, and the
// products of matrices and points.

#include "evaluator.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/scene_values.h"
#include "maxscript/values.h"

#include <string>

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

// dummy name:"d" pos:[x,y,z]: a new node in the scene.
Value* make_dummy(Value** arg_list, int count) {
    int given = count_positional_args(arg_list, count);
    if (given != 0) throw ArgCountError("Dummy", 0, given);
    Value* name = key_arg(name);
    Value* pos = key_arg(pos);
    Point3 at = pos == unsupplied ? Point3{} : pos->to_point3();
    std::string text = name == unsupplied ? "" : name->to_string();
    return new (GC_IN_HEAP) MAXNode(CreateDummyNode(text.c_str(), at));
}

const bool constructors_defined = [] {
    define_class_constructor(&Matrix3Value_class, make_matrix3);
    define_class_constructor(&QuatValue_class, make_quat);
    define_class_constructor(&Dummy_class, make_dummy);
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

Primitive transMatrix_p("transMatrix", transMatrix_cf);
Primitive scaleMatrix_p("scaleMatrix", scaleMatrix_cf);
Primitive rotateXMatrix_p("rotateXMatrix", rotateXMatrix_cf);
Primitive rotateYMatrix_p("rotateYMatrix", rotateYMatrix_cf);
Primitive rotateZMatrix_p("rotateZMatrix", rotateZMatrix_cf);
Primitive inverse_p("inverse", inverse_cf);
Primitive delete_p("delete", delete_cf);

}  // namespace

Value* scene_binary_op(Op op, Value* a, Value* b) {
    if (op != Op::mul || b->tag != &Matrix3Value_class) return nullptr;
    Matrix3 m = b->to_matrix3();
    if (a->tag == &Matrix3Value_class) return matrix_value(a->to_matrix3() * m);
    if (a->tag == &Point3_class) return new (GC_IN_HEAP) Point3Value(a->to_point3() * m);
    return nullptr;
}
