// Library functions on strings: filterString, matchPattern, substituteString,
// trimLeft/trimRight, toUpper/toLower, stricmp, formattedPrint, replace.

#include "arguments.h"
#include "library_support.h"
#include "wildcard.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Gives scripts their string functions and gives other code wildcard_match. The script functions
// check the argument count, copy the arguments into std::string, work on the copies and return a
// new value, so the script's own strings stay unchanged. matchPattern and wildcard_match share the
// recursive matcher matches, and formattedPrint passes a format to snprintf only after
// valid_print_format has accepted it.
Value* filterString_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "filterString", 2, 2);
    std::string text = arg_list[0]->to_string(), separators = arg_list[1]->to_string();
    bool keep_empty = key_arg_or_default(splitEmptyTokens, false_value)->to_bool();
    std::vector<std::string> tokens;
    std::string token;
    // Runs one step past the last character so that the end of the text closes the final token.
    // "a,,b" split at "," gives "a" and "b", or "a", "" and "b" with splitEmptyTokens:true.
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && separators.find(text[i]) == std::string::npos) {
            token += text[i];
            continue;
        }
        if (!token.empty() || keep_empty) tokens.push_back(token);
        token.clear();
    }
    return Array::of_strings(tokens);
}

// Matches the whole of s against p, where '*' stands for any run of characters, even none, and '?'
// for exactly one.
bool matches(const char* s, const char* p, bool ignore_case) {
    for (; *p; p++, s++) {
        if (*p == '*') {
            // Tries the rest of the pattern at each remaining position, the end of the text
            // included. For "box01" and "b*1" it fails at "ox01", "x01" and "01", then succeeds at
            // "1". The loop always returns, so control never falls through to the tests below.
            for (const char* rest = s;; rest++) {
                if (matches(rest, p + 1, ignore_case)) return true;
                if (!*rest) return false;
            }
        }
        if (!*s) return false;
        if (*p != '?' && (ignore_case ? lower(*p) != lower(*s) : *p != *s)) return false;
    }
    // The pattern is used up; leftover text means no match, so "box" does not match "box01".
    return *s == '\0';
}

Value* matchPattern_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "matchPattern", 1, 1);
    std::string text = arg_list[0]->to_string();
    Value* pattern = key_arg(pattern);
    // The pattern comes as a keyword, so the positional count cannot catch its absence.
    if (pattern == unsupplied) throw RuntimeError("matchPattern needs pattern:");
    std::string p = pattern->to_string();
    // Case is ignored unless the script passes ignoreCase:false.
    return bool_result(wildcard_match(text, p, key_arg_or_default(ignoreCase, true_value)->to_bool()));
}

Value* substituteString_cf(Value** arg_list, int count) {
    check_arg_count(substituteString, 3, count);
    std::string text = arg_list[0]->to_string(), from = arg_list[1]->to_string(), to = arg_list[2]->to_string();
    // An empty search string would be found at each position without moving i forward, and the
    // loop below would not end.
    if (from.empty()) return new_string(text);
    std::string out;
    for (size_t i = 0;;) {
        size_t at = text.find(from, i);
        out += text.substr(i, at == std::string::npos ? std::string::npos : at - i);
        if (at == std::string::npos) break;
        out += to;
        // Continues behind the match in the source text, so inserted text is not searched again:
        // replacing "aa" by "b" in "aaa" gives "ba".
        i = at + from.size();
    }
    return new_string(out);
}

// trimLeft/trimRight s [characters]: without the leading or trailing
// characters of the set (blanks by default).
Value* trim(Value** arg_list, int count, const char* fn, bool left) {
    if (count != 1 && count != 2) throw ArgCountError(fn, 1, count);
    std::string text = arg_list[0]->to_string();
    std::string set = count == 2 ? arg_list[1]->to_string() : " \t\r\n";
    // When each character is in the set, both searches return npos. On the left, min turns that
    // into the text's length; on the right, npos + 1 wraps to 0. Either way the whole text is
    // erased.
    if (left)
        text.erase(0, std::min(text.find_first_not_of(set), text.size()));
    else
        text.erase(text.find_last_not_of(set) + 1);
    return new_string(text);
}

Value* trimLeft_cf(Value** arg_list, int count) { return trim(arg_list, count, "trimLeft", true); }
Value* trimRight_cf(Value** arg_list, int count) { return trim(arg_list, count, "trimRight", false); }

Value* change_case(Value** arg_list, int count, const char* fn, int (*change)(int)) {
    if (count != 1) throw ArgCountError(fn, 1, count);
    std::string text = arg_list[0]->to_string();
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // values other than EOF, which a signed char above 127 would become.
    for (char& c : text) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return new_string(text);
}

