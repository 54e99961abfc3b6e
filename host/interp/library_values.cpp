// Library functions on arrays and numbers: insertItem, join, sort,
// appendIfUnique, makeUniqueArray, amin, amax, and the trigonometric and
// exponential functions (angles in degrees), bit.*, and properties by
// name (getProperty, setProperty, isProperty, hasProperty); random
// numbers and copies of values.

#include "arguments.h"
#include "operators.h"
#include "library_support.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

// Also converts the other way: degrees divided by it give radians, radians multiplied by it give
// degrees. 180 / 57.29578 is 3.14159.
constexpr float degrees_per_radian = 57.29577951308232f;

// Checks the tag before the cast, since the callers go straight to the array's data. fn is the
// script-side name shown in the error.
Array* array_arg(const char* fn, Value* v) {
    if (v->tag != &Array_class) throw TypeError(fn, v, &Array_class);
    return static_cast<Array*>(v);
}

// insertItem value array index: before the 1-based index; an index one
// past the end appends.
Value* insertItem_cf(Value** arg_list, int count) {
    // The value comes first and the array second, so the array is arg_list[1] here and not
    // arg_list[0] as in join or sort.
    check_arg_count(insertItem, 3, count);
    Array* a = array_arg("insertItem", arg_list[1]);
    int i = arg_list[2]->to_int();
    if (i < 1 || i > a->size() + 1) throw RuntimeError("insertItem index out of range: ", arg_list[2]);
    // The range test above keeps this iterator valid. With #(10, 20), index 1 gives begin() and
    // index 3 gives end(), the append; index 4 has already raised.
    a->data.insert(a->data.begin() + (i - 1), arg_list[0]);
    return ok;
}

Value* join_cf(Value** arg_list, int count) {
    check_arg_count(join, 2, count);
    Array* to = array_arg("join", arg_list[0]);
    // A copy of the second array's elements, not a reference. In join a a, inserting into the
    // vector that is being read could move its storage and leave the source iterators dangling;
    // with the copy, #(1, 2) becomes #(1, 2, 1, 2).
    std::vector<Value*> more = array_arg("join", arg_list[1])->data;
    to->data.insert(to->data.end(), more.begin(), more.end());
    return to;
}

// Compares by value with equals, not by identity, and answers true when the element was added,
// false when an equal one was there already.
Value* appendIfUnique_cf(Value** arg_list, int count) {
    check_arg_count(appendIfUnique, 2, count);
    Array* a = array_arg("appendIfUnique", arg_list[0]);
    bool present = std::any_of(a->data.begin(), a->data.end(), [&](Value* v) { return v->equals(arg_list[1]); });
    if (!present) a->append(arg_list[1]);
    return bool_result(!present);
}

// Keeps the first of each group of equal elements, in their old order, and leaves the given array
// unchanged: #(1, 2, 1) gives a new #(1, 2). Each element is compared with those already kept, so
// the work grows with the square of the number of distinct values.
Value* makeUniqueArray_cf(Value** arg_list, int count) {
    check_arg_count(makeUniqueArray, 1, count);
    Array* a = array_arg("makeUniqueArray", arg_list[0]);
    auto* out = new (GC_IN_HEAP) Array;
    for (Value* v : a->data)
        if (std::none_of(out->data.begin(), out->data.end(), [&](Value* w) { return w->equals(v); })) out->append(v);
    return out;
}

// The ordering behind sort, amin and amax. binary_op answers a comparison with a shared boolean
// value, so comparing pointers is enough. A pair without a < raises from here, through whatever
// loop or sort is calling.
bool less(Value* a, Value* b) { return binary_op(Op::lt, a, b) == true_value; }

// In place, by the language's <; a mix that cannot compare raises.
Value* sort_cf(Value** arg_list, int count) {
    check_arg_count(sort, 1, count);
    Array* a = array_arg("sort", arg_list[0]);
    // Stable, so elements that compare equal keep their order.
    std::stable_sort(a->data.begin(), a->data.end(), less);
    return a;
}

