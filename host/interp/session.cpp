// The interpreter's public face: Parser::compile, and running whole
// scripts for the runner (file, -e, listener).

#include "maxscript/interpreter.h"

#include "interp_thread.h"
#include "parser.h"
#include "script_values.h"

#include "maxscript/errors.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"
#include "script_runs.h"

#include <exception>

// Compiles script text and evaluates it for the host. Parser::compile gathers all statements of a
// stream into one CodeUnit and leaves running it to the caller, while run_script parses and
// evaluates by turns and stops at the first failure. Errors in that loop become printed text and a
// false result; the position printed with a runtime error travels through the InterpThread, where
// report reads and then clears it. script_is_incomplete parses without evaluating.
ValueMetaClass Parser_class("Parser");

Parser::Parser(CharStream*) : Value(&Parser_class) {}

Value* Parser::compile(CharStream* stream) {
    // The tag test is what makes the static_cast below valid. A null stream is named as undefined
    // in the error.
    if (!stream || stream->tag != &StringStream_class) throw TypeError("compile", stream ? stream : undefined, &StringStream_class);
    std::string text = static_cast<StringStream*>(stream)->read_rest();
    ScopedAllocFrame frame;  // the unit, while the parser makes literals
    auto* unit = static_cast<CodeUnit*>(root_in_frame(new (GC_IN_HEAP) CodeUnit(source_name)));
    // Syntax errors are not caught here; they go to the caller, who then gets no partly filled
    // unit.
    ScriptParser parser(text, source_name);
    while (!parser.at_end()) unit->statements.push_back(parser.next(unit->arena));
    return unit;
}

namespace {

// Collection at loop back-edges, for the runner's own scripts.
class AutomaticCollection {
public:
    // The former setting is saved rather than taken to be false, so a run started inside another
    // one leaves collection on when it ends.
    explicit AutomaticCollection(InterpThread& t) : t_(t), saved_(t.automatic_collection) {
        t.automatic_collection = true;
    }
    ~AutomaticCollection() { t_.automatic_collection = saved_; }
    AutomaticCollection(const AutomaticCollection&) = delete;
    AutomaticCollection& operator=(const AutomaticCollection&) = delete;

private:
    InterpThread& t_;
    bool saved_;
};

// The position is cleared even when it is not printed, so it cannot turn up under a later error.
// The lock keeps both lines together in the output.
void report(const std::string& message, bool with_position) {
    InterpThread& t = interp_thread();
    CharStream* out = thread_locals()->current_stdout;
    CharStream::Lock hold(out);
    out->puts(message.c_str());
    out->putch('\n');
    if (with_position && !t.error_position.empty()) out->printf("-- Error occurred in %s\n", t.error_position.c_str());
    t.error_position.clear();
    out->flush();
}

void echo_value(Value* v) {
    CharStream* out = thread_locals()->current_stdout;
    CharStream::Lock hold(out);
    v->sprin1(out);
    out->putch('\n');
    out->flush();
}

// One top-level expression: compiled alone, so the ones before a syntax
// error have run, and collected after.
bool run_statement(ScriptParser& parser, bool echo) {
    auto* unit = new (GC_IN_HEAP) CodeUnit(parser.source());
    ScopedAllocFrame frame;
    root_in_frame(unit);
    try {
        unit->statements.push_back(parser.next(unit->arena));
    } catch (const MAXScriptException& e) {  // a syntax error, or text nested too deeply
        report(e.message(), false);
        return false;
    }
    // An error that records no position must not be reported with one left over from earlier code.
    interp_thread().error_position.clear();
    try {
        Value* v = unit->eval();
        if (echo) echo_value(v);
    } catch (const MAXScriptException& e) {
        report(e.message(), true);
        return false;
    } catch (const std::exception& e) {
        report(std::string("-- Runtime error: ") + e.what(), true);
        return false;
    }
    return true;
}

}  // namespace

bool run_script(const std::string& text, const std::string& source_name, bool echo) {
    init_thread_locals();
    InterpThread& t = interp_thread();
    AutomaticCollection collection(t);
    try {
        ScriptParser parser(text, source_name);
        while (!parser.at_end()) {
            if (!run_statement(parser, echo)) return false;
            // The allocation frame of run_statement has ended by now, so it no longer keeps the
            // finished unit alive.
            gc_safe_point();
        }
    } catch (const MAXScriptException& e) {  // from the lexer
        report(e.message(), false);
        return false;
    }
    return true;
}

bool script_is_incomplete(const std::string& text) {
    try {
        ScriptParser parser(text, "listener");
        NodeArena arena;
        while (!parser.at_end()) parser.next(arena);
    } catch (const SyntaxError& e) {
        // The answer depends on the wording of the parser's message: changing that phrase there
        // would make unfinished input count as a plain error.
        return e.message().find("at end of text") != std::string::npos;
    } catch (const MAXScriptException&) {
        return false;  // running it reports the error
    }
    return false;
}
