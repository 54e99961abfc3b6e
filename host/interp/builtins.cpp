// The built-in functions of the language and the class constructors.

#include "arguments.h"
#include "evaluator.h"
#include "interp_thread.h"
#include "library_support.h"
#include "script_values.h"

#include "max/maxapi.h"
#include "maxscript/errors.h"
#include "maxscript/interpreter.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"
#include "script_runs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// Implements the language's general built-ins: printing, class queries, collections, numbers,
// waiting, running text, assertions and value constructors. Each native function receives the raw
// argument array and its count, checks the count before reading arguments, and reports misuse by
// throwing script errors. Printing goes to the stream given as to:, or else to the calling
// thread's current output, which failed assertions also use. Static objects near the end bind the
// functions to script names, and an initializer there defines the colour globals and class
// constructors. Assertion totals are shared by the whole process and read through
// assertion_counts.
CharStream* output_stream(Value** arg_list, int count, const char* function) {
    Value* to = key_arg(to);
    if (to == unsupplied) return thread_locals()->current_stdout;
    if (!to->is_kind_of(&CharStream_class)) throw TypeError(function, to, &CharStream_class);
    return static_cast<CharStream*>(to);
}

// The tag must be exactly Array's, so other collection values are refused with a TypeError.
Array* array_arg(Value* v, const char* function) {
    if (v->tag != &Array_class) throw TypeError(function, v, &Array_class);
    return static_cast<Array*>(v);
}

// ---- printing ----

// `%` takes the next argument (printed as format prints: strings bare);
// "\%" is a literal percent sign.
Value* format_cf(Value** arg_list, int count) {
    // Only positional arguments are counted, so a to: keyword is never consumed by a %
    // placeholder.
    int given = checked_positional_count(arg_list, count, "format", 1);
    CharStream* out = output_stream(arg_list, count, "format");
    std::string text = arg_list[0]->to_string();
    // Held until the return, so the pieces written below come out as one stretch of output.
    CharStream::Lock hold(out);
    int next = 1;
    // Start of the literal text not yet written. For "a=%;" with the argument 5, the % at index 2
    // writes "a=", then 5, and run becomes 3; the write after the loop adds ";".
    size_t run = 0;
    for (size_t i = 0; i < text.size(); i++) {
        // A backslash counts only directly before a percent sign; anywhere else it is ordinary
        // text.
        bool escaped = text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '%';
        if (text[i] != '%' && !escaped) continue;
        out->write(text.data() + run, i - run);
        if (escaped) {
            out->putch('%');
            // Steps over the escaped percent sign, which would otherwise be taken as a placeholder
            // on the next pass.
            i++;
        } else if (next < given) {
            arg_list[next++]->sprint(out);
        } else {
            // With the arguments used up, a further % prints as itself. Surplus arguments are
            // ignored.
            out->putch('%');
        }
        run = i + 1;
    }
    out->write(text.data() + run, text.size() - run);
    return ok;
}

Value* print_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "print", 1, 1);
    CharStream* out = output_stream(arg_list, count, "print");
    CharStream::Lock hold(out);
    arg_list[0]->sprin1(out);
    out->putch('\n');
    // Returning the argument lets print wrap an expression without changing its value.
    return arg_list[0];
}

// ---- classes ----
//
// The class queries are the value's own: the arguments after the value go
// to it, and it checks their number (a control class counts its own way).

Value* classOf_cf(Value** arg_list, int count) {
    if (count < 1) throw ArgCountError("classOf", 1, count);
    return arg_list[0]->classOf_vf(arg_list + 1, count - 1);
}

Value* superClassOf_cf(Value** arg_list, int count) {
    if (count < 1) throw ArgCountError("superClassOf", 1, count);
    return arg_list[0]->superClassOf_vf(arg_list + 1, count - 1);
}

Value* isKindOf_cf(Value** arg_list, int count) {
    // The error names 2 because a value and a class are expected, but only the value is needed to
    // make the call below; a missing class is left to the value's own check.
    if (count < 1) throw ArgCountError("isKindOf", 2, count);
    return arg_list[0]->isKindOf_vf(arg_list + 1, count - 1);
}

