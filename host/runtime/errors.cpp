// Script errors and their listener lines.

#include "maxscript/errors.h"
#include "maxscript/streams.h"
#include "maxscript/values.h"

#include <utility>

// Builds the messages of script errors. Each exception class composes its full text in its
// constructor and hands it to MAXScriptException, whose sprin1 later prints the stored string.
// Offending values are rendered through printed_form, which prints them into a string stream and
// turns null into "undefined". The rendering happens when the error is made, so later changes to a
// value do not alter the message.
std::string printed_form(Value* v) {
    if (!v) return "undefined";
    StringStream s;
    v->sprin1(&s);
    return s.contents();
}

MAXScriptException::MAXScriptException(std::string message) : message_(std::move(message)) {}
MAXScriptException::~MAXScriptException() = default;

void MAXScriptException::sprin1(CharStream* s) const { s->puts(message_.c_str()); }

// ArgCountError("BitMap", 2, 1) reads "-- Argument count error: BitMap wanted 2, got 1".
ArgCountError::ArgCountError(const char* function, int wanted, int got)
    : MAXScriptException("-- Argument count error: " + std::string(function) + " wanted " +
                         std::to_string(wanted) + ", got " + std::to_string(got)) {}

// A null expected class drops the "requires" part and leaves only what was got.
TypeError::TypeError(const char* what, Value* value, ValueMetaClass* expected)
    : MAXScriptException("-- Type error: " + std::string(what) +
                         (expected ? " requires " + std::string(expected->name) : std::string()) +
                         ", got: " + printed_form(value)) {}

ConversionError::ConversionError(Value* value, const char* type)
    : MAXScriptException("-- Unable to convert: " + printed_form(value) + " to type: " + type) {}

RuntimeError::RuntimeError(const std::string& message) : MAXScriptException("-- Runtime error: " + message) {}

// The value follows the message directly, so the message must bring its own separator, as in "must
// be 1 to 65535, got: ".
RuntimeError::RuntimeError(const std::string& message, Value* value)
    : MAXScriptException("-- Runtime error: " + message + printed_form(value)) {}

// A Name is shown by its bare text and anything else in printed form; the null test lets a missing
// property print as "undefined".
UnknownPropertyError::UnknownPropertyError(Value* property, Value* owner)
    : MAXScriptException("-- Unknown property: \"" +
                         std::string(property && property->tag == &Name_class
                                         ? property->to_string()
                                         : printed_form(property).c_str()) +
                         "\" in " + printed_form(owner)) {}

AccessorError::AccessorError(Value* owner, Value* property)
    : MAXScriptException(std::string("-- Runtime error: Cannot set property \"") + property->to_string() +
                         "\" of " + printed_form(owner) + ": read-only") {}

SyntaxError::SyntaxError(const std::string& what, const std::string& where)
    : MAXScriptException("-- Syntax error: at " + what + ", " + where) {}

NoMethodError::NoMethodError(const char* operation, Value* value)
    : MAXScriptException("-- No \"\"" + std::string(operation) + "\"\" function for " + printed_form(value)) {}

// A thrown string supplies its own text as the message; other values are printed. The value itself
// is kept beside the text.
UserThrow::UserThrow(Value* thrown)
    : MAXScriptException("-- Runtime error: " + (thrown && thrown->tag == &String_class
                                                      ? std::string(thrown->to_string())
                                                      : printed_form(thrown))),
      thrown(thrown) {}
