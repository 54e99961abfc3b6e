// Arithmetic, comparison, conversion with `as`, and indexing, as the
// language defines them: integers stay integers until a float joins in.

#include "operators.h"
#include "scene_support.h"

#include "maxscript/errors.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The operator's name for the error raised when a value does not support it. Negation has a word
// of its own, so its error can be told from that of a binary minus.
const char* op_text(Op op) {
    switch (op) {
        case Op::add: return "+";
        case Op::sub: return "-";
        case Op::mul: return "*";
        case Op::div: return "/";
        case Op::pow: return "^";
        case Op::eq: return "==";
        case Op::ne: return "!=";
        case Op::lt: return "<";
        case Op::le: return "<=";
        case Op::gt: return ">";
        case Op::ge: return ">=";
        case Op::neg: return "unaryMinus";
        case Op::not_: return "not";
        default: return "?";
    }
}

bool is_number(Value* v) { return v->tag == &Integer_class || v->tag == &Integer64_class || v->tag == &Float_class; }

bool is_whole_number(Value* v) { return v->tag == &Integer_class || v->tag == &Integer64_class; }

// Call it only on values that pass is_whole_number: whatever is not an Integer64 is cast to
// Integer unchecked. A 32-bit value widens with its sign.
long long whole_value(Value* v) {
    return v->tag == &Integer64_class ? static_cast<Integer64*>(v)->value : static_cast<Integer*>(v)->value;
}

// Shared by the integer, float and string comparisons. The last case takes whatever operator is
// left as >=, so callers must have dealt with arithmetic, == and != before. With a NaN on either
// side the four answers are false.
template <class T>
Value* compare(Op op, T a, T b) {
    switch (op) {
        case Op::lt: return bool_result(a < b);
        case Op::le: return bool_result(a <= b);
        case Op::gt: return bool_result(a > b);
        default: return bool_result(a >= b);
    }
}

// Leaves out == and !=, which binary_op answers for values of any class before it gets here.
bool is_comparison(Op op) { return op == Op::lt || op == Op::le || op == Op::gt || op == Op::ge; }

// 32-bit integers wrap around, as the platform's do; computed unsigned, so
// an overflow is never undefined.
int wrapped(uint32_t v) { return static_cast<int>(v); }

// Multiplies exp times, keeping the low 32 bits: 2 to the 10 is 1024, 2 to the 32 wraps to 0. An
// exponent of 0 gives 1. A negative one would too, so integer_op sends those to floats first.
int int_power(int base, int exp) {
    uint32_t r = 1;
    while (exp-- > 0) r *= static_cast<uint32_t>(base);
    return wrapped(r);
}

Value* integer_op(Op op, int a, int b) {
    uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
        case Op::add: return Integer::intern(wrapped(ua + ub));
        case Op::sub: return Integer::intern(wrapped(ua - ub));
        case Op::mul: return Integer::intern(wrapped(ua * ub));
        case Op::div:
            if (b == 0) throw RuntimeError("Integer divide by zero");
            // The most negative integer divided by -1 traps on the processor.
            if (b == -1) return Integer::intern(wrapped(0u - ua));
            // Whole division drops the fraction toward zero: 7 / 2 is 3 and -7 / 2 is -3.
            return Integer::intern(a / b);
        case Op::pow:
            // The one case where two integers give a float: 2 ^ -1 is 0.5, which an integer could
            // not hold.
            if (b < 0) return Float::intern(std::pow(static_cast<float>(a), static_cast<float>(b)));
            return Integer::intern(int_power(a, b));
        default: return compare(op, a, b);
    }
}

// With a 64-bit integer on either side the result is 64 bits, wrapping
// around the same way.
Value* integer64_op(Op op, long long a, long long b) {
    uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
    // Makes a new object for each result, unlike the 32-bit results, which go through
    // Integer::intern.
    auto wide = [](uint64_t v) -> Value* { return new (GC_IN_HEAP) Integer64(static_cast<long long>(v)); };
    switch (op) {
        case Op::add: return wide(ua + ub);
        case Op::sub: return wide(ua - ub);
        case Op::mul: return wide(ua * ub);
        case Op::div:
            if (b == 0) throw RuntimeError("Integer divide by zero");
            // The most negative 64-bit value has no positive counterpart, so dividing it by -1
            // would overflow; subtracting from zero wraps to the same value instead.
            if (b == -1) return wide(0u - ua);
            return wide(static_cast<uint64_t>(a / b));
        case Op::pow: {
            if (b < 0) return Float::intern(std::pow(static_cast<float>(a), static_cast<float>(b)));
            uint64_t r = 1;
            // Once the product has wrapped to 0 it stays 0, so the loop can stop: 2 to any power
            // from 64 up ends after 64 steps, however large the exponent.
            for (long long i = 0; i < b && r != 0; i++) r *= ua;
            return wide(r);
        }
        default: return compare(op, a, b);
    }
}

