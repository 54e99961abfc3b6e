// Numbers, strings, names, arrays, points and colours.

#include "maxscript/errors.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <unordered_map>

namespace {

// Getters receive the property's name in arg_list[0]. The setters below have the new value there
// and the name in arg_list[1], so they don't use this helper.
Value* property_name(Value** arg_list) { return arg_list[0]; }

// Comparing pointers is enough because Name::intern keeps one object per text, whatever its case:
// "Count" and "count" are the same Name. Each call takes the name table's lock.
bool is_name(Value* v, const char* text) { return v == Name::intern(text); }

// The member of a point named by a property (x, y, z in order); null for others.
float* point_component(std::initializer_list<float*> members, Value* property) {
    // The names pair up with the members by position, so a list may hold at most four. A
    // two-member list never reaches "z", and that name yields null.
    static const char* const names[] = {"x", "y", "z", "w"};
    int i = 0;
    for (float* member : members)
        if (is_name(property, names[i++])) return member;
    return nullptr;
}

bool is_number(Value* v) { return v->tag == &Integer_class || v->tag == &Integer64_class || v->tag == &Float_class; }

// An integer of either width as 64 bits; false for anything else.
bool as_whole_number(Value* v, long long& out) {
    // On false, out is left unset, so callers must test the result before reading it.
    if (v->tag == &Integer_class) out = static_cast<Integer*>(v)->value;
    else if (v->tag == &Integer64_class) out = static_cast<Integer64*>(v)->value;
    else return false;
    return true;
}

// == between a whole number and any value: exact against either integer.
BOOL whole_number_equals(long long value, Value* other) {
    if (long long whole; as_whole_number(other, whole)) return whole == value;
    // The whole number is rounded to float first, as Float::equals does, so both directions agree.
    // Beyond 24 bits this merges neighbours: 16777217 equals the float 16777216.0.
    if (other->tag == &Float_class) return static_cast<Float*>(other)->value == static_cast<float>(value);
    return FALSE;
}

// Unlike format_float this adds no ".0": a component of 1 prints as "1", so a point reads [1,2,3].
std::string format_component(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", f);
    return buf;
}

}  // namespace

