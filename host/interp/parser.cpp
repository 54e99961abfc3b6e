// Tokens to syntax trees by recursive descent, with the language's
// precedence from loosest to tightest: assignment; or; and; not;
// comparisons; + -; * /; as; ^; unary minus; calls by juxtaposition;
// property access and indexing.
//
// Newlines end statements and argument lists. An expression goes on past
// a newline while it is incomplete: after an operator, an opening bracket,
// a comma or a keyword that needs more; and a line may begin with the
// keyword that carries on the expression before (else, do, catch, of...).

#include "parser.h"

#include "maxscript/errors.h"
#include "maxscript/values.h"

#include "stack_guard.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

// Words that never start an operand.
const char* const reserved[] = {"if",       "then",   "else",   "do",       "for",    "in",       "to",
                                "by",       "collect", "where", "while",    "case",   "of",
                                "try",      "catch",  "throw",  "return",   "exit",   "continue", "fn",
                                "function", "struct", "local",  "global",   "and",    "or",       "not",
                                "as",       "with",   "rollout"};

// Looks at the folded text, and only at identifiers, so the string "if" is an ordinary operand.
// Words such as mapped, tool, group or max are not in the list and stay usable as variable names.
// The parser tells their special use by the token that follows them.
bool is_reserved(const Token& t) {
    if (t.kind != Tok::ident) return false;
    for (const char* w : reserved)
        if (t.folded == w) return true;
    return false;
}

// Takes the text as written, not the folded form that keywords are matched against.
Value* interned(const Token& t) { return Name::intern(t.text.c_str()); }

// One row of a precedence level: the token's text and the operation that goes into the tree.
struct BinaryOp {
    const char* text;
    Op op;
};
const BinaryOp comparisons[] = {{"==", Op::eq}, {"!=", Op::ne}, {"<", Op::lt},
                                {"<=", Op::le}, {">", Op::gt},  {">=", Op::ge}};
const BinaryOp additions[] = {{"+", Op::add}, {"-", Op::sub}};
const BinaryOp multiplications[] = {{"*", Op::mul}, {"/", Op::div}};
// Op::none marks the plain =, which stores the right side as it is; the other rows carry the
// arithmetic to do before storing.
const BinaryOp assignments[] = {{"=", Op::none}, {"+=", Op::add}, {"-=", Op::sub}, {"*=", Op::mul}, {"/=", Op::div}};

// Compares whole tokens, so <= can't be taken for <, whatever the order of the rows. The result
// points into one of the constant tables above, so callers may still read its op after parsing the
// right operand.
template <size_t N>
const BinaryOp* match(const Token& t, const BinaryOp (&ops)[N]) {
    // Without this test a string operand whose text is "+" would pass for the operator.
    if (t.kind != Tok::punct) return nullptr;
    for (const BinaryOp& b : ops)
        if (t.text == b.text) return &b;
    return nullptr;
}

// Holds the state for parsing one statement. The tokens and the position belong to the caller and
// are held by reference, so progress outlives this object, while the include count starts again
// with each new one.
class Parse {
public:
    Parse(std::vector<Token>& tokens, size_t& pos, NodeArena& arena, const std::string& source)
        : t_(tokens), pos_(pos), arena_(arena), source_(source) {}

    Node* statement() {
        Node* n = expr();
        const Token& t = peek();
        // The separator is checked but not taken; ScriptParser::at_end steps over it before the
        // next statement. This check is what rejects leftovers, such as a stray ) after a complete
        // expression.
        if (t.kind != Tok::newline && t.kind != Tok::end && !t.is(";")) fail("expected end of statement");
        return n;
    }

private:
    // ---- token access ----

    const Token& peek(size_t ahead = 0) const {
        size_t i = pos_ + ahead;
        // Looking ahead past the last token gives the end token again, so callers can test peek(1)
        // or peek(2) without a bounds check.
        return i < t_.size() ? t_[i] : t_.back();
    }
    // The reference points into t_. It must not be kept across splice_include(), whose insertion
    // can move the tokens.
    const Token& take() {
        const Token& t = t_[pos_];
        // The end token is never passed, so pos_ stays a valid index and the loops that look for a
        // closing bracket meet the end token and fail there.
        if (t.kind != Tok::end) pos_++;
        return t;
    }
    void skip_newlines() {
        while (peek().kind == Tok::newline) pos_++;
    }
    void skip_separators() {
        while (peek().kind == Tok::newline || peek().is(";")) pos_++;
    }
    // A continuation keyword (else, do, ...) may begin the next line.
    bool next_word_is(const char* word) {
        // pos_ moves past the newlines only if the word is found, and then stops on the word,
        // which the caller still has to take. Otherwise it stays on the newline, which can then
        // end the statement.
        size_t i = pos_;
        while (i < t_.size() && t_[i].kind == Tok::newline) i++;
        if (i < t_.size() && t_[i].is_word(word)) {
            pos_ = i;
            return true;
        }
        return false;
    }
    // Unlike next_word_is(), this looks at the current token only, so the word must be on the same
    // line, and it takes the word.
    bool accept_word(const char* word) {
        if (!peek().is_word(word)) return false;
        take();
        return true;
    }
    bool accept(const char* punct) {
        if (!peek().is(punct)) return false;
        take();
        return true;
    }
    // The keyword may stand on a later line than the expression before it, and what it introduces
    // may start on a later line again.
    void expect_word(const char* word) {
        if (!next_word_is(word)) fail(std::string("expected ") + word);
        take();
        skip_newlines();
    }
    void expect(const char* punct) {
        if (!accept(punct)) fail(std::string("expected ") + punct);
    }

    // Describes the current token, so call it before taking the token that is wrong. A missing
    // bracket at a line end reads "end of line, expected )".
    [[noreturn]] void fail(const std::string& expected) {
        const Token& t = peek();
        throw SyntaxError(describe(t) + ", " + expected, source_position(t.line, source_));
    }

    static std::string describe(const Token& t) {
        switch (t.kind) {
            case Tok::end: return "end of text";
            case Tok::newline: return "end of line";
            case Tok::string: return "\"" + t.text + "\"";
            case Tok::name: return "#" + t.text;
            default: return t.text;
        }
    }