Value* toUpper_cf(Value** arg_list, int count) { return change_case(arg_list, count, "toUpper", std::toupper); }
Value* toLower_cf(Value** arg_list, int count) { return change_case(arg_list, count, "toLower", std::tolower); }

// stricmp a b: below 0, 0 or above 0 as a sorts before, with or after b,
// case ignored.
Value* stricmp_cf(Value** arg_list, int count) {
    check_arg_count(stricmp, 2, count);
    std::string a = arg_list[0]->to_string(), b = arg_list[1]->to_string();
    std::transform(a.begin(), a.end(), a.begin(), lower);
    std::transform(b.begin(), b.end(), b.begin(), lower);
    // Reduces the result of compare, whose size is not specified, to -1, 0 or 1.
    return Integer::intern(a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0);
}

// A printf conversion without its '%': flags, a width and a precision of at
// most three digits each, then one of d i o u x X c e E f g G.
bool valid_print_format(const std::string& f) {
    // Zero counts as a flag, so in "03d" the width starts at i = 1 and holds just the 3. An empty
    // text, or one made of flags alone, is refused here.
    size_t i = f.find_first_not_of("-+ #0");
    if (i == std::string::npos) return false;
    size_t digits = f.find_first_not_of("0123456789", i);
    if (digits == std::string::npos || digits - i > 3) return false;
    i = digits;
    // The precision may have no digits after the point, as printf allows. For ".2f" i starts at 0,
    // moves to 2 and lands on the f.
    if (f[i] == '.') {
        digits = f.find_first_not_of("0123456789", i + 1);
        if (digits == std::string::npos || digits - i - 1 > 3) return false;
        i = digits;
    }
    // Exactly one character must remain, and it must be a listed conversion. That rules out a
    // second conversion, length modifiers such as l, and s or n, which would make snprintf read
    // its argument as a pointer.
    return i + 1 == f.size() && std::string("diouxXceEfgG").find(f[i]) != std::string::npos;
}

// formattedPrint v format:"03d": the number printed by that conversion;
// without format:, the value as print shows it.
Value* formattedPrint_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "formattedPrint", 1, 1);
    Value* v = arg_list[0];
    Value* format = key_arg(format);
    if (format == unsupplied) {
        StringStream s;
        v->sprin1(&s);
        return new_string(s.contents());
    }
    std::string spec = format->to_string();
    if (!valid_print_format(spec)) throw RuntimeError("formattedPrint: not a number format: ", format);
    spec = "%" + spec;
    char text[2048];  // the widest: 999 digits of width or precision, 39 before the point
    // The argument's type must match the conversion: a double for these letters, an int for the
    // others. The last character of spec is the conversion because valid_print_format lets nothing
    // follow it. With "c" the integer is a character code, so 65 prints "A".
    if (std::string("eEfgG").find(spec.back()) != std::string::npos)
        std::snprintf(text, sizeof text, spec.c_str(), static_cast<double>(v->to_float()));
    else
        std::snprintf(text, sizeof text, spec.c_str(), v->to_int());
    return new_string(text);
}

// replace s start count new: count characters from the 1-based start replaced.
Value* replace_cf(Value** arg_list, int count) {
    check_arg_count(replace, 4, count);
    std::string text = arg_list[0]->to_string();
    int start = arg_list[1]->to_int(), length = arg_list[2]->to_int();
    // A start one past the end is allowed and appends: for "abc", start 4 is accepted and 5 is
    // not.
    if (start < 1 || length < 0 || static_cast<size_t>(start - 1) > text.size())
        throw RuntimeError("replace: out of range: ", arg_list[1]);
    std::string with = arg_list[3]->to_string();
    // A length that runs past the end is cut there by std::string. For "hello" with start 2, count
    // 3 and "a", "ell" is replaced and the result is "hao".
    return new_string(text.replace(start - 1, length, with));
}

// These static objects tie each script name to its function when the program starts.
Primitive filterString_p("filterString", filterString_cf);
Primitive matchPattern_p("matchPattern", matchPattern_cf);
Primitive substituteString_p("substituteString", substituteString_cf);
Primitive trimLeft_p("trimLeft", trimLeft_cf);
Primitive trimRight_p("trimRight", trimRight_cf);
Primitive toUpper_p("toUpper", toUpper_cf);
Primitive toLower_p("toLower", toLower_cf);
Primitive replace_p("replace", replace_cf);
Primitive stricmp_p("stricmp", stricmp_cf);
Primitive formattedPrint_p("formattedPrint", formattedPrint_cf);

}  // namespace

// The matcher's entry point outside the unnamed namespace; unlike matchPattern, it has no default
// for ignore_case.
bool wildcard_match(const std::string& text, const std::string& pattern, bool ignore_case) {
    return matches(text.c_str(), pattern.c_str(), ignore_case);
}