// Division by zero does not raise here as it does for integers; it gives an infinity or NaN. A
// power with a negative base and a fractional exponent gives NaN.
Value* float_op(Op op, float a, float b) {
    switch (op) {
        case Op::add: return Float::intern(a + b);
        case Op::sub: return Float::intern(a - b);
        case Op::mul: return Float::intern(a * b);
        case Op::div: return Float::intern(a / b);
        case Op::pow: return Float::intern(std::pow(a, b));
        default: return compare(op, a, b);
    }
}

// The same arithmetic on bare floats, so that combining components does not make a value object
// for each. Its last case divides, which holds because vector_op has turned away other operators.
float apply_float(Op op, float a, float b) {
    switch (op) {
        case Op::add: return a + b;
        case Op::sub: return a - b;
        case Op::mul: return a * b;
        default: return a / b;
    }
}

// Points and colours: + - with their own kind, * / with their own kind
// (per component) or a number.
Value* vector_op(Op op, Value* a, Value* b) {
    // A null answer means the operation is not one of these, and binary_op goes on to its next
    // candidate; no error is raised here.
    if (op != Op::add && op != Op::sub && op != Op::mul && op != Op::div) return nullptr;
    // The vector has to be a, and just b may be a number; binary_op swaps the operands for 2 * [1,
    // 2, 3].
    bool scalar = is_number(b);
    if (!scalar && b->tag != a->tag) return nullptr;
    if (scalar && (op == Op::add || op == Op::sub)) return nullptr;
    auto combine = [&](float x, float y) { return apply_float(op, x, y); };
    if (a->tag == &Point2_class) {
        // A number is spread over the components, so one calculation serves both cases: [10, 20] /
        // 2 becomes [10, 20] / [2, 2], which is [5, 10].
        Point2 p = a->to_point2(), q = scalar ? Point2{b->to_float(), b->to_float()} : b->to_point2();
        return new (GC_IN_HEAP) Point2Value(combine(p.x, q.x), combine(p.y, q.y));
    }
    if (a->tag == &Point3_class) {
        Point3 p = a->to_point3();
        Point3 q = scalar ? Point3{b->to_float(), b->to_float(), b->to_float()} : b->to_point3();
        return new (GC_IN_HEAP) Point3Value(combine(p.x, q.x), combine(p.y, q.y), combine(p.z, q.z));
    }
    if (a->tag == &Point4_class) {
        auto* p = static_cast<Point4Value*>(a);
        float q[4];
        for (int i = 0; i < 4; i++) q[i] = combine(p->c[i], scalar ? b->to_float() : static_cast<Point4Value*>(b)->c[i]);
        return new (GC_IN_HEAP) Point4Value(q[0], q[1], q[2], q[3]);
    }
    if (a->tag == &Color_class) {
        auto* c = static_cast<ColorValue*>(a);
        if (scalar) {
            float f = b->to_float();
            // Alpha is not part of the arithmetic; the result takes it from the left colour, here
            // and with two colours below.
            return new (GC_IN_HEAP) ColorValue(combine(c->r, f), combine(c->g, f), combine(c->b, f), c->a);
        }
        auto* d = static_cast<ColorValue*>(b);
        return new (GC_IN_HEAP) ColorValue(combine(c->r, d->r), combine(c->g, d->g), combine(c->b, d->b), c->a);
    }
    return nullptr;
}

// Sets of members: + the union, - the difference, * the intersection.
Value* bitarray_op(Op op, Value* a, Value* b) {
    if (a->tag != &BitArray_class || b->tag != &BitArray_class) return nullptr;
    if (op != Op::add && op != Op::sub && op != Op::mul) return nullptr;
    const std::vector<bool>&x = static_cast<BitArray*>(a)->bits, &y = static_cast<BitArray*>(b)->bits;
    auto* out = new (GC_IN_HEAP) BitArray;
    // The sets can have different lengths. The loop runs to the longer one and counts a position
    // past the end of the shorter as not a member, so no bit is read out of range.
    for (size_t i = 0; i < std::max(x.size(), y.size()); i++) {
        bool in_x = i < x.size() && x[i], in_y = i < y.size() && y[i];
        bool member = op == Op::add ? in_x || in_y : op == Op::sub ? in_x && !in_y : in_x && in_y;
        // The vector counts from 0 and set from 1. With {1, 2, 3} and {2}, the difference sets 1
        // and 3.
        if (member) out->set(static_cast<int>(i) + 1, true);
    }
    return out;
}

