// Library functions on arrays and numbers: insertItem, join, sort,
// appendIfUnique, makeUniqueArray, amin, amax, and the trigonometric and
// exponential functions (angles in degrees).

#include "evaluator.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float degrees_per_radian = 57.29577951308232f;

Array* array_arg(const char* fn, Value* v) {
    if (v->tag != &Array_class) throw TypeError(fn, v, &Array_class);
    return static_cast<Array*>(v);
}

// insertItem value array index: before the 1-based index; an index one
// past the end appends.
Value* insertItem_cf(Value** arg_list, int count) {
    check_arg_count(insertItem, 3, count);
    Array* a = array_arg("insertItem", arg_list[1]);
    int i = arg_list[2]->to_int();
    if (i < 1 || i > a->size() + 1) throw RuntimeError("insertItem index out of range: ", arg_list[2]);
    a->data.insert(a->data.begin() + (i - 1), arg_list[0]);
    return ok;
}

Value* join_cf(Value** arg_list, int count) {
    check_arg_count(join, 2, count);
    Array* to = array_arg("join", arg_list[0]);
    std::vector<Value*> more = array_arg("join", arg_list[1])->data;
    to->data.insert(to->data.end(), more.begin(), more.end());
    return to;
}

Value* appendIfUnique_cf(Value** arg_list, int count) {
    check_arg_count(appendIfUnique, 2, count);
    Array* a = array_arg("appendIfUnique", arg_list[0]);
    bool present = std::any_of(a->data.begin(), a->data.end(), [&](Value* v) { return v->equals(arg_list[1]); });
    if (!present) a->append(arg_list[1]);
    return bool_result(!present);
}

Value* makeUniqueArray_cf(Value** arg_list, int count) {
    check_arg_count(makeUniqueArray, 1, count);
    Array* a = array_arg("makeUniqueArray", arg_list[0]);
    auto* out = new (GC_IN_HEAP) Array;
    for (Value* v : a->data)
        if (std::none_of(out->data.begin(), out->data.end(), [&](Value* w) { return w->equals(v); })) out->append(v);
    return out;
}

bool less(Value* a, Value* b) { return binary_op(Op::lt, a, b) == true_value; }

// In place, by the language's <; a mix that cannot compare raises.
Value* sort_cf(Value** arg_list, int count) {
    check_arg_count(sort, 1, count);
    Array* a = array_arg("sort", arg_list[0]);
    std::stable_sort(a->data.begin(), a->data.end(), less);
    return a;
}

// amin/amax of an array or of the arguments; undefined for none.
Value* extreme(Value** arg_list, int count, bool largest) {
    std::vector<Value*> values(arg_list, arg_list + count);
    if (count == 1 && arg_list[0]->tag == &Array_class) values = static_cast<Array*>(arg_list[0])->data;
    if (values.empty()) return undefined;
    Value* best = values[0];
    for (Value* v : values)
        if (largest ? less(best, v) : less(v, best)) best = v;
    return best;
}

Value* amin_cf(Value** arg_list, int count) { return extreme(arg_list, count, false); }
Value* amax_cf(Value** arg_list, int count) { return extreme(arg_list, count, true); }

// ---- numbers ----

float sin_deg(float x) { return std::sin(x / degrees_per_radian); }
float cos_deg(float x) { return std::cos(x / degrees_per_radian); }
float tan_deg(float x) { return std::tan(x / degrees_per_radian); }
float asin_deg(float x) { return std::asin(x) * degrees_per_radian; }
float acos_deg(float x) { return std::acos(x) * degrees_per_radian; }
float atan_deg(float x) { return std::atan(x) * degrees_per_radian; }
float exp_f(float x) { return std::exp(x); }
float log_f(float x) { return std::log(x); }
float log10_f(float x) { return std::log10(x); }

struct MathFunction {
    const char* name;
    float (*f)(float);
};
const MathFunction math_functions[] = {{"sin", sin_deg},   {"cos", cos_deg}, {"tan", tan_deg},
                                       {"asin", asin_deg}, {"acos", acos_deg}, {"atan", atan_deg},
                                       {"exp", exp_f},     {"log", log_f},   {"log10", log10_f}};

template <int i>
Value* unary_math(Value** arg_list, int count) {
    if (count != 1) throw ArgCountError(math_functions[i].name, 1, count);
    return Float::intern(math_functions[i].f(arg_list[0]->to_float()));
}

Value* atan2_cf(Value** arg_list, int count) {
    check_arg_count(atan2, 2, count);
    return Float::intern(std::atan2(arg_list[0]->to_float(), arg_list[1]->to_float()) * degrees_per_radian);
}

Value* pow_cf(Value** arg_list, int count) {
    check_arg_count(pow, 2, count);
    return binary_op(Op::pow, arg_list[0], arg_list[1]);
}

Primitive insertItem_p("insertItem", insertItem_cf);
Primitive join_p("join", join_cf);
Primitive appendIfUnique_p("appendIfUnique", appendIfUnique_cf);
Primitive makeUniqueArray_p("makeUniqueArray", makeUniqueArray_cf);
Primitive sort_p("sort", sort_cf);
Primitive amin_p("amin", amin_cf);
Primitive amax_p("amax", amax_cf);
Primitive sin_p(math_functions[0].name, unary_math<0>);
Primitive cos_p(math_functions[1].name, unary_math<1>);
Primitive tan_p(math_functions[2].name, unary_math<2>);
Primitive asin_p(math_functions[3].name, unary_math<3>);
Primitive acos_p(math_functions[4].name, unary_math<4>);
Primitive atan_p(math_functions[5].name, unary_math<5>);
Primitive exp_p(math_functions[6].name, unary_math<6>);
Primitive log_p(math_functions[7].name, unary_math<7>);
Primitive log10_p(math_functions[8].name, unary_math<8>);
Primitive atan2_p("atan2", atan2_cf);
Primitive pow_p("pow", pow_cf);

}  // namespace