    // The arena owns each node as soon as it is built, so a SyntaxError halfway through leaks
    // nothing. The tree is linked by plain pointers, which are good for as long as the arena keeps
    // its nodes.
    template <class T, class... Args>
    T* make(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = node.get();
        arena_.nodes.push_back(std::move(node));
        return raw;
    }

    // The literal holds a bare pointer, so a collectable value is also listed in arena_.constants.
    // Literals with values made by new (GC_IN_HEAP) must be built here and not with make<Literal>.
    Node* constant(int line, Value* v) {
        if (v->is_collectable()) arena_.constants.push_back(v);
        return make<Literal>(line, v);
    }

    Value* identifier(const char* what) {
        const Token& t = peek();
        // Fails before taking the token, so that the message names the offending word.
        if (t.kind != Tok::ident || is_reserved(t)) fail(std::string("expected ") + what);
        take();
        return interned(t);
    }

    // ---- expressions ----

    Node* expr() {
        // Nested source recurses through here and through primary(), so each level of nesting sets
        // up its own guard.
        StackGuard guard;
        const Token& t = peek();
        // Constructs that begin with a word are tried first. Words that are not reserved need a
        // matching next token too; if that is missing, they fall through to or_expr() and are read
        // as variables.
        if (t.kind == Tok::ident) {
            const std::string& w = t.folded;
            if (w == "if") return if_expr();
            if (w == "for") return for_expr();
            if (w == "while") return while_expr();
            if (w == "do") return do_expr();
            if (w == "case") return case_expr();
            if (w == "try") return try_expr();
            if (w == "throw") return jump(NodeKind::throw_);
            if (w == "return") return jump(NodeKind::return_);
            if (w == "exit") return exit_expr();
            if (w == "continue") return make<Jump>(NodeKind::continue_, take().line, nullptr);
            if (w == "fn" || w == "function") return function();
            // mapped counts only right before fn or function. The flag is set on the finished node
            // because function() starts at the fn word and knows nothing of the prefix.
            if (w == "mapped" && (peek(1).is_word("fn") || peek(1).is_word("function"))) {
                take();
                Function* f = function();
                f->mapped = true;
                return f;
            }
            if (w == "struct") return struct_def();
            if (w == "local" || w == "global") return declaration();
            // The prefix is dropped: the result is the same node as for a plain global.
            if (w == "persistent" && peek(1).is_word("global")) {
                take();
                return declaration();
            }
            if (w == "rollout") return rollout();
            if (w == "tool" && peek(1).kind == Tok::ident) return tool();
            if (w == "with" || w == "in" || starts_context(t)) return context_expr();
            // The kind is the interned name of the definition; null means this is an ordinary
            // expression, and the tests go on.
            if (Value* kind = definition_kind(t)) return definition(kind);
            if (w == "when" && peek(1).kind != Tok::punct) return when_expr();
            if (w == "max" && peek(1).kind == Tok::ident) return max_command();
        }
        Node* left = or_expr();
        if (const BinaryOp* a = match(peek(), assignments)) {
            // A call is not a target: in "f x = 3" the left side has already become a call of f
            // with x, and the parse fails here.
            if (!is_assignable(left)) fail("cannot assign to this");
            int line = take().line;
            skip_newlines();
            // The right side is a whole expression, so assignments group from the right: "a = b =
            // 3" stores 3 in b first, then the result in a. It may also be an if or for
            // expression.
            return make<Assign>(line, left, a->op, expr());
        }
        return left;
    }

    // max <words>: a command of the platform's menus, its words as names.
    Node* max_command() {
        // The result is an ordinary call of the variable max. The loop takes reserved words as
        // well, so the command runs on to the first token on its line that is not a word.
        Call* c = make<Call>(peek().line, make<Variable>(peek().line, interned(peek())));
        take();
        while (peek().kind == Tok::ident) c->args.push_back(make<Literal>(peek().line, interned(take())));
        return c;
    }

    // Left-associative `and` / `or` chains.
    // The right operand may be an assignment: "ok and (n = 5)" without
    // the parentheses.
    Node* logical_level(const char* word, Op op, Node* (Parse::*operand)()) {
        // The operand parser is the next tighter level, passed as a member pointer. Each round
        // wraps the tree so far as the left side: "a or b or c" becomes (a or b) or c.
        Node* left = (this->*operand)();
        while (peek().is_word(word)) {
            int line = take().line;
            skip_newlines();
            left = make<Binary>(NodeKind::logical, line, op, left, assignment_operand((this->*operand)()));
        }
        return left;
    }

    // Applies only to a right operand already parsed. The assigned value is a full expression and
    // takes the rest of the chain: in "a and n = b and c", n gets (b and c).
    Node* assignment_operand(Node* target) {
        const BinaryOp* a = match(peek(), assignments);
        // A target that can't be assigned is handed back with the = untaken, so the error comes
        // from whoever finds that token next.
        if (!a || !is_assignable(target)) return target;
        int line = take().line;
        skip_newlines();
        return make<Assign>(line, target, a->op, expr());
    }

    static bool is_assignable(const Node* n) {
        return n->kind == NodeKind::variable || n->kind == NodeKind::property || n->kind == NodeKind::index;
    }

    Node* or_expr() { return logical_level("or", Op::or_, &Parse::and_expr); }
    Node* and_expr() { return logical_level("and", Op::and_, &Parse::not_expr); }

    // Binds looser than the comparisons and repeats by recursion: "not a == b" is not (a == b),
    // and "not not a" is allowed.
    Node* not_expr() {
        if (!peek().is_word("not")) return comparison();
        int line = take().line;
        skip_newlines();
        return make<Unary>(line, Op::not_, not_expr());
    }

    // One routine for the levels that group from the left, with the operator table and the tighter
    // level as parameters. "10 - 4 - 3" is built as (10 - 4) - 3, which is 3; grouping from the
    // right would give 9.
    template <size_t N>
    Node* binary_level(const BinaryOp (&ops)[N], Node* (Parse::*operand)()) {
        Node* left = (this->*operand)();
        while (const BinaryOp* b = match(peek(), ops)) {
            int line = take().line;
            skip_newlines();
            left = make<Binary>(NodeKind::binary, line, b->op, left, (this->*operand)());
        }
        return left;
    }