// ---- collections and strings ----

Value* append_cf(Value** arg_list, int count) {
    // Both branches change the first argument itself and return it, so every variable holding that
    // string or array sees the addition.
    check_arg_count(append, 2, count);
    if (arg_list[0]->tag == &String_class) {
        static_cast<String*>(arg_list[0])->text += arg_list[1]->to_string();
        return arg_list[0];
    }
    array_arg(arg_list[0], "append")->append(arg_list[1]);
    return arg_list[0];
}

Value* deleteItem_cf(Value** arg_list, int count) {
    check_arg_count(deleteItem, 2, count);
    Array* a = array_arg(arg_list[0], "deleteItem");
    int i = arg_list[1]->to_int();
    // Valid indices run from 1 to the size, so an empty array refuses them all. Index 1 erases
    // data[0], and later items move down by one.
    if (i < 1 || i > a->size()) throw RuntimeError("deleteItem index out of range: ", arg_list[1]);
    a->data.erase(a->data.begin() + (i - 1));
    return a;
}

Value* findItem_cf(Value** arg_list, int count) {
    check_arg_count(findItem, 2, count);
    Array* a = array_arg(arg_list[0], "findItem");
    for (int i = 0; i < a->size(); i++)
        if (a->data[i]->equals(arg_list[1])) return Integer::intern(i + 1);
    // Not found is 0 here, whereas findString returns undefined. With duplicates, the first match
    // wins.
    return Integer::intern(0);
}

// substring s start count: 1-based start; a count of -1 takes the rest.
Value* substring_cf(Value** arg_list, int count) {
    check_arg_count(substring, 3, count);
    std::string s = arg_list[0]->to_string();
    int start = arg_list[1]->to_int(), length = arg_list[2]->to_int();
    // Clamping leaves the length alone: "abcd" with start -2 and count 2 gives "ab".
    if (start < 1) start = 1;
    // Must come before substr, which throws a C++ exception, not a script error, for a position
    // beyond the end. An empty string also returns here, since start is at least 1.
    if (static_cast<size_t>(start) > s.size()) return new_string("");
    // Any negative count takes the rest, and substr cuts a count that runs past the end. "abcdef"
    // with 3 and 2 becomes substr(2, 2), "cd".
    size_t n = length < 0 ? std::string::npos : static_cast<size_t>(length);
    return new_string(s.substr(start - 1, n));
}

// Case-insensitive, as the language's own; the 1-based index or undefined.
Value* findString_cf(Value** arg_list, int count) {
    check_arg_count(findString, 2, count);
    std::string s = arg_list[0]->to_string(), sub = arg_list[1]->to_string();
    auto it = std::search(s.begin(), s.end(), sub.begin(), sub.end(),
                          [](char a, char b) { return lower(a) == lower(b); });
    // An empty sub matches at the beginning, giving 1. In an empty s that beginning is also the
    // end, so the iterator alone cannot tell a match from a failure.
    if (it == s.end() && !sub.empty()) return undefined;
    return Integer::intern(static_cast<int>(it - s.begin()) + 1);
}

// ---- numbers ----

Value* abs_cf(Value** arg_list, int count) {
    check_arg_count(abs, 1, count);
    if (arg_list[0]->tag == &Integer_class) return Integer::intern(std::abs(arg_list[0]->to_int()));
    if (arg_list[0]->tag == &Integer64_class) {
        long long v = static_cast<Integer64*>(arg_list[0])->value;
        // Negated as unsigned, where wrapping is defined: the smallest 64-bit value has no
        // positive counterpart and comes back unchanged.
        return new (GC_IN_HEAP) Integer64(v < 0 ? static_cast<long long>(0 - static_cast<unsigned long long>(v)) : v);
    }
    // Other values go through to_float, so the result is a Float whatever the argument's class.
    return Float::intern(std::fabs(arg_list[0]->to_float()));
}

