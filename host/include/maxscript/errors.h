// The stand-in MAXScript runtime: script errors, thrown as C++ exceptions.
// Every error renders itself as the listener shows it, e.g.
//   -- Argument count error: dialogs.setAlpha wanted 2, got 1
#pragma once

#include "value.h"

#include <string>

class MXS_API MAXScriptException {
public:
    explicit MAXScriptException(std::string message);
    virtual ~MAXScriptException();

    // The whole listener line, "-- " included, without a newline.
    const std::string& message() const { return message_; }
    void sprin1(CharStream* s) const;

protected:
    std::string message_;
};

class MXS_API ArgCountError : public MAXScriptException {
public:
    ArgCountError(const char* function, int wanted, int got);
};

class MXS_API TypeError : public MAXScriptException {
public:
    TypeError(const char* what, Value* value, ValueMetaClass* expected = nullptr);
};

class MXS_API ConversionError : public MAXScriptException {
public:
    ConversionError(Value* value, const char* type);
};

class MXS_API RuntimeError : public MAXScriptException {
public:
    explicit RuntimeError(const std::string& message);
    RuntimeError(const std::string& message, Value* value);
};

class MXS_API UnknownPropertyError : public MAXScriptException {
public:
    UnknownPropertyError(Value* property, Value* owner);
};

class MXS_API AccessorError : public MAXScriptException {
public:
    AccessorError(Value* owner, Value* property);  // read-only property set
};

class MXS_API SyntaxError : public MAXScriptException {
public:
    SyntaxError(const std::string& what, const std::string& where);
};

// An operation the value does not have, e.g. -- No ""+"" function for undefined
class MXS_API NoMethodError : public MAXScriptException {
public:
    NoMethodError(const char* operation, Value* value);
};

// A value thrown by the script's `throw`.
class MXS_API UserThrow : public MAXScriptException {
public:
    explicit UserThrow(Value* thrown);
    Value* thrown;
};

// The printed form of a value, as `print` shows it.
MXS_API std::string printed_form(Value* v);