    Node* comparison() { return binary_level(comparisons, &Parse::addition); }
    Node* addition() { return binary_level(additions, &Parse::multiplication); }
    Node* multiplication() { return binary_level(multiplications, &Parse::as_expr); }

    // Sits between * and ^: "a * b as float" converts b alone, while "x ^ 2 as string" converts
    // the power. Conversions chain from the left. The class has to follow on the same line as the
    // word as.
    Node* as_expr() {
        Node* left = power();
        while (peek().is_word("as")) {
            int line = take().line;
            left = make<Binary>(NodeKind::as, line, Op::none, left, power());
        }
        return left;
    }

    Node* power() {
        Node* left = unary();
        if (!peek().is("^")) return left;
        int line = take().line;
        skip_newlines();
        // Recursion on the right side makes ^ group from the right: 2^3^2 is 2^(3^2), which is
        // 512, not 64. The left side comes from unary(), so -2^2 is (-2)^2, which is 4.
        return make<Binary>(NodeKind::binary, line, Op::pow, left, power());
    }

    Node* unary() {
        if (!peek().is("-")) return call();
        int line = take().line;
        // Must come before the general case. Otherwise primary() would read 2147483648 as an
        // Integer64, and its negation would not be the plain Integer that the literal stands for.
        if (Node* n = most_negative_literal()) return n;
        return make<Unary>(line, Op::neg, unary());
    }

    // -2147483648 and -9223372036854775808 are read whole: their
    // magnitudes alone do not fit.
    Node* most_negative_literal() {
        const Token& t = peek();
        // Expects the minus to be taken already. A null result means that no token was taken and
        // the caller negates the operand in the usual way.
        if (t.kind != Tok::integer) return nullptr;
        // The token's int_value is used as it stands, and no negation node is put around it.
        if (t.needs_minus) return constant(take().line, new (GC_IN_HEAP) Integer64(t.int_value));
        // Of the plain integers only 2147483648 passes. 2147483647 fits an int, and a wide literal
        // stays an Integer64 under an ordinary negation.
        if (t.wide || t.int_value != -static_cast<long long>(INT_MIN)) return nullptr;
        return constant(take().line, Integer::intern(INT_MIN));
    }

    // ::name, the colons written together and before the name.
    bool starts_global_scope() const {
        return peek().is(":") && peek(1).is(":") && !peek(1).space_before && peek(2).kind == Tok::ident &&
               !peek(2).space_before;
    }

    // An argument operand may start here (on the same line).
    bool starts_operand(const Token& t) const {
        switch (t.kind) {
            case Tok::integer:
            case Tok::number:
            case Tok::string:
            case Tok::path:
            case Tok::name: return true;
            // Reserved words end an argument list. That is how "for x in f a do" stops the
            // arguments of f before do.
            case Tok::ident: return !is_reserved(t);
            case Tok::punct:
                // A [ counts only with a space before it, as in "f [1,2,3]". postfix() sees the
                // bracket first and has already taken it if it was an index.
                return t.is("(") || t.is("#(") || t.is("#{") || t.is("&") || (t.is("[") && t.space_before) ||
                       starts_negative_argument(t) || (&t == &peek() && starts_global_scope());
            default: return false;
        }
    }

    // "f -1" passes -1: a minus with space before it and none after.
    bool starts_negative_argument(const Token& t) const {
        // Looks at the token after the current one, so t has to be the current token. "f -1"
        // passes -1, while "f - 1" and "f-1" subtract.
        return t.is("-") && t.space_before && !peek(1).space_before && peek(1).kind != Tok::newline;
    }

    // name:value; a reserved word (to:, in:) only with the colon right after it.
    bool at_keyword_arg() const {
        const Token& t = peek();
        if (t.kind != Tok::ident || !peek(1).is(":")) return false;
        // The stricter rule for reserved words keeps "to :" from being read as an argument name,
        // while "to:5" is one. The position does not move here.
        return !is_reserved(t) || !peek(1).space_before;
    }

    // Arguments are single operands, not calls: "f a b" passes a and b to f, and a nested call
    // needs brackets, as in "f (a b)". Arithmetic stays outside: "f a + 1" is (f a) + 1.
    Node* call() {
        Node* callee = postfix();
        if (is_plain_constant(callee)) return callee;
        // An empty pair of brackets is a call with no arguments. It is tested before the operands,
        // since "(" would otherwise start a block and pass its value as one argument. The call is
        // returned without going back to postfix(), so a property of the result is written
        // (f()).x.
        if (peek().is("(") && peek(1).is(")")) {
            int line = take().line;
            take();
            return make<Call>(line, callee);
        }
        // A name with nothing after it is just its value, not a call.
        if (!starts_operand(peek()) && !at_keyword_arg()) return callee;
        Call* c = make<Call>(peek().line, callee);
        while (true) {
            // Tested before the operands, because the key is itself an identifier and would be
            // read as a positional argument. Both kinds may be mixed; they are kept in separate
            // lists, each in the order written.
            if (at_keyword_arg()) {
                Value* key = interned(take());
                take();
                c->keys.push_back({key, unary_operand()});
            } else if (starts_operand(peek())) {
                c->args.push_back(unary_operand());
            } else {
                break;
            }
        }
        return c;
    }

    // Numbers, strings and names are never called.
    static bool is_plain_constant(const Node* n) {
        // This keeps "3 x" from becoming a call: the literal is returned alone and x is left for
        // the caller, which reports it where a separator is due.
        if (n->kind != NodeKind::literal) return false;
        ValueMetaClass* c = static_cast<const Literal*>(n)->value->tag;
        return c == &Integer_class || c == &Integer64_class || c == &Float_class || c == &String_class || c == &Name_class;
    }

    // Like unary() but built on postfix(), so an argument with a minus can't itself collect
    // arguments: "f -a b" passes -a and b.
    Node* unary_operand() {
        if (!peek().is("-")) return postfix();
        int line = take().line;
        if (Node* n = most_negative_literal()) return n;
        return make<Unary>(line, Op::neg, unary_operand());
    }