Value* sqrt_cf(Value** arg_list, int count) {
    check_arg_count(sqrt, 1, count);
    return Float::intern(std::sqrt(arg_list[0]->to_float()));
}

Value* mod_cf(Value** arg_list, int count) {
    check_arg_count(mod, 2, count);
    // fmod keeps the sign of the first argument, so mod -7 3 is -1.0, not 2.0. The result is a
    // Float even for two integers.
    return Float::intern(std::fmod(arg_list[0]->to_float(), arg_list[1]->to_float()));
}

Value* floor_cf(Value** arg_list, int count) {
    check_arg_count(floor, 1, count);
    // Rounds toward negative infinity and stays a Float: -2.5 gives -3.0, where ceil gives -2.0.
    return Float::intern(std::floor(arg_list[0]->to_float()));
}

Value* ceil_cf(Value** arg_list, int count) {
    check_arg_count(ceil, 1, count);
    return Float::intern(std::ceil(arg_list[0]->to_float()));
}

// ---- the host ----

Value* gc_cf(Value** arg_list, int count) {
    // Keyword arguments get through, because only positional ones are counted and limited to none.
    checked_positional_count(arg_list, count, "gc", 0, 0);
    collect_garbage();
    return ok;
}

// Waits while handling the thread's window messages, so windows stay
// alive and their events run during the wait. Messages go the one way the
// host dispatches them (through the dialog manager for dialogs).
Value* sleep_cf(Value** arg_list, int count) {
    check_arg_count(sleep, 1, count);
    float seconds = arg_list[0]->to_float();
    DWORD start = GetTickCount();
    // Rounded to the nearest millisecond. Zero and negative times give 0, which still handles
    // waiting messages once before returning.
    DWORD total = seconds > 0 ? static_cast<DWORD>(seconds * 1000.0f + 0.5f) : 0;
    while (true) {
        if (!GetCOREInterface()->CheckMAXMessages()) return ok;  // the host is quitting
        // Unsigned subtraction gives the right elapsed time even when the tick count wraps to zero
        // during the wait.
        DWORD elapsed = GetTickCount() - start;
        // Has to precede the wait: once elapsed passes total, total - elapsed would wrap to a huge
        // timeout.
        if (elapsed >= total) return ok;
        // Waits on no handles, only on new input or the remaining time, so the thread idles
        // between messages. Either way the loop goes round to handle messages and check the clock
        // again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, total - elapsed, QS_ALLINPUT);
    }
}

Value* timeStamp_cf(Value** arg_list, int count) {
    check_arg_count(timeStamp, 0, count);
    // Milliseconds since the system started, as a signed int: the number turns negative after
    // about 24.8 days.
    return Integer::intern(static_cast<int>(GetTickCount()));
}

Value* execute_cf(Value** arg_list, int count) {
    check_arg_count(execute, 1, count);
    return execute_text(arg_list[0]->to_string());
}

Value* getCurrentException_cf(Value** arg_list, int count) {
    check_arg_count(getCurrentException, 0, count);
    // The pointer is null when the thread has no current exception; scripts then see undefined.
    Value* e = thread_locals()->current_exception;
    return e ? e : undefined;
}

// ---- assertions ----

std::atomic<int> assertions_passed{0};
// Atomic because scripts on different threads add to the same totals. Both counters only ever
// rise.
std::atomic<int> assertions_failed{0};

// Counts the outcome and returns it as a script boolean. A failure is reported but not thrown, so
// the script carries on with its next statement. Callers build detail beforehand, so the values
// are printed to text even when the assertion passes.
Value* assertion(bool passed, const char* function, const std::string& detail) {
    if (passed) {
        assertions_passed++;
        return true_value;
    }
    assertions_failed++;
    CharStream* out = thread_locals()->current_stdout;
    CharStream::Lock hold(out);
    out->printf("-- Assertion failed: %s in %s: %s\n", function, current_position().c_str(), detail.c_str());
    // Pushes the report out before the script goes on.
    out->flush();
    return false_value;
}