// The text a value prints as, which is what `as string` gives for values other than strings and
// streams.
std::string printed_text(Value* v) {
    StringStream s;
    v->sprint(&s);
    return s.contents();
}

// "12", " 12 " and "12.5" read as numbers; anything else does not.
bool parse_number(const char* text, double& out) {
    char* end = nullptr;
    // strtod skips leading blanks and leaves end where it stopped. If end has not moved there was
    // no number, as in an empty string; text left over, as in "12abc", is refused by the last
    // test.
    out = std::strtod(text, &end);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') end++;
    return *end == '\0';
}

// "5000000000" reads exactly as a whole number, past what a float holds;
// the L a 64-bit integer prints with may follow.
bool parse_whole_number(const char* text, long long& out) {
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an error left by
    // an earlier call would be taken for this one.
    errno = 0;
    out = std::strtoll(text, &end, 10);
    // A number too long for 64 bits is refused, as is "12.5", where reading stops at the point.
    // convert_as then tries parse_number on the same text.
    if (end == text || errno == ERANGE) return false;
    if (*end == 'L' || *end == 'l') end++;
    while (*end == ' ' || *end == '\t') end++;
    return *end == '\0';
}

// A whole number as an integer of the class asked for; 32 bits keep the
// low half, as arithmetic that wraps would.
Value* whole_number_as(long long whole, Value* cls) {
    if (cls == &Integer64_class) return new (GC_IN_HEAP) Integer64(whole);
    // 5000000000 asked for as an Integer becomes 705032704, which is 5000000000 less 2 to the 32.
    return Integer::intern(static_cast<int>(static_cast<uint32_t>(whole)));
}

// A point3 as a colour takes its channels (0..255); a point4 holds them
// from 0 to 1, alpha last, as a colour does from 0 to 255.
Value* convert_colour(Value* v, Value* cls) {
    // Answers null for pairs of classes it does not cover, so that convert_as can try its other
    // conversions.
    if (cls == &Color_class && v->tag == &Point3_class) {
        Point3 p = v->to_point3();
        return new (GC_IN_HEAP) ColorValue(p.x, p.y, p.z);
    }
    if (cls == &Color_class && v->tag == &Point4_class) {
        const float* c = static_cast<Point4Value*>(v)->c;
        // [1, 0.5, 0, 1] becomes red 255, green 127.5, blue 0 and alpha 255.
        return new (GC_IN_HEAP) ColorValue(c[0] * 255, c[1] * 255, c[2] * 255, c[3] * 255);
    }
    if (v->tag != &Color_class) return nullptr;
    auto* c = static_cast<ColorValue*>(v);
    // A point3 has no place for alpha, so going through one and back does not carry it over.
    if (cls == &Point3_class) return new (GC_IN_HEAP) Point3Value(c->r, c->g, c->b);
    if (cls == &Point4_class) return new (GC_IN_HEAP) Point4Value(c->r / 255, c->g / 255, c->b / 255, c->a / 255);
    return nullptr;
}

}  // namespace