// qsort array fn [start:] [end:]: in place by fn a b, which answers a
// number below 0, 0 or above 0. The order is made on a copy, so an error
// in fn leaves the array as it was.
Value* qsort_cf(Value** arg_list, int count) {
    // Counts the positional arguments alone, because start: and end: may follow them; exactly two
    // are wanted.
    checked_positional_count(arg_list, count, "qsort", 2, 2);
    Array* a = array_arg("qsort", arg_list[0]);
    Value* compare = arg_list[1];
    int size = static_cast<int>(a->data.size());
    Value* start_arg = key_arg(start);
    Value* end_arg = key_arg(end);
    // Out-of-range bounds are pulled in and do not raise: on 4 elements, start:0 becomes 1 and
    // end:10 becomes 4. The iterators built from them below therefore stay inside the array.
    int first = start_arg == unsupplied ? 1 : std::max(1, start_arg->to_int());
    int last = end_arg == unsupplied ? size : std::min(size, end_arg->to_int());
    // Nothing to order with fewer than two elements in the range, an empty array or an end before
    // the start; fn is not called at all.
    if (first >= last) return ok;
    // Turns the 1-based inclusive range into a half-open one: first 2 and last 4 copy from begin()
    // + 1 up to begin() + 4, which are elements 2, 3 and 4.
    std::vector<Value*> order(a->data.begin() + first - 1, a->data.begin() + last);
    // Just a negative answer means x goes before y; 0 and positive numbers are treated alike here,
    // and the stable sort then keeps the order of elements fn calls equal.
    std::stable_sort(order.begin(), order.end(), [compare](Value* x, Value* y) {
        Value* pair[] = {x, y};
        return compare->apply(pair, 2)->to_float() < 0;
    });
    // fn is script code and can reach this same array. If it made the array shorter, the copy
    // below would write past the end, so a changed size raises before anything is written.
    if (a->data.size() != static_cast<size_t>(size)) throw RuntimeError("qsort: the array changed while sorting: ", a);
    std::copy(order.begin(), order.end(), a->data.begin() + first - 1);
    return ok;
}

// amin/amax of an array or of the arguments; undefined for none.
Value* extreme(Value** arg_list, int count, bool largest) {
    // Two ways to call: amin 3 7 5 compares the arguments, amin #(3, 7, 5) the elements. An array
    // is opened up just when it is the sole argument; among several it is compared as a value
    // itself.
    std::vector<Value*> values(arg_list, arg_list + count);
    if (count == 1 && arg_list[0]->tag == &Array_class) values = static_cast<Array*>(arg_list[0])->data;
    if (values.empty()) return undefined;
    // The loop starts at values[0] again, so even a lone value is compared with itself, and one
    // that has no < raises instead of being returned. The strict comparison keeps the earliest of
    // equal values. For amax 3 7 5, best goes 3, then 7, and stays 7.
    Value* best = values[0];
    for (Value* v : values)
        if (largest ? less(best, v) : less(v, best)) best = v;
    return best;
}

Value* amin_cf(Value** arg_list, int count) { return extreme(arg_list, count, false); }
Value* amax_cf(Value** arg_list, int count) { return extreme(arg_list, count, true); }

// ---- points ----

// A Point2 or Point3 as three coordinates (z 0 for a Point2).
Point3 as_vector(const char* fn, Value* v) {
    // Lets the functions below mix the two kinds of point, since both become the same three
    // floats. Other values raise, with Point3 as the class wanted.
    if (v->tag == &Point2_class) {
        Point2 p = v->to_point2();
        return Point3{p.x, p.y, 0};
    }
    if (v->tag != &Point3_class) throw TypeError(fn, v, &Point3_class);
    return v->to_point3();
}