    Node* postfix() {
        Node* n = primary();
        // Each round wraps the node so far, so a.b[2].c is the property c of element 2 of a.b.
        while (true) {
            // Any identifier will do after the dot, reserved words too, so x.by is a property.
            if (peek().is(".") && peek(1).kind == Tok::ident) {
                int line = take().line;
                n = make<Property>(line, n, interned(take()));
            } else if (peek().is("[") && (!peek().space_before || holds_one_element())) {
                int line = take().line;
                skip_newlines();
                Node* index = expr();
                skip_newlines();
                expect("]");
                n = make<Index>(line, n, index);
            } else {
                return n;
            }
        }
    }

    // "a [k]": brackets after a space hold an index unless a comma at their
    // own level makes them a point.
    bool holds_one_element() const {
        // Looks ahead without moving. Commas deeper inside don't count: in "a [b[1] + g #(1,2)]"
        // the one comma is at depth 2, so the brackets hold one element. The scan crosses
        // newlines, as an index may.
        int depth = 0;
        for (size_t i = pos_; i < t_.size() && t_[i].kind != Tok::end; i++) {
            const Token& t = t_[i];
            if (t.is("[") || t.is("(") || t.is("#(") || t.is("#{") || t.is("{")) depth++;
            else if (t.is("]") || t.is(")") || t.is("}")) {
                // At the matching bracket, the position test turns down an empty pair, which holds
                // no index.
                if (--depth == 0) return i > pos_ + 1;
            } else if (t.is(",") && depth == 1) {
                return false;
            }
        }
        return false;
    }

    Node* primary() {
        StackGuard guard;
        const Token& t = peek();
        int line = t.line;
        switch (t.kind) {
            case Tok::integer:
                take();
                // This magnitude fits only with a minus before it, and unary() and unary_operand()
                // take that case before coming here. Standing alone, it becomes a Float.
                if (t.needs_minus) return constant(line, Float::intern(t.float_value));
                // 2147483647 is still an Integer; 2147483648, or a literal marked wide, becomes an
                // Integer64. The range has to be tested before the cast to int below.
                if (t.wide || t.int_value > INT_MAX) return constant(line, new (GC_IN_HEAP) Integer64(t.int_value));
                return constant(line, Integer::intern(static_cast<int>(t.int_value)));
            // A time of 10.0 frames gives the Integer 10 and one of 2.5 frames the Float 2.5. A
            // plain 10.0 is not a time and stays a Float.
            case Tok::number:
                take();
                // A time in frames: whole frames stay whole numbers.
                if (t.is_time && t.float_value == static_cast<float>(static_cast<int>(t.float_value)))
                    return constant(line, Integer::intern(static_cast<int>(t.float_value)));
                return constant(line, Float::intern(t.float_value));
            case Tok::string: take(); return constant(line, new (GC_IN_HEAP) String(t.text.c_str(), t.text.size()));
            case Tok::name: take(); return constant(line, Name::intern(t.text.c_str()));
            case Tok::ident:
                // These three may stand as an operand without brackets, as in "x = 1 + if a then 2
                // else 3". Since they are reserved, call() still doesn't take them as arguments.
                if (t.is_word("try")) return try_expr();
                if (t.is_word("if")) return if_expr();
                if (t.is_word("case")) return case_expr();
                return word();
            default: break;
        }
        if (t.kind == Tok::path) return make<PathNode>(take().line, t.text);
        // A bracketed expression is a block, even with one expression in it; there is no separate
        // node for grouping.
        if (accept("(")) return block(line);
        if (accept("#(")) return elements(NodeKind::array, line, ")");
        if (accept("#{")) return bit_array(line);
        // Takes both colons, then the name. The last argument of Variable is set only here.
        if (starts_global_scope()) {
            take();
            take();
            return make<Variable>(line, identifier("a global name after ::"), true);
        }
        if (peek().is("&")) {
            take();
            if (peek().kind != Tok::ident || is_reserved(peek()) || constant_word(peek()))
                fail("a by-reference argument needs a variable after &");
            // A lone variable is kept by name, with no target node. With a dot or bracket after
            // it, the target is parsed whole, so &a.b[2] refers to element 2 of a.b.
            if (!peek(1).is(".") && !peek(1).is("[")) return make<ReferenceNode>(line, interned(take()));
            Node* target = postfix();
            if (target->kind != NodeKind::property && target->kind != NodeKind::index)
                fail("a by-reference argument needs a variable, a property or an element after &");
            return make<ReferenceNode>(line, nullptr, target);
        }
        if (accept("[")) {
            // elements() has no limit of its own, so the count is checked afterwards: [] and [1]
            // fail here, as does a fifth component.
            auto* p = static_cast<Elements*>(elements(NodeKind::point, line, "]"));
            if (p->items.size() < 2 || p->items.size() > 4) fail("a point has 2, 3 or 4 components");
            return p;
        }
        fail("expected an expression");
    }

    // true, on, undefined... as their values; null for other tokens.
    static Value* constant_word(const Token& t) {
        struct Constant {
            const char* word;
            Value* value;
        };
        // The table is not static, so each call reads the value variables as they are at that
        // moment.
        const Constant constants[] = {{"true", true_value},     {"false", false_value},          {"on", true_value},
                                      {"off", false_value},     {"undefined", undefined},        {"ok", ok},
                                      {"unsupplied", unsupplied}};
        for (const Constant& c : constants)
            if (t.is_word(c.word)) return c.value;
        return nullptr;
    }

    Node* word() {
        const Token& t = peek();
        // Comes before the reserved test and before variables, so these words can't be read as
        // variable names here.
        if (Value* v = constant_word(t)) return make<Literal>(take().line, v);
        if (is_reserved(t)) fail("expected an expression");
        return make<Variable>(t.line, interned(take()));
    }

    Node* block(int line) {
        Block* b = make<Block>(line);
        skip_separators();
        while (!accept(")")) {
            // Without this the loop would go on to expr() at the end of the text, and the message
            // would not mention the missing bracket.
            if (peek().kind == Tok::end) fail("expected )");
            b->body.push_back(expr());
            const Token& t = peek();
            // Expressions are split by newlines or semicolons. A word that begins a statement may
            // follow directly, since it is reserved and can't have been an argument of the one
            // before.
            if (!t.is(")") && t.kind != Tok::newline && !t.is(";") && !starts_statement(t))
                fail("expected ) or end of line");
            skip_separators();
        }
        return b;
    }