std::string format_float(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", f);
    std::string s = buf;
    // Marks whole results as floats: 3 gives "3" and becomes "3.0". Text that has a point or an
    // exponent stays as it is, as in "1e+07", and the "n" catches "inf" and "nan", which must not
    // get a suffix.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

// ---- Integer ----

Integer::Integer(int value) : Value(&Integer_class), value(value) {}

// Small values share one object each, made on first use: -128 sits in slot 0 and 1023 in slot
// 1151. Outside that range each call allocates a new object, so integers must be compared with
// equals, not by pointer.
Integer* Integer::intern(int value) {
    constexpr int low = -128, high = 1023;
    static Integer* shared[high - low + 1];
    if (value < low || value > high) return new (GC_IN_HEAP) Integer(value);
    Integer*& slot = shared[value - low];
    // Permanent, because the static array keeps the pointer for the life of the process and
    // nothing here marks it for the collector.
    if (!slot) slot = new (GC_PERMANENT) Integer(value);
    return slot;
}

void Integer::sprin1(CharStream* s) { s->printf("%d", value); }
int Integer::to_int() { return value; }
float Integer::to_float() { return static_cast<float>(value); }
BOOL Integer::equals(Value* other) { return whole_number_equals(value, other); }

namespace {

// Times are numbers of frames here (a frame is one tick): t.frame is the
// frame as a float, t.ticks the whole ticks.
Value* time_property(Value* time, Value** arg_list, int count) {
    Value* prop = property_name(arg_list);
    if (is_name(prop, "frame")) return Float::intern(time->to_float());
    // floor rounds down, also below zero: -0.5 gives -1, where a plain cast would give 0.
    if (is_name(prop, "ticks")) return Integer::intern(static_cast<int>(std::floor(time->to_float())));
    // The qualified call goes straight to the base class. A virtual call would land in Integer's
    // or Float's override, which leads back here without end.
    return time->Value::get_property(arg_list, count);
}

}  // namespace

Value* Integer::get_property(Value** arg_list, int count) { return time_property(this, arg_list, count); }

// ---- Integer64 ----

Integer64::Integer64(long long value) : Value(&Integer64_class), value(value) {}

// The "L" tells it apart from an Integer of the same value in printed output.
void Integer64::sprin1(CharStream* s) { s->puts((std::to_string(value) + "L").c_str()); }
// Keeps the low 32 bits rather than clamping: 4294967297 becomes 1.
int Integer64::to_int() { return static_cast<int>(static_cast<uint32_t>(value)); }
float Integer64::to_float() { return static_cast<float>(value); }
BOOL Integer64::equals(Value* other) { return whole_number_equals(value, other); }

// ---- Float ----

Float::Float(float value) : Value(&Float_class), value(value) {}

// Makes a new object on each call despite its name; nothing is shared, so two equal floats are
// different objects.
Float* Float::intern(float value) { return new (GC_IN_HEAP) Float(value); }

void Float::sprin1(CharStream* s) { s->puts(format_float(value).c_str()); }
// Cuts towards zero, so -1.9 becomes -1, while the ticks property would give -2.
int Float::to_int() { return static_cast<int>(value); }
float Float::to_float() { return value; }
// The is_number test comes first, so to_float is called on numbers only. NaN is not equal even to
// itself.
BOOL Float::equals(Value* other) { return is_number(other) && other->to_float() == value; }

Value* Float::get_property(Value** arg_list, int count) { return time_property(this, arg_list, count); }

// ---- String ----

String::String(const char* text) : Value(&String_class), text(text ? text : "") {}
// Takes the length as given, so the text may contain zero bytes.
String::String(const char* text, size_t length) : Value(&String_class), text(text, length) {}

// Prints the quoted form, with a backslash before each quote and backslash: a"b comes out as
// "a\"b". Other characters, line breaks included, pass unchanged.
void String::sprin1(CharStream* s) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
    s->puts(out.c_str());
}

// Prints the bare text, and by length, so a zero byte inside does not cut it short.
void String::sprint(CharStream* s) { s->write(text.data(), text.size()); }
const char* String::to_string() { return text.c_str(); }

Value* String::get_property(Value** arg_list, int count) {
    // Counts bytes, so a character stored in several bytes counts more than once.
    if (is_name(property_name(arg_list), "count")) return Integer::intern(static_cast<int>(text.size()));
    return Value::get_property(arg_list, count);
}

// Respects case, unlike names, and a String never equals a Name of the same text.
BOOL String::equals(Value* other) {
    return other->tag == &String_class && static_cast<String*>(other)->text == text;
}

// ---- Name ----

