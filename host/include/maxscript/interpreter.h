// The stand-in MAXScript runtime: compiling and running script text.
//
//   Parser* parser = new (GC_IN_HEAP) Parser();
//   StringStream* source = new (GC_IN_HEAP) StringStream("fn f x = x * 2");
//   Value* code = parser->compile(source);   // SyntaxError on bad text
//   Value* f = code->eval();                 // runs it: the last value
//   Value* result = f->apply(args, 1);
//
// Hold the parser, stream, code and results in a root frame while script
// code runs: scripts may collect garbage (gc()).
#pragma once

#include "streams.h"
#include "value.h"

#include <string>

class MXS_API Parser : public Value {
public:
    // Syntax errors are thrown; errout is accepted for the host's interface.
    explicit Parser(CharStream* errout = nullptr);

    // Reads the stream's text from its read position on and compiles all
    // of it into one value whose eval() runs it at file level.
    Value* compile(CharStream* stream);

    std::string source_name = "<string>";  // named in syntax errors
};

extern MXS_API ValueMetaClass Parser_class;

// Runs a script: its top-level expressions one at a time, collecting
// garbage between them. Errors are printed to the listener, as are the
// values when echo is set (the listener's way). False if an error escaped.
MXS_API bool run_script(const std::string& text, const std::string& source_name, bool echo);

// True when the text ends inside an unfinished expression (the listener
// then waits for more lines).
MXS_API bool script_is_incomplete(const std::string& text);

// "line 12 of test.ms": where the calling thread's script is, for reports.
MXS_API std::string script_position();

// Assertions the assert_* functions have made in this process.
struct AssertionCounts {
    int passed;
    int failed;
};
MXS_API AssertionCounts assertion_counts();

// Errors of handlers run from window messages (rollouts.h), written to the
// listener and not taken back with uitest.takeHandlerErrors(); the runner
// fails when any are left.
MXS_API int untaken_handler_errors();