    // Words that begin a statement, which may follow the one before on
    // its line: "(messageBox \"done\" return 0)".
    static bool starts_statement(const Token& t) {
        for (const char* w : {"if", "for", "while", "do", "case", "try", "throw", "return", "exit", "continue", "fn",
                              "function", "struct", "local", "global"})
            if (t.is_word(w)) return true;
        return false;
    }

    // Used for arrays and points, which differ in kind and closing bracket only. Newlines are free
    // around the elements. An empty list is accepted, but a comma must be followed by another
    // element.
    Node* elements(NodeKind kind, int line, const char* close) {
        auto* e = make<Elements>(kind, line);
        skip_newlines();
        if (accept(close)) return e;
        while (true) {
            e->items.push_back(expr());
            skip_newlines();
            if (accept(close)) return e;
            expect(",");
            skip_newlines();
        }
    }

    // ---- control structures ----

    Node* if_expr() {
        If* n = make<If>(take().line);
        skip_newlines();
        n->condition = expr();
        // The do form ends here and takes no else. In "if a then if b do c else d" the else
        // therefore belongs to the outer if; with then in place of do it would go to the inner
        // one.
        if (next_word_is("do")) {
            take();
            skip_newlines();
            n->then_branch = expr();
            return n;
        }
        expect_word("then");
        n->then_branch = expr();
        if (separated_else()) {
            take();
            skip_newlines();
            n->else_branch = expr();
        }
        return n;
    }

    // else after the then branch, on the next line or after a ;.
    bool separated_else() {
        // pos_ moves only when else is found. Otherwise the newline or ; stays in place and ends
        // the statement as usual. The end token stops the scan.
        size_t i = pos_;
        while (t_[i].kind == Tok::newline || t_[i].is(";")) i++;
        if (!t_[i].is_word("else")) return false;
        pos_ = i;
        return true;
    }

    Node* for_expr() {
        For* n = make<For>(take().line);
        n->variable = identifier("a loop variable");
        bool in = accept_word("in");
        if (!in) expect("=");
        skip_newlines();
        // Parsed with or_expr(), not expr(), so an = in a bound is not read as an assignment.
        Node* first = or_expr();
        // "for i in 1 to 5" is accepted as a range, just like "for i = 1 to 5". Without to, the
        // expression after in is the sequence.
        if (in && !peek().is_word("to")) {
            n->sequence = first;
        } else {
            n->from = first;
            expect_word("to");
            n->to = or_expr();
            if (next_word_is("by")) {
                take();
                skip_newlines();
                n->step = or_expr();
            }
        }
        // where and while, in either order.
        while (true) {
            // Points at the field for the clause found, or is null if neither word follows.
            // next_word_is() leaves the position on the word, so the take() below removes it.
            Node** clause = next_word_is("where") ? &n->where : next_word_is("while") ? &n->while_condition : nullptr;
            // A second where or while ends the loop here and then fails below, as do or collect is
            // expected.
            if (!clause || *clause) break;
            take();
            skip_newlines();
            *clause = or_expr();
        }
        if (next_word_is("collect")) n->collect = true;
        else if (!next_word_is("do")) fail("expected do or collect");
        // Takes do or collect, whichever of the two tests above stopped on.
        take();
        skip_newlines();
        n->body = expr();
        return n;
    }

    Node* while_expr() {
        // The flag tells the two loops apart: true when the condition is written before the body,
        // false when it comes after.
        While* n = make<While>(take().line, true);
        n->condition = expr();
        expect_word("do");
        n->body = expr();
        return n;
    }

    Node* do_expr() {
        While* n = make<While>(take().line, false);
        skip_newlines();
        n->body = expr();
        expect_word("while");
        n->condition = expr();
        return n;
    }

    Node* case_expr() {
        Case* n = make<Case>(take().line);
        // "case of" has no subject, and n->subject keeps its initial value.
        if (!peek().is_word("of")) n->subject = expr();
        expect_word("of");
        expect("(");
        skip_separators();
        while (!accept(")")) {
            if (peek().kind == Tok::end) fail("expected )");
            // default is not a reserved word, so only the colon makes it the fallback clause. If
            // it is given twice, the later one replaces the earlier.
            if (peek().is_word("default") && peek(1).is(":")) {
                take();
                take();
                skip_newlines();
                n->otherwise = expr();
            } else {
                // The label is not a full expression and stops at the colon. A clause's value runs
                // on to the end of its line: in "a: f b: g" the b: is read as a keyword argument
                // of f, so such clauses need a newline or ; between them.
                Node* label = or_expr();
                expect(":");
                skip_newlines();
                n->clauses.push_back({label, expr()});
            }
            skip_separators();
        }
        return n;
    }

    Node* try_expr() {
        Try* n = make<Try>(take().line);
        skip_newlines();
        n->body = expr();
        size_t before = pos_;
        skip_separators();
        // A ; or newline may come before catch. If catch is missing, the position goes back, so
        // that the error describes the token right after the body.
        if (!peek().is_word("catch")) pos_ = before;
        expect_word("catch");
        n->handler = expr();
        return n;
    }

    // Tells a bare return or throw from one with a value. else and catch are here for "if a then
    // return else b" and "try return catch b".
    bool ends_expression(const Token& t) const {
        return t.kind == Tok::newline || t.kind == Tok::end || t.is(")") || t.is(";") || t.is_word("else") ||
               t.is_word("catch");
    }

    Node* jump(NodeKind kind) {
        int line = take().line;
        Node* value = ends_expression(peek()) ? nullptr : expr();
        // throw() arrives as an empty block, because the brackets are parsed as an expression.
        if (kind == NodeKind::throw_ && value && value->kind == NodeKind::block &&
            static_cast<Block*>(value)->body.empty())
            value = nullptr;  // throw() rethrows
        return make<Jump>(kind, line, value);
    }

    Node* exit_expr() {
        int line = take().line;
        if (peek().is("(") && peek(1).is(")")) {  // exit (): a call with no arguments
            take();
            take();
        }
        Node* value = accept_word("with") ? expr() : nullptr;
        return make<Jump>(NodeKind::exit_, line, value);
    }