namespace {

// Shared by all threads, so names is touched only under lock. Entries are not removed, which keeps
// a Name pointer valid and unique once handed out.
struct NameTable {
    std::mutex lock;
    std::unordered_map<std::string, Name*> names;  // keyed by the lower-case text
};

// Never freed, so names can still be looked up while static objects are being destroyed at exit.
NameTable& name_table() {
    static NameTable* t = new NameTable;
    return *t;
}

// The characters go through unsigned char because tolower is undefined for negative values, which
// a plain char above 127 can have.
std::string folded(const char* text) {
    std::string key = text;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

}  // namespace

Name::Name(const char* text) : Value(&Name_class), text(text) {}

Value* Name::intern(const char* text) {
    NameTable& t = name_table();
    std::lock_guard<std::mutex> guard(t.lock);
    // Creates a null entry if the key is new; the reference then lets the new Name be stored
    // without a second lookup. The first spelling wins: after intern("Foo"), intern("foo") returns
    // the object that prints as #Foo.
    Name*& slot = t.names[folded(text)];
    if (!slot) slot = new (GC_PERMANENT) Name(text);
    return slot;
}

// Looks up without adding: a text that was never interned gives null and leaves the table
// unchanged.
Name* Name::find(const char* text) {
    NameTable& t = name_table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.names.find(folded(text));
    return it == t.names.end() ? nullptr : it->second;
}

void Name::sprin1(CharStream* s) {
    s->putch('#');
    s->puts(text.c_str());
}
void Name::sprint(CharStream* s) { s->puts(text.c_str()); }
const char* Name::to_string() { return text.c_str(); }

// ---- Array ----

Array::Array(int capacity) : Value(&Array_class) { data.reserve(std::max(capacity, 0)); }

Array* Array::of_strings(const std::vector<std::string>& texts) {
    ScopedAllocFrame frame;
    // Each String allocated below may start a collection, so the array is rooted first. The
    // strings already appended then survive through its gc_trace. The frame ends with this
    // function and does not protect the array for the caller.
    auto* a = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(static_cast<int>(texts.size()))));
    for (const std::string& t : texts) a->append(new (GC_IN_HEAP) String(t.data(), t.size()));
    return a;
}

// Returns the appended value, not the array.
Value* Array::append(Value* v) {
    data.push_back(v);
    return v;
}

// Marks the elements, which may be reachable through this array alone.
void Array::gc_trace() {
    for (Value* v : data) gc_mark(v);
}

// An array that holds itself (directly or deeper) prints as "..." past a
// nesting depth, instead of recursing until the stack runs out. Arrays that
// hold themselves more than once, or share sub-arrays, would still print an
// exponential number of elements, so one printing stops after a budget.
void Array::sprin1(CharStream* s) {
    constexpr int deepest = 64;
    constexpr long element_budget = 100000;
    // Nested arrays come back into this function through their own sprin1, so both counters must
    // outlive a single call. Being per thread, they keep prints on different threads apart.
    thread_local int depth = 0;
    thread_local long elements_left = 0;
    // Depth 0 means the outermost array, so each printing starts with a full budget that its
    // nested arrays then share.
    if (depth == 0) elements_left = element_budget;
    // Levels 0 to 63 print their elements and an array nested one deeper prints as "...". This
    // return comes before depth is raised, so it has nothing to undo.
    if (depth == deepest || elements_left <= 0) {
        s->puts("...");
        return;
    }
    depth++;
    // Lowers depth on every way out, also when printing an element throws. A depth left above 0
    // would keep later prints on this thread from refilling the budget.
    struct Leave {
        ~Leave() { depth--; }
    } leave;
    s->puts("#(");
    for (size_t i = 0; i < data.size(); i++) {
        if (i) s->puts(", ");
        // The 100000th element brings the counter to 0 and still prints; the next one brings it to
        // -1 and prints "...". Enclosing arrays with elements left then stop the same way, and
        // each still closes its bracket.
        if (--elements_left < 0) {
            s->puts("...");
            break;
        }
        data[i]->sprin1(s);
    }
    s->putch(')');
}

Value* Array::get_property(Value** arg_list, int count) {
    if (is_name(property_name(arg_list), "count")) return Integer::intern(size());
    return Value::get_property(arg_list, count);
}

// ---- points ----

Point2Value::Point2Value(Point2 p) : Value(&Point2_class), p(p) {}
Point2Value::Point2Value(float x, float y) : Value(&Point2_class), p{x, y} {}

void Point2Value::sprin1(CharStream* s) {
    s->printf("[%s,%s]", format_component(p.x).c_str(), format_component(p.y).c_str());
}
Point2 Point2Value::to_point2() { return p; }

Value* Point2Value::get_property(Value** arg_list, int count) {
    // The pointer leads into this point, but the Float gets a copy, so later changes to the point
    // don't reach it.
    if (float* c = point_component({&p.x, &p.y}, property_name(arg_list))) return Float::intern(*c);
    return Value::get_property(arg_list, count);
}

