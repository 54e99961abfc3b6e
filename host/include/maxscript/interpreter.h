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

// "line 12 of test.ms": where the calling thread's script is, for reports.
MXS_API std::string script_position();

// Where the error being unwound was raised, in the same form, or empty;
// taken by whoever reports the error, so a caught error's place is not
// given for the next one.
MXS_API std::string take_error_position();