    Node* declaration() {
        Declare* n = make<Declare>(peek().line, take().folded == "global");
        // Each name has its own optional value: "local a = 1, b" gives a with 1 and b with null. A
        // comma lets the list go on to the next line.
        do {
            skip_newlines();
            Value* name = identifier("a variable name");
            Node* value = nullptr;
            if (accept("=")) {
                skip_newlines();
                value = expr();
            }
            n->vars.push_back({name, value});
        } while (accept(","));
        return n;
    }

    // Returns the node as a Function so that callers can set further flags on it, such as mapped.
    Function* function() {
        Function* f = make<Function>(take().line);
        f->name = identifier("a function name");
        // The parameters may go on over line ends, up to the =.
        while (!(skip_newlines(), peek().is("="))) {
            if (at_keyword_arg()) {
                Value* key = interned(take());
                take();
                // A keyword parameter has no default when = or another key follows. Anything else
                // is its default: "fn f k: b = ..." reads b as the default of k, not as a
                // parameter.
                Node* def = peek().is("=") || at_keyword_arg() ? nullptr : unary_operand();
                f->keyword_params.push_back({key, def});
            } else {
                // Pushed together with the name, so by_reference and params keep the same length
                // and index. Keyword parameters have no entry here.
                f->by_reference.push_back(accept("&"));
                f->params.push_back(identifier("a parameter name or ="));
            }
        }
        take();
        skip_newlines();
        // The body is one expression; several need a block.
        f->body = expr();
        return f;
    }

    Node* struct_def() {
        StructNode* s = make<StructNode>(take().line);
        s->name = identifier("a struct name");
        skip_newlines();
        expect("(");
        skip_newlines();
        while (!accept(")")) {
            if (peek().is_word("fn") || peek().is_word("function")) {
                // Methods and fields go into separate lists, so their order relative to each other
                // is not kept.
                s->methods.push_back(function());
            } else if (peek().is_word("rollout")) {  // a member made from its definition for each instance
                auto* r = static_cast<RolloutNode*>(rollout());
                s->fields.push_back({r->name, r});
            } else {
                Value* name = identifier("a member name");
                Node* init = nullptr;
                if (accept("=")) {
                    skip_newlines();
                    init = expr();
                }
                s->fields.push_back({name, init});
            }
            skip_newlines();
            // Leaves the bracket for the loop test to take. Since the loop also tests right after
            // a comma, a comma before the closing bracket is allowed here, unlike in elements().
            if (peek().is(")")) continue;
            expect(",");
            skip_newlines();
        }
        return s;
    }

    // #{1..3, 5}
    Node* bit_array(int line) {
        auto* b = make<BitArrayNode>(line);
        skip_newlines();
        if (accept("}")) return b;
        while (true) {
            Node* from = or_expr();
            Node* to = nullptr;
            // A single number has a null end: #{1..3, 5} gives the pairs (1, 3) and (5, null).
            if (accept("..")) to = or_expr();
            b->ranges.push_back({from, to});
            skip_newlines();
            if (accept("}")) return b;
            expect(",");
            skip_newlines();
        }
    }

    // ---- contexts ----

    bool starts_context(const Token& t) const {
        // Reads the token after the current one, so t must be the current token. Without the right
        // follower, undo, animate, at and about remain ordinary names.
        const Token& next = peek(1);
        bool switch_value = next.is_word("on") || next.is_word("off") || next.is_word("true") || next.is_word("false");
        if (t.is_word("undo")) return switch_value || next.kind == Tok::string;
        if (t.is_word("animate")) return switch_value;
        if (t.is_word("at")) return next.is_word("time");
        if (t.is_word("about")) return (next.kind == Tok::ident && !is_reserved(next)) || next.kind == Tok::path;
        return false;
    }

    // with a, b ... expr; also one prefix without `with`.
    Node* context_expr() {
        auto* n = make<ContextNode>(peek().line);
        // The word is optional: "undo on" and "in coordsys" reach this point without it.
        accept_word("with");
        do {
            skip_newlines();
            context_setting(n);
        } while (accept(","));
        skip_newlines();
        n->body = expr();
        return n;
    }

    // A setting's value; a bare word after coordsys or about is its name
    // (world, local, pivot).
    void context_setting(ContextNode* n) {
        const Token& t = peek();
        if (t.kind != Tok::ident) fail("expected a context (animate, undo, redraw, at time, in coordsys...)");
        // The word only steers the parsing here: n->settings receives values, not the word they
        // were given for.
        std::string word = take().folded;
        if (word == "at") {
            expect_word("time");
        } else if (word == "in" && peek().is_word("coordsys")) {
            take();
            word = "coordsys";
        } else if (word == "in") {
            n->settings.push_back(unary_operand());
            return;
        }
        // A dot or bracket after the word makes it an expression, as in "coordsys obj.transform",
        // which is parsed as an operand below.
        if ((word == "coordsys" || word == "about") && peek().kind == Tok::ident && !peek(1).is(".") &&
            !peek(1).is("[")) {
            n->settings.push_back(constant(peek().line, interned(take())));
            return;
        }
        // With a label, undo adds two entries, first the string and then the switch value.
        if (word == "undo" && peek().kind == Tok::string) n->settings.push_back(unary_operand());
        n->settings.push_back(unary_operand());
    }

    // when [attribute] objects changes|deleted [key:value ...] [param] do body
    Node* when_expr() {
        auto* n = make<WhenNode>(take().line);
        // In "when x changes" the first word is already the object, which the next token shows. In
        // "when transform x changes" it is the attribute.
        if (peek().kind == Tok::ident && !is_reserved(peek()) && !peek(1).is_word("changes") &&
            !peek(1).is_word("deleted"))
            n->attribute = interned(take());
        n->objects = unary_operand();
        if (!accept_word("changes") && !accept_word("deleted")) fail("expected changes or deleted");
        while (at_keyword_arg()) {
            Value* key = interned(take());
            take();
            n->keys.push_back({key, unary_operand()});
        }
        if (peek().kind == Tok::ident && !peek().is_word("do")) take();  // the handler's parameter
        expect_word("do");
        n->body = expr();
        return n;
    }

    // ---- definitions whose bodies do not run here ----