// Changes the point in place, so everyone holding this object sees the new component. The assigned
// value is returned as the result, and a name that is no component goes to the base class.
Value* Point2Value::set_property(Value** arg_list, int count) {
    float* c = point_component({&p.x, &p.y}, arg_list[1]);
    if (!c) return Value::set_property(arg_list, count);
    *c = arg_list[0]->to_float();
    return arg_list[0];
}

// Compares exactly. Printing rounds to six digits, so two points can print alike and still be
// unequal.
BOOL Point2Value::equals(Value* other) {
    if (other->tag != &Point2_class) return FALSE;
    Point2 o = static_cast<Point2Value*>(other)->p;
    return o.x == p.x && o.y == p.y;
}

Point3Value::Point3Value(Point3 p) : Value(&Point3_class), p(p) {}
Point3Value::Point3Value(float x, float y, float z) : Value(&Point3_class), p{x, y, z} {}

void Point3Value::sprin1(CharStream* s) {
    s->printf("[%s,%s,%s]", format_component(p.x).c_str(), format_component(p.y).c_str(),
              format_component(p.z).c_str());
}
Point3 Point3Value::to_point3() { return p; }
// Drops z.
Point2 Point3Value::to_point2() { return {p.x, p.y}; }

Value* Point3Value::get_property(Value** arg_list, int count) {
    if (float* c = point_component({&p.x, &p.y, &p.z}, property_name(arg_list))) return Float::intern(*c);
    return Value::get_property(arg_list, count);
}

Value* Point3Value::set_property(Value** arg_list, int count) {
    float* c = point_component({&p.x, &p.y, &p.z}, arg_list[1]);
    if (!c) return Value::set_property(arg_list, count);
    *c = arg_list[0]->to_float();
    return arg_list[0];
}

BOOL Point3Value::equals(Value* other) {
    if (other->tag != &Point3_class) return FALSE;
    Point3 o = static_cast<Point3Value*>(other)->p;
    return o.x == p.x && o.y == p.y && o.z == p.z;
}

Point4Value::Point4Value(float x, float y, float z, float w) : Value(&Point4_class), c{x, y, z, w} {}

void Point4Value::sprin1(CharStream* s) {
    s->printf("[%s,%s,%s,%s]", format_component(c[0]).c_str(), format_component(c[1]).c_str(),
              format_component(c[2]).c_str(), format_component(c[3]).c_str());
}
// Drops w.
Point3 Point4Value::to_point3() { return {c[0], c[1], c[2]}; }

Value* Point4Value::get_property(Value** arg_list, int count) {
    if (float* m = point_component({&c[0], &c[1], &c[2], &c[3]}, property_name(arg_list))) return Float::intern(*m);
    return Value::get_property(arg_list, count);
}

Value* Point4Value::set_property(Value** arg_list, int count) {
    float* m = point_component({&c[0], &c[1], &c[2], &c[3]}, arg_list[1]);
    if (!m) return Value::set_property(arg_list, count);
    *m = arg_list[0]->to_float();
    return arg_list[0];
}

BOOL Point4Value::equals(Value* other) {
    if (other->tag != &Point4_class) return FALSE;
    return std::equal(c, c + 4, static_cast<Point4Value*>(other)->c);
}

// ---- colours ----