std::string expected_got(Value* expected, Value* actual) {
    return "expected " + printed_form(expected) + ", got " + printed_form(actual);
}

Value* assert_true_cf(Value** arg_list, int count) {
    check_arg_count(assert_true, 1, count);
    // Compares with the true value itself, so a number or string fails rather than being
    // converted.
    return assertion(arg_list[0] == true_value, "assert_true", expected_got(true_value, arg_list[0]));
}

Value* assert_false_cf(Value** arg_list, int count) {
    check_arg_count(assert_false, 1, count);
    return assertion(arg_list[0] == false_value, "assert_false", expected_got(false_value, arg_list[0]));
}

// Arrays are equal here when their elements are (== compares arrays by identity).
bool same_value(Value* a, Value* b) {
    // An array against a non-array also lands here and is left to equals.
    if (a->tag != &Array_class || b->tag != &Array_class) return a->equals(b);
    auto* x = static_cast<Array*>(a);
    auto* y = static_cast<Array*>(b);
    if (x->size() != y->size()) return false;
    // Recurses, so nested arrays are compared by content too: #(1, #(2)) matches another #(1,
    // #(2)), though equals would tell the inner arrays apart.
    for (int i = 0; i < x->size(); i++)
        if (!same_value(x->data[i], y->data[i])) return false;
    return true;
}

Value* assert_equal_cf(Value** arg_list, int count) {
    check_arg_count(assert_equal, 2, count);
    return assertion(same_value(arg_list[0], arg_list[1]), "assert_equal", expected_got(arg_list[0], arg_list[1]));
}

Value* assert_defined_cf(Value** arg_list, int count) {
    check_arg_count(assert_defined, 1, count);
    return assertion(arg_list[0] != undefined, "assert_defined", "expected a value, got undefined");
}

Value* assert_undefined_cf(Value** arg_list, int count) {
    check_arg_count(assert_undefined, 1, count);
    return assertion(arg_list[0] == undefined, "assert_undefined", expected_got(undefined, arg_list[0]));
}

// The tolerance is relative to the larger magnitude (at least 1).
Value* assert_float_equal_cf(Value** arg_list, int count) {
    // The arguments are expected, actual and an optional tolerance; the error names the smaller
    // count.
    if (count != 2 && count != 3) throw ArgCountError("assert_float_equal", 2, count);
    float expected = arg_list[0]->to_float(), actual = arg_list[1]->to_float();
    float tolerance = count == 3 ? arg_list[2]->to_float() : 1e-5f;
    // For 1000.0 and 1000.005 the scale is about 1000, so the default tolerance allows about 0.01
    // and the check passes. The floor of 1 keeps the allowance from shrinking to nothing near
    // zero.
    float scale = std::max({1.0f, std::fabs(expected), std::fabs(actual)});
    // A NaN on either side makes this comparison false, so the assertion fails.
    return assertion(std::fabs(expected - actual) <= tolerance * scale, "assert_float_equal",
                     expected_got(arg_list[0], arg_list[1]));
}

// ---- class constructors ----

Value* make_color(Value** arg_list, int count) {
    if (count != 3 && count != 4) throw ArgCountError("color", 3, count);
    // Alpha defaults to 255, fully opaque on the same 0 to 255 scale as the named colours.
    float a = count == 4 ? arg_list[3]->to_float() : 255.0f;
    return new (GC_IN_HEAP) ColorValue(arg_list[0]->to_float(), arg_list[1]->to_float(), arg_list[2]->to_float(), a);
}

Value* make_point2(Value** arg_list, int count) {
    check_arg_count(Point2, 2, count);
    return new (GC_IN_HEAP) Point2Value(arg_list[0]->to_float(), arg_list[1]->to_float());
}

Value* make_point3(Value** arg_list, int count) {
    check_arg_count(Point3, 3, count);
    return new (GC_IN_HEAP) Point3Value(arg_list[0]->to_float(), arg_list[1]->to_float(), arg_list[2]->to_float());
}