    Value* definition_kind(const Token& t) const {
        // Needs a name after the word, so "utility = 3" is still an assignment. The result is
        // interned, which lets definition() compare kinds by pointer.
        if (peek(1).kind != Tok::ident) return nullptr;
        static const char* const kinds[][2] = {
            {"macroscript", "macroScript"}, {"utility", "utility"}, {"rcmenu", "rcmenu"},
            {"plugin", "plugin"},           {"attributes", "attributes"}};
        for (const auto& kind : kinds)
            if (t.is_word(kind[0])) return Name::intern(kind[1]);
        return nullptr;
    }

    // kind [superclass] name [caption] [key:value ...] ( body ): the header
    // is parsed, the body only matched up to its closing parenthesis.
    Node* definition(Value* kind) {
        int line = take().line;
        // The superclass is checked for and then dropped.
        if (kind == Name::intern("plugin")) identifier("a plugin superclass");
        Value* name = identifier("a definition name");
        auto* d = make<DefinitionNode>(line, kind, name);
        // A macroScript goes to the macro list and an attribute definition is
        // a value for custom attributes; the others name globals.
        d->global = kind != Name::intern("macroScript") && kind != Name::intern("attributes");
        while (true) {
            // Header arguments are parsed only to step over them; their nodes are not linked to
            // the definition. The ( is left out of the operands below because it opens the body.
            if (keyword_arg_follows()) {
                take();
                take();
                unary_operand();
            } else if (starts_operand(peek()) && !peek().is("(")) {
                postfix();
            } else {
                break;
            }
        }
        skip_newlines();
        if (!peek().is("(")) fail("expected ( to begin the body");
        int depth = 0;
        // The first token is known to be (, so the depth is 1 after the first round and the loop
        // ends at its match. It counts tokens, so a bracket inside a string makes no difference.
        // Mistakes within the body are not noticed here.
        do {
            const Token& t = take();
            if (t.kind == Tok::end) fail("expected ) to end the body");
            if (t.is("(") || t.is("#(")) depth++;
            else if (t.is(")")) depth--;
        } while (depth > 0);
        return d;
    }

    // A keyword argument here or at the start of one of the next lines:
    // rollout items and definition headers go on over line ends.
    bool keyword_arg_follows() {
        size_t i = pos_;
        while (t_[i].kind == Tok::newline) i++;
        // at_keyword_arg() looks only at the current position, so the position is moved there for
        // the test, and i keeps the old one. It is put back when nothing is found; on success it
        // stays on the key.
        std::swap(i, pos_);
        bool found = at_keyword_arg();
        if (!found) pos_ = i;
        return found;
    }

    // ---- rollouts ----

    Node* rollout() {
        RolloutNode* r = make<RolloutNode>(take().line);
        r->name = identifier("a rollout name");
        // The title is read by postfix() and not call(), as a call would take the opening bracket
        // of the body for an argument. The parameter values below are single operands for the same
        // reason.
        r->title = postfix();
        while (keyword_arg_follows()) {
            Value* key = interned(take());
            take();
            r->parameters.push_back({key, unary_operand()});
        }
        clause_list([&] { rollout_clause(r); });
        return r;
    }

    Node* tool() {
        auto* n = make<ToolNode>(take().line);
        n->name = identifier("a tool name");
        while (keyword_arg_follows()) {
            Value* key = interned(take());
            take();
            n->parameters.push_back({key, unary_operand()});
        }
        // A tool takes only locals, functions and handlers. Its handlers name just an event,
        // whereas those of a rollout name a control as well.
        clause_list([&] {
            const Token& t = peek();
            if (t.is_word("local")) {
                auto* d = static_cast<Declare*>(declaration());
                for (const NamedNode& v : d->vars) n->locals.push_back(v);
            } else if (t.is_word("fn") || t.is_word("function")) {
                n->functions.push_back(function());
            } else if (t.is_word("on") && peek(1).kind == Tok::ident) {
                Function* fn = make<Function>(take().line);
                Value* event = identifier("an event name");
                fn->name = event;
                fn->lenient_arguments = true;
                while (!next_word_is("do")) fn->params.push_back(identifier("a parameter name or do"));
                take();
                skip_newlines();
                fn->body = expr();
                n->handlers.push_back({event, fn});
            } else {
                fail("expected a local, function or handler of the tool");
            }
        });
        return n;
    }

    // ( clause <newline or ;> clause ... )
    template <class F>
    void clause_list(F&& clause) {
        skip_newlines();
        expect("(");
        skip_separators();
        while (!accept(")")) {
            if (peek().kind == Tok::end) fail("expected )");
            clause();
            // Read again after the clause, since an include may have moved the tokens. Any
            // identifier may begin the next clause, so "button a button b" on one line is two
            // items.
            const Token& t = peek();
            // The next clause may follow on the same line.
            if (!t.is(")") && t.kind != Tok::newline && !t.is(";") && t.kind != Tok::ident)
                fail("expected ) or end of line");
            skip_separators();
        }
    }

    // group "caption" ( items and handlers ): they belong to the rollout as
    // if written outside; the caption is parsed but draws nothing.
    void group(RolloutNode* r) {
        take();
        postfix();
        clause_list([&] {
            const Token& t = peek();
            // Handlers and items go straight into the rollout's own lists, so nothing of the group
            // itself is kept.
            if (t.is_word("on") && peek(1).kind == Tok::ident) return r->handlers.push_back(handler());
            // group, on and persistent are not reserved and would otherwise be read as the type of
            // a control, so they are turned away by name.
            if (t.kind != Tok::ident || is_reserved(t) || t.is_word("group") || t.is_word("on") ||
                t.is_word("persistent"))
                fail("expected a rollout item or handler");
            r->items.push_back(item());
        });
    }