namespace {

// Hue, saturation and value, each 0..255 as the colour's channels.
void to_hsv(const ColorValue* c, float hsv[3]) {
    // Hue is found on a circle of six sectors and then scaled to 0..255. Pure green (0,255,0) has
    // span 255, so hue is 2 + 0 = 2, stored as 2 / 6 * 255 = 85, with saturation and value 255.
    float high = std::max({c->r, c->g, c->b}), low = std::min({c->r, c->g, c->b}), span = high - low;
    float hue = 0;
    // Greys have no span; their hue stays 0, which also avoids a division by zero.
    if (span > 0) {
        if (high == c->r) hue = (c->g - c->b) / span;
        else if (high == c->g) hue = 2 + (c->b - c->r) / span;
        else hue = 4 + (c->r - c->g) / span;
        // Only the red case can go below zero: (255,0,255) gives -1, which wraps to 5 and is
        // stored as 212.5.
        if (hue < 0) hue += 6;
    }
    hsv[0] = hue / 6 * 255;
    // Black has no highest channel to divide by, so its saturation is 0.
    hsv[1] = high > 0 ? span / high * 255 : 0;
    hsv[2] = high;
}

void from_hsv(ColorValue* c, const float hsv[3]) {
    // Negative hues become 0 and larger ones wrap at 255, so 255 is red again, like 0. Saturation
    // is clamped, but value is used as given.
    float h = std::fmod(std::max(hsv[0], 0.0f), 255.0f) / 255 * 6, s = std::clamp(hsv[1], 0.0f, 255.0f) / 255;
    float v = hsv[2];
    int sector = static_cast<int>(h);
    float f = h - sector, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // One row of r, g, b for each sector. Hue 85, saturation 255 and value 200 give sector 2 with
    // f = 0, so p = 0 and t = 0, and the row {p, v, t} yields (0,200,0).
    float rgb[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    // The remainder keeps the index inside the table even if rounding should bring h up to 6.
    // Alpha is left alone.
    c->r = rgb[sector % 6][0];
    c->g = rgb[sector % 6][1];
    c->b = rgb[sector % 6][2];
}

// The result is an index into the array that to_hsv fills, or -1 for any other name.
int hsv_index(Value* prop) {
    if (is_name(prop, "h") || is_name(prop, "hue")) return 0;
    if (is_name(prop, "s") || is_name(prop, "saturation")) return 1;
    if (is_name(prop, "v") || is_name(prop, "value")) return 2;
    return -1;
}

}  // namespace

ColorValue::ColorValue(float r, float g, float b, float a) : Value(&Color_class), r(r), g(g), b(b), a(a) {}

// Opacity runs from 0 to 1 while the object stores alpha on the channels' scale: 0.5 becomes
// 127.5.
ColorValue* ColorValue::intern(float r, float g, float b, float opacity) {
    return new (GC_IN_HEAP) ColorValue(r, g, b, opacity * 255.0f);
}
ColorValue* ColorValue::intern(COLORREF c) {
    return intern(GetRValue(c), GetGValue(c), GetBValue(c));
}

void ColorValue::sprin1(CharStream* s) {
    s->printf("(color %s %s %s", format_component(r).c_str(), format_component(g).c_str(),
              format_component(b).c_str());
    // Alpha is printed only when it differs from 255, so opaque colours show three numbers.
    if (a != 255.0f) s->printf(" %s", format_component(a).c_str());
    s->putch(')');
}

COLORREF ColorValue::to_colorref() {
    // Clamps before the cast, which then drops the fraction: 300 becomes 255 and 127.9 becomes
    // 127. A COLORREF built by RGB carries no alpha.
    auto channel = [](float v) { return static_cast<BYTE>(std::clamp(v, 0.0f, 255.0f)); };
    return RGB(channel(r), channel(g), channel(b));
}

Point3 ColorValue::to_point3() { return {r, g, b}; }

Value* ColorValue::get_property(Value** arg_list, int count) {
    Value* prop = property_name(arg_list);
    if (is_name(prop, "r") || is_name(prop, "red")) return Float::intern(r);
    if (is_name(prop, "g") || is_name(prop, "green")) return Float::intern(g);
    if (is_name(prop, "b") || is_name(prop, "blue")) return Float::intern(b);
    if (is_name(prop, "a") || is_name(prop, "alpha")) return Float::intern(a);
    if (int i = hsv_index(prop); i >= 0) {
        // Hue, saturation and value are not stored but worked out from the channels on each read.
        float hsv[3];
        to_hsv(this, hsv);
        return Float::intern(hsv[i]);
    }
    return Value::get_property(arg_list, count);
}

Value* ColorValue::set_property(Value** arg_list, int count) {
    Value* prop = arg_list[1];
    float* channel = nullptr;
    if (is_name(prop, "r") || is_name(prop, "red")) channel = &r;
    else if (is_name(prop, "g") || is_name(prop, "green")) channel = &g;
    else if (is_name(prop, "b") || is_name(prop, "blue")) channel = &b;
    else if (is_name(prop, "a") || is_name(prop, "alpha")) channel = &a;
    else if (int i = hsv_index(prop); i >= 0) {
        // Converts to all three components, replaces one and converts back. Since only r, g and b
        // are kept, a grey's hue is not remembered: setting hue on (100,100,100) leaves it
        // unchanged, as its saturation is 0.
        float hsv[3];
        to_hsv(this, hsv);
        hsv[i] = arg_list[0]->to_float();
        from_hsv(this, hsv);
        return arg_list[0];
    } else return Value::set_property(arg_list, count);
    *channel = arg_list[0]->to_float();
    return arg_list[0];
}

// Alpha counts too: the same r, g and b with another alpha are not equal.
BOOL ColorValue::equals(Value* other) {
    if (other->tag != &Color_class) return FALSE;
    auto* o = static_cast<ColorValue*>(other);
    return o->r == r && o->g == g && o->b == b && o->a == a;
}

// ---- BitArray ----

BitArray::BitArray() : Value(&BitArray_class) {}

// Members count from 1. Anything outside the stored range reads as false and does not grow the
// array.
bool BitArray::get(int member) const { return member >= 1 && static_cast<size_t>(member) <= bits.size() && bits[member - 1]; }

void BitArray::set(int member, bool state) {
    if (member < 1) throw RuntimeError("BitArray index must be positive, got: ", Integer::intern(member));
    // Grows even when state is false: set(5, false) on an empty array gives a count of 5 with no
    // member set.
    if (static_cast<size_t>(member) > bits.size()) bits.resize(member, false);
    bits[member - 1] = state;
}

int BitArray::number_set() const { return static_cast<int>(std::count(bits.begin(), bits.end(), true)); }

void BitArray::sprin1(CharStream* s) {
    std::string out = "#{";
    int n = static_cast<int>(bits.size());
    for (int i = 0; i < n;) {
        if (!bits[i]) {
            i++;
            continue;
        }
        // Extends end over a run of set members, printed from 1 as first..last: members 1, 3, 4
        // and 5 give #{1, 3..5}.
        int end = i;
        while (end + 1 < n && bits[end + 1]) end++;
        // Longer than the opening "#{" means an entry has already been written and needs a
        // separator.
        if (out.size() > 2) out += ", ";
        out += std::to_string(i + 1);
        if (end > i) out += ".." + std::to_string(end + 1);
        i = end + 1;
    }
    s->puts((out + "}").c_str());
}

Value* BitArray::get_property(Value** arg_list, int count) {
    // This is the stored length, cleared members included; numberSet counts only those that are
    // set.
    if (is_name(property_name(arg_list), "count")) return Integer::intern(static_cast<int>(bits.size()));
    if (is_name(property_name(arg_list), "numberSet")) return Integer::intern(number_set());
    return Value::get_property(arg_list, count);
}

BOOL BitArray::equals(Value* other) {
    if (other->tag != &BitArray_class) return FALSE;
    auto* o = static_cast<BitArray*>(other);
    // Goes up to the longer length and reads through get, which gives false past the end. Arrays
    // that differ only in cleared members at the end are therefore equal.
    size_t n = std::max(bits.size(), o->bits.size());
    for (size_t i = 1; i <= n; i++)
        if (get(static_cast<int>(i)) != o->get(static_cast<int>(i))) return FALSE;
    return TRUE;
}