// Tries the pairings from narrow to wide and the first that fits decides. Equality comes first,
// because it is answered for any two values and must not end in the error below. The helpers after
// the numbers and strings return null for operands they do not handle; when none accepts, the
// operator is reported as unsupported by the left value.
Value* binary_op(Op op, Value* a, Value* b) {
    if (op == Op::eq) return bool_result(a->equals(b));
    if (op == Op::ne) return bool_result(!a->equals(b));
    if (a->tag == &Integer_class && b->tag == &Integer_class)
        return integer_op(op, static_cast<Integer*>(a)->value, static_cast<Integer*>(b)->value);
    // Two 32-bit integers have already returned, so at least one side is 64 bits wide here.
    if (is_whole_number(a) && is_whole_number(b)) return integer64_op(op, whole_value(a), whole_value(b));
    // At least one side is a float now, and the other is converted: 1 + 0.5 is 1.5. A whole number
    // beyond 24 bits can lose its low digits in this step.
    if (is_number(a) && is_number(b)) return float_op(op, a->to_float(), b->to_float());
    if (a->tag == &String_class) {
        const std::string& s = static_cast<String*>(a)->text;
        if (op == Op::add) {
            // The left operand decides that + joins text; the right one supplies its text through
            // to_string.
            const char* t = b->to_string();
            std::string joined;
            joined.reserve(s.size() + std::strlen(t));
            joined.append(s).append(t);
            return new (GC_IN_HEAP) String(joined.data(), joined.size());
        }
        // strcmp answers below, at or above 0, and comparing that with 0 gives the operator's
        // result: for "abc" < "abd" it is negative, so true. The order is by bytes, so upper and
        // lower case differ.
        if (is_comparison(op) && b->tag == &String_class) return compare(op, std::strcmp(s.c_str(), b->to_string()), 0);
    }
    // Swapped because vector_op wants the vector on the left. Only multiplication allows this; for
    // 2 / [1, 2] the operands keep their order and vector_op declines.
    if (is_number(a) && op == Op::mul && !is_number(b))
        if (Value* v = vector_op(op, b, a)) return v;
    if (Value* v = vector_op(op, a, b)) return v;
    if (Value* v = bitarray_op(op, a, b)) return v;
    if (Value* v = scene_binary_op(op, a, b)) return v;
    throw NoMethodError(op_text(op), a);
}

Value* unary_op(Op op, Value* v) {
    if (op == Op::not_) return bool_result(!v->to_bool());
    // Subtracted from zero unsigned, so negating the most negative integer wraps to itself and
    // does not overflow.
    if (v->tag == &Integer_class) return Integer::intern(wrapped(0u - static_cast<uint32_t>(static_cast<Integer*>(v)->value)));
    if (v->tag == &Integer64_class) return integer64_op(Op::sub, 0, static_cast<Integer64*>(v)->value);
    if (v->tag == &Float_class) return Float::intern(-static_cast<Float*>(v)->value);
    // Multiplies each component by -1, which vector_op takes as a number on the right.
    if (v->tag == &Point2_class || v->tag == &Point3_class || v->tag == &Point4_class)
        return vector_op(Op::mul, v, Integer::intern(-1));
    if (v->tag == &BitArray_class) {  // the members up to its count that it lacks
        auto* out = new (GC_IN_HEAP) BitArray;
        out->bits = static_cast<BitArray*>(v)->bits;
        // The set keeps its length: with 5 positions and members 1 and 3, the result has 2, 4 and
        // 5. Positions past the length are not added.
        out->bits.flip();
        return out;
    }
    throw NoMethodError(op_text(op), v);
}

Value* convert_as(Value* v, Value* cls) {
    // The target must be a class value; the casts to ValueMetaClass further down rely on this
    // test.
    if (cls->tag != &ValueMetaClass_class) throw ConversionError(v, printed_text(cls).c_str());
    if (cls == &String_class) {
        if (v->tag == &String_class) return v;
        // A stream gives its text through to_string, other values their printed form. The
        // temporary string lives until the end of this statement, long enough for its characters
        // to be passed to the new String.
        return new (GC_IN_HEAP) String(v->is_kind_of(&CharStream_class) ? v->to_string() : printed_text(v).c_str());
    }
    if (cls == &Name_class) {
        // Other values do not go on to the later branches, since this one has been taken; they
        // drop to the error at the end.
        if (v->tag == &Name_class || v->tag == &String_class) return Name::intern(v->to_string());
    } else if (cls == &Integer_class || cls == &Integer64_class || cls == &Float_class) {
        // Whole to whole goes directly, never through a float, which would round large values.
        if (is_whole_number(v) && cls != &Float_class) return whole_number_as(whole_value(v), cls);
        double d;
        if (is_number(v)) d = v->to_float();
        else if (v->tag == &String_class) {
            // Tried before the floating reading so that a long whole number keeps its digits. Text
            // such as "12.9" fails here, is read as a double below, and becomes 12 as an integer.
            if (long long whole; cls != &Float_class && parse_whole_number(v->to_string(), whole)) return whole_number_as(whole, cls);
            // Text that is no number gives undefined, which a script can test for; a value of an
            // unsuitable class raises instead.
            if (!parse_number(v->to_string(), d)) return undefined;
        } else {
            throw ConversionError(v, static_cast<ValueMetaClass*>(cls)->name);
        }
        // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
        if (cls == &Integer_class) return Integer::intern(static_cast<int>(d));
        if (cls == &Integer64_class) return new (GC_IN_HEAP) Integer64(static_cast<long long>(d));
        return Float::intern(static_cast<float>(d));
    } else if (v->tag == cls) {
        // The same object, not a copy. Strings, names and numbers were dealt with above.
        return v;
    } else if (Value* converted = convert_colour(v, cls)) {
        return converted;
    } else if (cls == &StringStream_class && v->tag == &String_class) {
        return new (GC_IN_HEAP) StringStream(v->to_string());
    } else if (cls == &Array_class && v->tag == &BitArray_class) {
        ScopedAllocFrame frame;  // the array, while numbers past the shared ones are made
        auto* a = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array));
        const std::vector<bool>& bits = static_cast<BitArray*>(v)->bits;
        // The members come out in rising order, as numbers from 1: the set {2, 5} becomes #(2, 5).
        for (size_t i = 0; i < bits.size(); i++)
            if (bits[i]) a->append(Integer::intern(static_cast<int>(i) + 1));
        return a;
    } else if (cls == &BitArray_class && v->tag == &Array_class) {
        auto* b = new (GC_IN_HEAP) BitArray;
        // Order and duplicates are lost, as a set holds neither: #(5, 2, 5) becomes {2, 5}.
        for (Value* member : static_cast<Array*>(v)->data) b->set(member->to_int(), true);
        return b;
    }
    throw ConversionError(v, static_cast<ValueMetaClass*>(cls)->name);
}