    // include "file" among a rollout's clauses: the file's text takes its
    // place, as if written there. A relative name is looked for beside
    // this text's file first.
    void splice_include() {
        int line = take().line;
        // A file that includes itself would add tokens without end. The count covers all includes
        // of one top-level statement, nested ones as well, and the 257th fails.
        if (++includes_ > max_includes) fail("too many includes (does a file include itself?)");
        if (peek().kind != Tok::string) fail("expected the name of a file to include");
        std::string name = take().text;
        // With the source "dir/a.ms" and the name "b.ms" this gives "dir/b.ms". If the source has
        // no separator, find_last_of returns npos, adding 1 wraps to 0, and the name stays as
        // given.
        std::string beside = source_.substr(0, source_.find_last_of("\\/:") + 1) + name;
        std::ifstream in(beside, std::ios::binary);
        if (!in) in.open(name, std::ios::binary);
        if (!in) throw SyntaxError("include \"" + name + "\", cannot open the file", source_position(line, source_));
        std::stringstream text;
        text << in.rdbuf();
        std::vector<Token> included = tokenize(text.str(), name);
        // An end token in the middle would stop the parser before the rest of the rollout.
        included.pop_back();  // its end
        // The position is already behind the include and its name, so the inserted tokens are the
        // next ones read. References to tokens taken before this are no longer valid.
        t_.insert(t_.begin() + static_cast<std::ptrdiff_t>(pos_), included.begin(), included.end());
    }

    void rollout_clause(RolloutNode* r) {
        // A loop, because the inserted text may itself begin with an include. It also runs before
        // t is bound below, as the insertion would leave that reference dangling.
        while (peek().is_word("include") && peek(1).kind == Tok::string) {
            splice_include();
            skip_separators();
            // The include may have been the last clause; the bracket is left for clause_list().
            if (peek().is(")")) return;
        }
        const Token& t = peek();
        if (t.is_word("local")) {
            auto* d = static_cast<Declare*>(declaration());
            for (const NamedNode& v : d->vars) r->add_local(v);
        } else if (t.is_word("fn") || t.is_word("function")) {
            r->functions.push_back(function());
        } else if (t.is_word("mapped") && (peek(1).is_word("fn") || peek(1).is_word("function"))) {
            take();
            r->functions.push_back(function());
            r->functions.back()->mapped = true;
        } else if (t.is_word("global") || t.is_word("struct")) {
            r->declarations.push_back(t.is_word("global") ? declaration() : struct_def());
        } else if (t.is_word("persistent") && peek(1).is_word("global")) {
            take();
            r->declarations.push_back(declaration());
        } else if (t.is_word("rollout") && peek(1).kind == Tok::ident) {  // a rollout of its own, a local
            auto* inner = static_cast<RolloutNode*>(rollout());
            r->add_local({inner->name, inner});
        } else if (t.is_word("tool") && peek(1).kind == Tok::ident) {  // a mouse tool, a local
            auto* inner = static_cast<ToolNode*>(tool());
            r->add_local({inner->name, inner});
        } else if (Value* kind = definition_kind(t)) {  // rcmenu, utility...: a local
            auto* d = static_cast<DefinitionNode*>(definition(kind));
            // Inside a rollout the definition is a local, whatever definition() chose from its
            // kind.
            d->global = false;
            r->add_local({d->name, d});
        } else if (t.is_word("group") && peek(1).kind != Tok::ident) {
            group(r);
        } else if (t.is_word("on") && peek(1).kind == Tok::ident) {
            r->handlers.push_back(handler());
        } else if (t.kind == Tok::ident && !is_reserved(t)) {
            r->items.push_back(item());
        } else {
            fail("expected a rollout item, local, function or handler");
        }
    }

    // on item event [args] do expr
    RolloutNode::Handler handler() {
        Function* fn = make<Function>(take().line);
        RolloutNode::Handler h{nullptr, nullptr, fn};
        h.item = handler_item();
        h.event = identifier("an event name");
        // The function is named after both parts: item b and event pressed give "b.pressed".
        fn->name = Name::intern((std::string(h.item->to_string()) + "." + h.event->to_string()).c_str());
        fn->lenient_arguments = true;
        while (!next_word_is("do")) fn->params.push_back(identifier("a parameter name or do"));
        take();
        skip_newlines();
        fn->body = expr();
        return h;
    }

    // The control a handler names: 'a.005' may be written a.005 here.
    Value* handler_item() {
        if (peek().kind != Tok::ident || is_reserved(peek())) return identifier("a control name");
        std::string name = take().text;
        // Joins parts only while no space stands around the dot and another word follows, which
        // leaves the event name: "on a.005 changed" gives the item "a.005" and the event changed.
        // The text of the number is used, so its zeros stay.
        while (peek().is(".") && !peek().space_before && !peek(1).space_before &&
               (peek(1).kind == Tok::integer || peek(1).kind == Tok::ident) && peek(2).kind == Tok::ident) {
            take();
            name += "." + take().text;
        }
        return Name::intern(name.c_str());
    }

    // keyword name [caption] [key:value ...]
    RolloutNode::Item item() {
        int line = peek().line;
        Value* keyword = interned(take());
        RolloutNode::Item it{keyword, identifier("a control name"), nullptr, {}, line};
        // The caption is one operand, so the word after it can begin another clause. A key is an
        // identifier too and must be ruled out first.
        if (starts_operand(peek()) && !at_keyword_arg()) it.caption = postfix();
        while (keyword_arg_follows()) {
            Value* key = interned(take());
            take();
            it.parameters.push_back({key, unary_operand()});
        }
        return it;
    }

    static constexpr int max_includes = 256;

    std::vector<Token>& t_;
    int includes_ = 0;
    size_t& pos_;
    NodeArena& arena_;
    const std::string& source_;
};

}  // namespace

// tokenize() is given the member, because the parameter has been moved from. This needs source_ to
// be declared before tokens_ in the class, as members are initialized in that order.
ScriptParser::ScriptParser(const std::string& text, std::string source)
    : source_(std::move(source)), tokens_(tokenize(text, source_)) {}

// Not a pure test: it moves past newlines and semicolons, so that afterwards the position is on a
// statement or on the end token, which stops the loop.
bool ScriptParser::at_end() {
    while (tokens_[pos_].kind == Tok::newline || tokens_[pos_].is(";")) pos_++;
    return tokens_[pos_].kind == Tok::end;
}

// The returned tree lives in the given arena. Check at_end() before calling, since with no
// statement left this throws a SyntaxError.
Node* ScriptParser::next(NodeArena& arena) {
    // Called for its side effect of skipping the separators that the statement before left behind.
    at_end();
    return Parse(tokens_, pos_, arena, source_).statement();
}
