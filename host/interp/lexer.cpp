// Script text to tokens: comments, numbers, strings, names, identifiers and
// operators. Newlines are tokens because they end statements and calls;
// a backslash at the end of a line joins it to the next.

#include "lexer.h"

#include "maxscript/errors.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Bytes above 127 are letters of the script's code page (names in the
// user's language).
bool is_high(char c) { return static_cast<unsigned char>(c) >= 0x80; }
// The cast to unsigned char comes first because isalpha and its relatives are undefined for
// negative values, which bytes above 127 are where char is signed. A digit may continue an
// identifier but not start one.
bool is_ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || is_high(c); }
bool is_ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || is_high(c); }
bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Fills Token::folded, so that keyword tests ignore case while Token::text keeps the script's
// spelling.
std::string lower(const std::string& s) {
    std::string out = s;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Longest operators first, so "+=" wins over "+".
const char* const operators[] = {"==", "!=", "<=", ">=", "+=", "-=", "*=", "/=", "#(", "#{", "..", "(", ")", "[",
                                 "]", "{", "}", ",", ";", ":", ".", "=", "<", ">", "+", "-", "*", "/", "^", "&"};

// Makes one pass over the text: run alternates skip_blanks and read_token, which share pos_, line_
// and the tokens made so far. read_token picks a reader by the character at pos_, and the reader
// leaves pos_ just past what it took. One object serves one run, since run moves tokens_ out. A
// bad character or an open literal throws SyntaxError with the line held in line_.
class Lexer {
public:
    Lexer(const std::string& text, const std::string& source) : s_(text), source_(source) {}

    // The loop ends because each read_token call takes at least one character or throws.
    std::vector<Token> run() {
        while (true) {
            bool space = skip_blanks();
            Token t;
            t.line = line_;
            t.space_before = space || tokens_.empty() || tokens_.back().kind == Tok::newline;
            if (pos_ >= s_.size()) {
                t.kind = Tok::end;
                tokens_.push_back(t);
                return std::move(tokens_);
            }
            read_token(t);
            tokens_.push_back(std::move(t));
        }
    }

private:
    [[noreturn]] void fail(const std::string& what) { throw SyntaxError(what, source_position(line_, source_)); }

    // Past the end this gives '\0', so lookahead needs no bounds test of its own and the digit
    // loops stop there.
    char at(size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

    // Skips spaces, comments and escaped line ends; true if anything was skipped.
    bool skip_blanks() {
        size_t start = pos_;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == ' ' || c == '\t' || c == '\r') pos_++;
            else if (c == '-' && at(pos_ + 1) == '-') skip_line_comment();
            else if (c == '/' && at(pos_ + 1) == '*') skip_block_comment();
            else if (c == '\\' && continues_line()) continue;
            else break;
        }
        return pos_ != start;
    }

    // Stops on the newline without taking it, so that a commented line still yields the token that
    // ends its statement.
    void skip_line_comment() {
        while (pos_ < s_.size() && s_[pos_] != '\n') pos_++;
    }

    void skip_block_comment() {
        int start_line = line_;
        pos_ += 2;
        while (pos_ < s_.size() && !(s_[pos_] == '*' && at(pos_ + 1) == '/')) {
            // Newlines inside the comment are counted but give no token, so a statement goes on
            // after a block comment that spans lines.
            if (s_[pos_] == '\n') line_++;
            pos_++;
        }
        if (pos_ >= s_.size()) {
            // line_ has moved on with the comment's newlines; the message names the line where the
            // comment opens.
            line_ = start_line;
            fail("end of text, unterminated /* comment");
        }
        pos_ += 2;
    }

    // A backslash followed only by blanks or a comment up to the line end.
    bool continues_line() {
        // Looks ahead with p while pos_ stays put: on false the backslash is left for read_token,
        // which ends in an error.
        size_t p = pos_ + 1;
        while (p < s_.size() && (s_[p] == ' ' || s_[p] == '\t' || s_[p] == '\r')) p++;
        if (p < s_.size() && s_[p] == '-' && at(p + 1) == '-')
            while (p < s_.size() && s_[p] != '\n') p++;
        if (p < s_.size() && s_[p] != '\n') return false;
        // Taking the newline here keeps it from becoming a token, so the statement runs on. The
        // end of the text after a backslash is accepted as well.
        pos_ = p < s_.size() ? p + 1 : p;
        line_++;
        return true;
    }

    // The first test that fits wins, so the order counts: a dot is tried as a number before
    // read_operator can take it, and the uses of # are told apart by what follows it.
    void read_token(Token& t) {
        char c = s_[pos_];
        if (c == '\n') {
            pos_++;
            t.kind = Tok::newline;
            line_++;
        } else if (is_digit(c) || (c == '.' && is_digit(at(pos_ + 1)) && starts_number_after_dot(t))) {
            read_number(t);
        } else if (c == '"') {
            read_string(t);
        } else if (c == '@' && at(pos_ + 1) == '"') {
            read_verbatim(t);
        } else if (c == '#' && is_ident_char(at(pos_ + 1))) {  // #3D: a name may start with a digit
            pos_++;
            t.kind = Tok::name;
            t.text = read_word();
        } else if (c == '#' && opens_after_blanks(pos_ + 1)) {  // "# (" is "#("
            while (s_[pos_ + 1] == ' ' || s_[pos_ + 1] == '\t') pos_++;
            t.kind = Tok::punct;
            t.text = s_[pos_ + 1] == '(' ? "#(" : "#{";
            // pos_ is now on the last blank before the bracket, or still on the # when there is
            // none, so two steps lead just past the bracket.
            pos_ += 2;
        } else if (c == '#' && at(pos_ + 1) == '\'') {
            pos_ += 2;
            t.kind = Tok::name;
            t.text = read_quoted_name();
        } else if (is_ident_start(c)) {
            t.kind = Tok::ident;
            t.text = read_word();
            t.folded = lower(t.text);
        } else if (c == '\'') {
            pos_++;
            t.kind = Tok::ident;
            t.text = read_quoted_name();
            t.folded = "'";  // matches no keyword
        } else if (c == '$') {
            pos_++;
            t.kind = Tok::path;
            t.text = read_path();
        } else {
            read_operator(t);
        }
    }

    bool opens_after_blanks(size_t p) const {
        while (at(p) == ' ' || at(p) == '\t') p++;
        return at(p) == '(' || at(p) == '{';
    }

    // ".5" is a number unless the dot follows an operand directly (a.b).
    bool starts_number_after_dot(const Token& t) const {
        // After a blank the dot starts a number: "f .5" gives f and .5, while "f.5" gives f, a dot
        // and 5.
        if (t.space_before || tokens_.empty()) return true;
        const Token& prev = tokens_.back();
        if (prev.kind == Tok::punct) return !(prev.is(")") || prev.is("]"));
        return prev.kind == Tok::newline;
    }

    // 'a name': up to the closing quote, on one line.
    std::string read_quoted_name() {
        size_t start = pos_;
        while (pos_ < s_.size() && s_[pos_] != '\'' && s_[pos_] != '\n') pos_++;
        if (pos_ >= s_.size() || s_[pos_] != '\'') fail("end of line, unterminated 'name'");
        // The length is worked out from pos_ before the increment, so the closing quote is passed
        // over but left out of the result.
        return s_.substr(start, pos_++ - start);
    }

    // The pattern of a path: names, wildcards and levels (a/b*), quoted
    // parts kept with their quotes.
    std::string read_path() {
        std::string path;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            if (c == '\'') {
                pos_++;
                path += '\'' + read_quoted_name() + '\'';
            } else if (is_ident_char(c) || c == '*' || c == '?' || c == '/') {
                path += c;
                pos_++;
            } else if (s_.compare(pos_, 3, "...") == 0) {  // every level below
                path += "...";
                pos_ += 3;
            } else {
                break;
            }
        }
        return path;
    }

    std::string read_word() {
        size_t start = pos_;
        while (pos_ < s_.size() && is_ident_char(s_[pos_])) pos_++;
        return s_.substr(start, pos_ - start);
    }

    static constexpr unsigned long long most_negative_magnitude64 = 9223372036854775808ULL;

    static unsigned hex_digit(char c) {
        return static_cast<unsigned>(is_digit(c) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }

    // Tries hex first, then reads digits, dot and exponent, then a time unit, and last the integer
    // value with its L. Hex returns before the time test, so the f in 0x1f is a digit and not a
    // unit.
    void read_number(Token& t) {
        size_t start = pos_;
        if (s_[pos_] == '0' && (at(pos_ + 1) == 'x' || at(pos_ + 1) == 'X') && std::isxdigit(static_cast<unsigned char>(at(pos_ + 2)))) {
            pos_ += 2;
            while (at(pos_) == '0') pos_++;
            // Leading zeros are already passed, so digits counts significant ones: 0x000000FF1 has
            // 3 and stays 32 bits wide.
            size_t digits_start = pos_;
            unsigned long long bits = 0;
            for (; std::isxdigit(static_cast<unsigned char>(at(pos_))); pos_++)
                bits = bits << 4 | hex_digit(at(pos_));
            size_t digits = pos_ - digits_start;
            t.text = s_.substr(start, pos_ - start);
            // The suffix is read first because || would skip the call once digits > 8 were true,
            // leaving the L behind as an identifier.
            t.wide = read_wide_suffix() || digits > 8;
            // bits has lost its top digits in this case, so the value is read again from the text
            // by strtod, which understands 0x.
            if (digits > 16) {  // beyond 64 bits: a float of its value
                t.kind = Tok::number;
                t.float_value = static_cast<float>(std::strtod(t.text.c_str(), nullptr));
                return;
            }
            // Hex gives the bits: 0xFFFFFFFF is -1, 0xFFFFFFFFFFFFFFFFL too.
            t.kind = Tok::integer;
            t.int_value = t.wide ? static_cast<long long>(bits) : static_cast<int>(static_cast<uint32_t>(bits));
            return;
        }
        bool is_float = false;
        while (is_digit(at(pos_))) pos_++;
        // The dot belongs to the number unless a letter or another dot follows: 1.5 and 1. are
        // floats, while 1..5 gives 1, the operator .. and 5.
        if (at(pos_) == '.' && !is_ident_start(at(pos_ + 1)) && at(pos_ + 1) != '.') {
            is_float = true;
            pos_++;
            while (is_digit(at(pos_))) pos_++;
        }
        if ((at(pos_) == 'e' || at(pos_) == 'E') &&
            (is_digit(at(pos_ + 1)) || ((at(pos_ + 1) == '-' || at(pos_ + 1) == '+') && is_digit(at(pos_ + 2))))) {
            is_float = true;
            pos_ += 2;
            while (is_digit(at(pos_))) pos_++;
        }
        t.text = s_.substr(start, pos_ - start);
        // Tried before the integer path, which would leave the f of 5f behind as an identifier.
        // Without a unit read_time leaves pos_ alone and reading goes on below.
        if (double frames = 0; read_time(std::strtod(t.text.c_str(), nullptr), frames)) {
            t.kind = Tok::number;
            t.is_time = true;
            t.float_value = static_cast<float>(frames);
            t.text = s_.substr(start, pos_ - start);
            return;
        }
        // Set for integers too: the overflow exit below turns the token into a number and relies
        // on this value.
        t.float_value = std::strtof(t.text.c_str(), nullptr);
        t.kind = is_float ? Tok::number : Tok::integer;
        if (is_float) return;
        t.wide = read_wide_suffix();
        unsigned long long magnitude = 0;
        for (char c : t.text) {
            unsigned digit = static_cast<unsigned>(c - '0');
            // Tests magnitude * 10 + digit against 2^63 without overflowing. After
            // 922337203685477580, a digit 8 gives that same number as the limit and is taken,
            // making exactly 2^63; a digit 9 gives a limit ending in 579, so the literal becomes a
            // float.
            if (magnitude > (most_negative_magnitude64 - digit) / 10) {  // beyond 64 bits: a float
                t.kind = Tok::number;
                return;
            }
            magnitude = magnitude * 10 + digit;
        }
        t.needs_minus = magnitude == most_negative_magnitude64;
        t.wide = t.wide || t.needs_minus;
        t.int_value = static_cast<long long>(magnitude);  // 2^63 wraps to the most negative
    }

    // The L after an integer that makes it 64 bits (5L, 0xFFL).
    bool read_wide_suffix() {
        if ((at(pos_) != 'L' && at(pos_) != 'l') || is_ident_char(at(pos_ + 1))) return false;
        pos_++;
        return true;
    }

    // A unit after a number makes a time, in frames: 5f, 2.5s, 1m30s,
    // 80t (ticks), at this host's 30 frames per second.
    bool read_time(double amount, double& frames) {
        double unit = time_unit(pos_);
        if (unit == 0) return false;
        // For 1m30s this adds 1 * 1800; the digit after the m starts a new part, and the recursive
        // call adds 30 * 30, giving 2700 frames.
        frames += amount * unit;
        pos_++;
        if (!is_digit(at(pos_))) return true;
        size_t start = pos_;
        while (is_digit(at(pos_)) || at(pos_) == '.') pos_++;
        double more = std::strtod(s_.substr(start, pos_ - start).c_str(), nullptr);
        // A call that finds no unit has not moved pos_, so the message quotes just the digits: 5f3
        // fails naming the 3.
        if (!read_time(more, frames)) fail(s_.substr(start, pos_ - start) + ", a time part needs its unit (f, s, m or t)");
        return true;
    }

    // The frames in one unit at p, 0 for none: the letter ends the number
    // or a further part of the time follows it.
    double time_unit(size_t p) const {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(at(p))));
        double unit = c == 'f' ? 1 : c == 's' ? 30 : c == 'm' ? 1800 : c == 't' ? 1.0 / 160 : 0;
        // 5foo is no time, as a letter follows the f; a digit may follow, since it starts the next
        // part.
        if (unit == 0 || (is_ident_char(at(p + 1)) && !is_digit(at(p + 1)))) return 0;
        return unit;
    }

    void read_string(Token& t) {
        int start_line = line_;
        pos_++;
        t.kind = Tok::string;
        while (true) {
            if (pos_ >= s_.size()) {
                // Newlines in the string have moved line_; the message names the line where the
                // string opens.
                line_ = start_line;
                fail("end of text, unterminated string");
            }
            char c = s_[pos_++];
            if (c == '"') return;
            if (c == '\n') line_++;
            if (c != '\\') {
                t.text += c;
                continue;
            }
            char e = at(pos_++);
            switch (e) {
                case 'n': t.text += '\n'; break;
                case 't': t.text += '\t'; break;
                case 'r': t.text += '\r'; break;
                case '"': t.text += '"'; break;
                case '\\': t.text += '\\'; break;
                // Kept as written: format turns "\%" into a literal percent
                // sign, and Windows paths keep "\V" and the like.
                default:
                    if (e == '\0') fail("end of text, unterminated string");
                    t.text += '\\';
                    t.text += e;
                    // This newline was taken together with its backslash and so missed the count
                    // above.
                    if (e == '\n') line_++;
            }
        }
    }

    void read_verbatim(Token& t) {
        int start_line = line_;
        pos_ += 2;
        t.kind = Tok::string;
        // There are no escapes in this form: the next quote closes the string, even right after a
        // backslash.
        size_t close = s_.find('"', pos_);
        if (close == std::string::npos) {
            line_ = start_line;
            fail("end of text, unterminated string");
        }
        t.text = s_.substr(pos_, close - pos_);
        for (char c : t.text)
            if (c == '\n') line_++;
        pos_ = close + 1;
    }

    void read_operator(Token& t) {
        for (const char* op : operators) {
            size_t n = std::strlen(op);
            if (s_.compare(pos_, n, op) == 0) {
                t.kind = Tok::punct;
                t.text = op;
                pos_ += n;
                return;
            }
        }
        fail(std::string("'") + s_[pos_] + "', unexpected character");
    }

    const std::string& s_;
    const std::string& source_;
    size_t pos_ = 0;
    int line_ = 1;
    // Also looked back at while reading: the last token decides space_before and whether a dot
    // starts a number.
    std::vector<Token> tokens_;
};

}  // namespace

std::vector<Token> tokenize(const std::string& text, const std::string& source) {
    return Lexer(text, source).run();
}

// Words a place as current_position in interp_thread.cpp does, so syntax errors and run-time
// errors read alike.
std::string source_position(int line, const std::string& source) {
    return "line " + std::to_string(line) + " of " + source;
}
