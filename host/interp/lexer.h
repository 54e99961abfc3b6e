// Script text to tokens.
#pragma once

#include <string>
#include <vector>

enum class Tok {
    integer,
    number,     // a float literal
    string,
    name,       // #foo
    ident,      // also 'a quoted name' (never a keyword)
    path,       // $name, $*, $'quoted', $ alone; text without the $
    punct,      // operators and brackets, in text
    newline,
    end,
};

struct Token {
    Tok kind;
    std::string text;     // identifiers: as written; punct: the operator
    std::string folded;   // identifiers: lower case, for keyword tests
    // Integers: their value. A decimal literal's magnitude may be 2^31,
    // which fits 32 bits only with a minus before it (the parser decides);
    // one of 2^63 is held as the most negative 64-bit value, with
    // needs_minus. Literals beyond 64 bits are numbers (float_value).
    long long int_value = 0;
    bool wide = false;         // a 64-bit integer literal: 5L, or hex past 8 digits
    bool needs_minus = false;  // 9223372036854775808: a 64-bit integer only when negated
    float float_value = 0;
    bool is_time = false;       // a number with a time unit: 0f, 2.5s, 1m30s, 80t; float_value in frames
    int line = 0;
    bool space_before = false;  // whitespace (or line start) precedes it

    bool is(const char* punct) const { return kind == Tok::punct && text == punct; }
    bool is_word(const char* word) const { return kind == Tok::ident && folded == word; }
};

// Splits text into tokens, ending with one Tok::end. Raises SyntaxError
// (naming the line and source) on a bad character or unterminated literal.
std::vector<Token> tokenize(const std::string& text, const std::string& source);

// Where a syntax error is, as the listener names it: "line 3 of test.ms".
std::string source_position(int line, const std::string& source);