Value* make_point4(Value** arg_list, int count) {
    check_arg_count(Point4, 4, count);
    return new (GC_IN_HEAP)
        Point4Value(arg_list[0]->to_float(), arg_list[1]->to_float(), arg_list[2]->to_float(), arg_list[3]->to_float());
}

Value* make_string_stream(Value** arg_list, int count) {
    check_arg_count(StringStream, 1, count);
    return new (GC_IN_HEAP) StringStream(arg_list[0]->to_string());
}

struct NamedColour {
    const char* name;
    float r, g, b;
};
const NamedColour named_colours[] = {{"red", 255, 0, 0},     {"green", 0, 255, 0},     {"blue", 0, 0, 255},
                                     {"white", 255, 255, 255}, {"black", 0, 0, 0},      {"gray", 128, 128, 128},
                                     {"yellow", 255, 255, 0},  {"orange", 255, 128, 0}, {"brown", 128, 64, 0}};

// The constant exists for its initializer: the lambda runs while statics are set up, defining the
// colours and constructors without an explicit call. The colours are allocated as permanent
// because they are to last as long as the globals naming them.
const bool constructors_defined = [] {
    for (const NamedColour& c : named_colours)
        set_global(Name::intern(c.name), new (GC_PERMANENT) ColorValue(c.r, c.g, c.b));
    define_class_constructor(&Color_class, make_color);
    define_class_constructor(&Point2_class, make_point2);
    define_class_constructor(&Point3_class, make_point3);
    define_class_constructor(&Point4_class, make_point4);
    define_class_constructor(&StringStream_class, make_string_stream);
    return true;
}();

// A new _cf function needs a line here as well; without its Primitive, scripts have no name to
// call it by.
Primitive format_p("format", format_cf);
Primitive print_p("print", print_cf);
Primitive classOf_p("classOf", classOf_cf);
Primitive superClassOf_p("superClassOf", superClassOf_cf);
Primitive isKindOf_p("isKindOf", isKindOf_cf);
Primitive append_p("append", append_cf);
Primitive deleteItem_p("deleteItem", deleteItem_cf);
Primitive findItem_p("findItem", findItem_cf);
Primitive substring_p("substring", substring_cf);
Primitive findString_p("findString", findString_cf);
Primitive abs_p("abs", abs_cf);
Primitive sqrt_p("sqrt", sqrt_cf);
Primitive mod_p("mod", mod_cf);
Primitive floor_p("floor", floor_cf);
Primitive ceil_p("ceil", ceil_cf);
Primitive gc_p("gc", gc_cf);
Primitive sleep_p("sleep", sleep_cf);
Primitive timeStamp_p("timeStamp", timeStamp_cf);
Primitive execute_p("execute", execute_cf);
Primitive getCurrentException_p("getCurrentException", getCurrentException_cf);
Primitive assert_true_p("assert_true", assert_true_cf);
Primitive assert_false_p("assert_false", assert_false_cf);
Primitive assert_equal_p("assert_equal", assert_equal_cf);
Primitive assert_defined_p("assert_defined", assert_defined_cf);
Primitive assert_undefined_p("assert_undefined", assert_undefined_cf);
Primitive assert_float_equal_p("assert_float_equal", assert_float_equal_cf);

}  // namespace

// Compiles the text as a unit of its own and evaluates it. The parser, the stream and the compiled
// code are each rooted as soon as they exist, because the compiling and evaluation that follow
// make new values and may trigger a collection. The frame lasts until eval returns, so the code
// cannot be collected while it runs.
Value* execute_text(const char* source) {
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    parser->source_name = "execute";
    auto* text = root_in_frame(new (GC_IN_HEAP) StringStream(source));
    Value* code = root_in_frame(parser->compile(static_cast<StringStream*>(text)));
    return code->eval();
}

// The two loads are separate, so while another thread is asserting, the pair may not belong to one
// single moment.
AssertionCounts assertion_counts() { return {assertions_passed.load(), assertions_failed.load()}; }