// Indexes count from 1. Reading an array past its end is allowed and gives undefined, while an
// index below 1 raises.
Value* index_get(Value* object, Value* index) {
    if (object->tag == &Array_class) {
        auto* a = static_cast<Array*>(object);
        int i = index->to_int();
        if (i < 1) throw RuntimeError("Array index must be positive, got: ", index);
        return i <= a->size() ? a->data[i - 1] : undefined;
    }
    if (object->tag == &String_class) {
        const std::string& s = static_cast<String*>(object)->text;
        int i = index->to_int();
        // Strings are stricter than arrays: an index past the end raises too. In an empty string
        // no index is valid.
        if (i < 1 || i > static_cast<int>(s.size())) throw RuntimeError("String index out of range: ", index);
        // A new one-character string; changing it does not touch the one it came from.
        return new (GC_IN_HEAP) String(&s[i - 1], 1);
    }
    if (object->tag == &BitArray_class) {
        int i = index->to_int();
        if (i < 1) throw RuntimeError("BitArray index must be positive, got: ", index);
        return bool_result(static_cast<BitArray*>(object)->get(i));
    }
    // Null means the object is not one the library lookup handles, and the error follows.
    if (Value* v = material_library_get(object, index)) return v;
    throw NoMethodError("get", object);
}

namespace {

// s[i] = "c" replaces one character; anything but a one-character string
// would change the length or drop text, so it is refused.
void string_index_set(String* s, Value* index, Value* value) {
    // The checks come before the write, so a refused assignment leaves the string as it was.
    int i = index->to_int();
    if (i < 1 || i > static_cast<int>(s->text.size())) throw RuntimeError("String index out of range: ", index);
    if (value->tag != &String_class) throw TypeError("put", value, &String_class);
    const std::string& c = static_cast<String*>(value)->text;
    if (c.size() != 1) throw RuntimeError("String index assignment needs a single character, got: ", value);
    // Changes the string object in place, so other references to the same object see it: with
    // "abc", s[2] = "x" leaves "axc".
    s->text[i - 1] = c[0];
}

}  // namespace

// Each kind of object is stored into in place and nothing is returned. The array comes last, after
// its tag has been tested, so the cast below it is valid.
void index_set(Value* object, Value* index, Value* value) {
    if (object->tag == &String_class) return string_index_set(static_cast<String*>(object), index, value);
    if (object->tag == &BitArray_class) return static_cast<BitArray*>(object)->set(index->to_int(), value->to_bool());
    if (material_library_set(object, index, value)) return;
    if (object->tag != &Array_class) throw NoMethodError("put", object);
    auto* a = static_cast<Array*>(object);
    int i = index->to_int();
    if (i < 1) throw RuntimeError("Array index must be positive, got: ", index);
    // Writing past the end makes the array longer and fills the gap: a[4] = 9 on #(1) gives #(1,
    // undefined, undefined, 9). The resize must come before the store, which needs the slot to
    // exist.
    if (i > a->size()) a->data.resize(i, undefined);
    a->data[i - 1] = value;
}