// The sum of the coordinate products; a point with itself gives its squared length, which length,
// distance and normalize build on.
float dot_of(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The square root of the point's dot product with itself: [3, 4] gives sqrt(9 + 16) = 5.
Value* length_cf(Value** arg_list, int count) {
    check_arg_count(length, 1, count);
    Point3 p = as_vector("length", arg_list[0]);
    return Float::intern(std::sqrt(dot_of(p, p)));
}

Value* distance_cf(Value** arg_list, int count) {
    check_arg_count(distance, 2, count);
    Point3 a = as_vector("distance", arg_list[0]), b = as_vector("distance", arg_list[1]);
    // The length of the difference, so the order of the points does not matter: [1, 1] and [4, 5]
    // give (-3, -4) and then 5.
    Point3 d{a.x - b.x, a.y - b.y, a.z - b.z};
    return Float::intern(std::sqrt(dot_of(d, d)));
}

Value* dot_cf(Value** arg_list, int count) {
    check_arg_count(dot, 2, count);
    return Float::intern(dot_of(as_vector("dot", arg_list[0]), as_vector("dot", arg_list[1])));
}

Value* cross_cf(Value** arg_list, int count) {
    check_arg_count(cross, 2, count);
    Point3 a = as_vector("cross", arg_list[0]), b = as_vector("cross", arg_list[1]);
    // The result is a Point3 even for two Point2 values, where x and y come out 0: [1, 0] and [0,
    // 1] give [0, 0, 1]. Swapping the arguments turns the sign round.
    return new (GC_IN_HEAP) Point3Value(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The point scaled to length 1; a zero point stays zero.
Value* normalize_cf(Value** arg_list, int count) {
    check_arg_count(normalize, 1, count);
    Value* v = arg_list[0];
    Point3 p = as_vector("normalize", v);
    float len = std::sqrt(dot_of(p, p));
    // Without this test a zero point would divide 0 by 0 and fill the result with NaN.
    if (len > 0) p = Point3{p.x / len, p.y / len, p.z / len};
    // The calculation ran on three coordinates; the argument's own class decides what comes back,
    // so a Point2 stays a Point2: [3, 4] gives [0.6, 0.8].
    if (v->tag == &Point2_class) return new (GC_IN_HEAP) Point2Value(p.x, p.y);
    return new (GC_IN_HEAP) Point3Value(p.x, p.y, p.z);
}

// ---- numbers ----

float sin_deg(float x) { return std::sin(x / degrees_per_radian); }
// The angle is turned to radians first, which is what the standard library takes: 60 becomes
// 1.0472, whose cosine is 0.5.
float cos_deg(float x) { return std::cos(x / degrees_per_radian); }
float tan_deg(float x) { return std::tan(x / degrees_per_radian); }
// The inverse functions convert the other way, after the call: asin 1 is 1.5708 radians, returned
// as 90. An argument outside -1 to 1 gives NaN, not an error.
float asin_deg(float x) { return std::asin(x) * degrees_per_radian; }
float acos_deg(float x) { return std::acos(x) * degrees_per_radian; }
float atan_deg(float x) { return std::atan(x) * degrees_per_radian; }
float exp_f(float x) { return std::exp(x); }
// The natural logarithm; log10_f has base 10. Zero gives minus infinity and a negative number NaN,
// neither of them an error.
float log_f(float x) { return std::log(x); }
float log10_f(float x) { return std::log10(x); }
float radians_of(float x) { return x / degrees_per_radian; }
float degrees_of(float x) { return x * degrees_per_radian; }

struct MathFunction {
    const char* name;
    float (*f)(float);
};
// The position in this table is the template argument of unary_math, and the primitives at the end
// of the file name entries by number. Inserting or reordering entries means renumbering those too.
const MathFunction math_functions[] = {{"sin", sin_deg},   {"cos", cos_deg},   {"tan", tan_deg},
                                       {"asin", asin_deg}, {"acos", acos_deg}, {"atan", atan_deg},
                                       {"exp", exp_f},     {"log", log_f},     {"log10", log10_f},
                                       {"degToRad", radians_of}, {"radToDeg", degrees_of}};

// Gives each table entry a plain function of its own with the signature a primitive needs. The
// index is fixed at compile time, so the function knows its name for the count error and which
// calculation to run.
template <int i>
Value* unary_math(Value** arg_list, int count) {
    if (count != 1) throw ArgCountError(math_functions[i].name, 1, count);
    return Float::intern(math_functions[i].f(arg_list[0]->to_float()));
}

Value* atan2_cf(Value** arg_list, int count) {
    check_arg_count(atan2, 2, count);
    // The y coordinate comes first, then x. The signs of both pick the quadrant: atan2 1 -1 gives
    // 135, where atan of their quotient would give -45.
    return Float::intern(std::atan2(arg_list[0]->to_float(), arg_list[1]->to_float()) * degrees_per_radian);
}

Value* pow_cf(Value** arg_list, int count) {
    check_arg_count(pow, 2, count);
    // Shares the code of the ^ operator, so pow 2 3 is the integer 8, while pow 2 -1 is the float
    // 0.5.
    return binary_op(Op::pow, arg_list[0], arg_list[1]);
}

// ---- bit: integers as bits (bit numbers from 1) ----

int int_arg(Value* v) { return v->to_int(); }
// The bit functions work unsigned, so a right shift brings in zeros and bit 32 needs no special
// care as a sign. bits_value turns the pattern back into a signed integer: bit.not 0 has all bits
// set and reads as -1.
unsigned bits_of(Value* v) { return static_cast<unsigned>(v->to_int()); }
Value* bits_value(unsigned b) { return Integer::intern(static_cast<int>(b)); }

Value* bit_and_cf(Value** arg_list, int count) {
    check_arg_count(bit.and, 2, count);
    return bits_value(bits_of(arg_list[0]) & bits_of(arg_list[1]));
}
Value* bit_or_cf(Value** arg_list, int count) {
    check_arg_count(bit.or, 2, count);
    return bits_value(bits_of(arg_list[0]) | bits_of(arg_list[1]));
}
Value* bit_xor_cf(Value** arg_list, int count) {
    check_arg_count(bit.xor, 2, count);
    return bits_value(bits_of(arg_list[0]) ^ bits_of(arg_list[1]));
}
Value* bit_not_cf(Value** arg_list, int count) {
    check_arg_count(bit.not, 1, count);
    return bits_value(~bits_of(arg_list[0]));
}
// bit.shift n k: left for k > 0, right (filling with zeros) for k < 0.
Value* bit_shift_cf(Value** arg_list, int count) {
    check_arg_count(bit.shift, 2, count);
    unsigned b = bits_of(arg_list[0]);
    int k = int_arg(arg_list[1]);
    // C++ leaves a shift by the full width or more undefined, so these are answered here: all bits
    // have been pushed out. Inside the range, bit.shift 1 4 gives 16 and bit.shift -1 -28 gives
    // 15.
    if (k >= 32 || k <= -32) return bits_value(0);
    return bits_value(k >= 0 ? b << k : b >> -k);
}
// Turns the script's bit number into a shift distance, 1 to 0 and 32 to 31. The range test also
// keeps the shifts in bit_get_cf and bit_set_cf below the width of the integer.
int bit_number(Value* v) {
    int i = v->to_int();
    if (i < 1 || i > 32) throw RuntimeError("bit number must be 1 to 32, got: ", v);
    return i - 1;
}
Value* bit_get_cf(Value** arg_list, int count) {
    check_arg_count(bit.get, 2, count);
    // Moves the wanted bit to the lowest place and masks off the rest. For 5, binary 101, bits 1
    // and 3 are true and bit 2 is false.
    return bool_result((bits_of(arg_list[0]) >> bit_number(arg_list[1])) & 1u);
}
Value* bit_set_cf(Value** arg_list, int count) {
    check_arg_count(bit.set, 3, count);
    unsigned mask = 1u << bit_number(arg_list[1]);
    unsigned b = bits_of(arg_list[0]);
    // Setting ORs the mask in, clearing ANDs with its complement; the other bits are kept. bit.set
    // 5 2 true gives 7, bit.set 7 1 false gives 6. The result is a new value and the argument
    // stays as it was.
    return bits_value(arg_list[2]->to_bool() ? b | mask : b & ~mask);
}
Value* bit_intAsChar_cf(Value** arg_list, int count) {
    check_arg_count(bit.intAsChar, 1, count);
    // Keeps the low 8 bits, so 65 and 321 both give "A". The length is passed explicitly because c
    // has no terminator after it.
    char c = static_cast<char>(int_arg(arg_list[0]));
    return new (GC_IN_HEAP) String(&c, 1);
}
Value* bit_charAsInt_cf(Value** arg_list, int count) {
    check_arg_count(bit.charAsInt, 1, count);
    const char* s = arg_list[0]->to_string();
    // Through unsigned char, so a byte above 127 reads as 128 to 255 and not as a negative number.
    // Just the first byte counts; an empty string gives 0, its terminator.
    return Integer::intern(static_cast<unsigned char>(s[0]));
}

// bit.intAsHex n: the 32 bits in upper-case hexadecimal, no leading zeros.
Value* bit_intAsHex_cf(Value** arg_list, int count) {
    check_arg_count(bit.intAsHex, 1, count);
    // 32 bits need at most 8 digits and the terminator, so 16 is ample. 255 prints as FF and -1 as
    // FFFFFFFF.
    char text[16];
    std::snprintf(text, sizeof text, "%X", bits_of(arg_list[0]));
    return new (GC_IN_HEAP) String(text);
}

Primitive bit_and_p("and", "bit", bit_and_cf);
Primitive bit_intAsHex_p("intAsHex", "bit", bit_intAsHex_cf);
Primitive bit_or_p("or", "bit", bit_or_cf);
Primitive bit_xor_p("xor", "bit", bit_xor_cf);
Primitive bit_not_p("not", "bit", bit_not_cf);
Primitive bit_shift_p("shift", "bit", bit_shift_cf);
Primitive bit_get_p("get", "bit", bit_get_cf);
Primitive bit_set_p("set", "bit", bit_set_cf);
Primitive bit_intAsChar_p("intAsChar", "bit", bit_intAsChar_cf);
Primitive bit_charAsInt_p("charAsInt", "bit", bit_charAsInt_cf);

// ---- properties by name ----

Value* property_name(const char* fn, Value* v) {
    // Property code compares names by pointer, which works for interned names alone, so a string
    // is interned first. "active" and #active then reach the same property.
    if (v->tag == &Name_class) return v;
    if (v->tag == &String_class) return Name::intern(v->to_string());
    throw TypeError(fn, v, &Name_class);
}

Value* getProperty_cf(Value** arg_list, int count) {
    check_arg_count(getProperty, 2, count);
    Value* name = property_name("getProperty", arg_list[1]);
    return arg_list[0]->get_property(&name, 1);
}

Value* setProperty_cf(Value** arg_list, int count) {
    check_arg_count(setProperty, 3, count);
    // set_property takes the value first and the name second, the reverse of the order in which
    // the script passes them.
    Value* args[] = {arg_list[2], property_name("setProperty", arg_list[1])};
    return arg_list[0]->set_property(args, 2);
}

// Whether reading the property works; the unknown-property error says no.
Value* isProperty_cf(Value** arg_list, int count) {
    check_arg_count(isProperty, 2, count);
    // Outside the try, so a name of the wrong type raises and is not answered with false.
    Value* name = property_name("isProperty", arg_list[1]);
    try {
        // The property is really read and its value dropped, so whatever the read does takes
        // place. Errors other than the unknown-property one pass through to the caller.
        arg_list[0]->get_property(&name, 1);
        return true_value;
    } catch (const UnknownPropertyError&) {
        return false_value;
    }
}

// One generator shared by the random functions, made on first use. Its fixed start gives the same
// sequence in each run until seed sets another.
std::mt19937& generator() {
    static std::mt19937 g(12345);
    return g;
}

// random a b: a whole number when both are, else a float, both ends included.
float random_between(float a, float b) {
    return std::uniform_real_distribution<float>(std::min(a, b), std::max(a, b))(generator());
}

Value* random_cf(Value** arg_list, int count) {
    check_arg_count(random, 2, count);
    Value* a = arg_list[0];
    Value* b = arg_list[1];
    if (a->tag == &Integer_class && b->tag == &Integer_class) {
        // The distribution needs its lower bound first, so random 10 1 is put in order and works
        // as random 1 10.
        int lo = std::min(a->to_int(), b->to_int()), hi = std::max(a->to_int(), b->to_int());
        return Integer::intern(std::uniform_int_distribution<int>(lo, hi)(generator()));
    }
    // Past this test both values have the same class, Point3 or Color, which is what makes the
    // casts of b below valid. Mixed classes go through to_float: random 1 2.5 gives a float.
    if (a->tag != b->tag || (a->tag != &Point3_class && a->tag != &Color_class))
        return Float::intern(random_between(a->to_float(), b->to_float()));
    // random black white, random [0,0,0] [1,1,1]: each component on its own.
    if (a->tag == &Color_class) {
        auto *c = static_cast<ColorValue*>(a), *d = static_cast<ColorValue*>(b);
        return new (GC_IN_HEAP)
            ColorValue(random_between(c->r, d->r), random_between(c->g, d->g), random_between(c->b, d->b));
    }
    Point3 p = a->to_point3(), q = b->to_point3();
    return new (GC_IN_HEAP) Point3Value(random_between(p.x, q.x), random_between(p.y, q.y), random_between(p.z, q.z));
}

Value* seed_cf(Value** arg_list, int count) {
    check_arg_count(seed, 1, count);
    generator().seed(static_cast<unsigned>(arg_list[0]->to_int()));
    return ok;
}

// A new array (of the same elements), string or bit array; other values
// are given back as they are.
Value* copy_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "copy", 1, 1);
    Value* v = arg_list[0];
    if (v->tag == &Array_class) {
        auto* a = new (GC_IN_HEAP) Array(static_cast<Array*>(v)->size());
        // Copies the list of elements but not the elements: appending to the copy leaves the
        // original alone, while a change inside a shared element shows in both.
        a->data = static_cast<Array*>(v)->data;
        return a;
    }
    if (v->tag == &String_class) return new_string(static_cast<String*>(v)->text);
    if (v->tag == &BitArray_class) {
        auto* b = new (GC_IN_HEAP) BitArray;
        b->bits = static_cast<BitArray*>(v)->bits;
        return b;
    }
    return v;
}

Primitive getProperty_p("getProperty", getProperty_cf);
Primitive setProperty_p("setProperty", setProperty_cf);
Primitive isProperty_p("isProperty", isProperty_cf);
// The same function under a second name.
Primitive hasProperty_p("hasProperty", isProperty_cf);

Primitive insertItem_p("insertItem", insertItem_cf);
Primitive join_p("join", join_cf);
Primitive appendIfUnique_p("appendIfUnique", appendIfUnique_cf);
Primitive makeUniqueArray_p("makeUniqueArray", makeUniqueArray_cf);
Primitive sort_p("sort", sort_cf);
Primitive qsort_p("qsort", qsort_cf);
Primitive amin_p("amin", amin_cf);
Primitive length_p("length", length_cf);
Primitive distance_p("distance", distance_cf);
Primitive dot_p("dot", dot_cf);
Primitive cross_p("cross", cross_cf);
Primitive normalize_p("normalize", normalize_cf);
Primitive amax_p("amax", amax_cf);
// Name and function are taken by the same index, so they cannot drift apart within a line.
Primitive sin_p(math_functions[0].name, unary_math<0>);
Primitive cos_p(math_functions[1].name, unary_math<1>);
Primitive tan_p(math_functions[2].name, unary_math<2>);
Primitive asin_p(math_functions[3].name, unary_math<3>);
Primitive acos_p(math_functions[4].name, unary_math<4>);
Primitive atan_p(math_functions[5].name, unary_math<5>);
Primitive exp_p(math_functions[6].name, unary_math<6>);
Primitive log_p(math_functions[7].name, unary_math<7>);
Primitive log10_p(math_functions[8].name, unary_math<8>);
Primitive degToRad_p(math_functions[9].name, unary_math<9>);
Primitive radToDeg_p(math_functions[10].name, unary_math<10>);
Primitive atan2_p("atan2", atan2_cf);
Primitive pow_p("pow", pow_cf);
Primitive random_p("random", random_cf);
Primitive seed_p("seed", seed_cf);
Primitive copy_p("copy", copy_cf);

}  // namespace
