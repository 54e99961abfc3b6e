// The interpreter's per-thread state: the root stack that holds every
// value the evaluator is working with, and the current source position.
#pragma once

#include "maxscript/value.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <string>

// A stack of values that the collector treats as roots. Its slots never
// move, so argument lists can point into it.
class RootStack {
public:
    RootStack();
    size_t top() const { return top_; }
    Value* push(Value* v);
    void truncate(size_t top) { top_ = top; }
    Value** slot(size_t index) { return &slots_[index]; }
    void trace() const;

private:
    std::unique_ptr<Value*[]> slots_;
    size_t top_ = 0;
};

struct InterpThread {
    RootStack roots;
    const std::string* source = nullptr;  // the text being run, for messages
    int line = 0;
    // Collection may run at loop back-edges only while every frame on the
    // stack belongs to the interpreter, under a runner that allows it:
    // C++ code between (a primitive calling back) keeps unrooted values.
    bool automatic_collection = false;
    int native_calls = 0;
    // Where the error being unwound was raised; empty when none is.
    std::string error_position;
    // The string that `s += text` made last and that nothing but its
    // variable has seen since: the next += appends to it in place, so
    // building a string piece by piece is linear. Kept alive here, so its
    // address cannot come back as another string.
    Value* builder = nullptr;
};

InterpThread& interp_thread();

// "line 12 of test.ms" for the current position.
std::string current_position();

// Restores the root stack on scope exit (also when an error unwinds).
class RootMark {
public:
    explicit RootMark(InterpThread& t) : roots_(t.roots), saved_(t.roots.top()) {}
    ~RootMark() { roots_.truncate(saved_); }
    RootMark(const RootMark&) = delete;
    RootMark& operator=(const RootMark&) = delete;

private:
    RootStack& roots_;
    size_t saved_;
};

// Switches the source position for a function body or a code unit.
// An error leaving the body records where it was raised first.
class SourceSwitch {
public:
    SourceSwitch(InterpThread& t, const std::string* source)
        : t_(t), source_(t.source), line_(t.line), exceptions_(std::uncaught_exceptions()) {
        t.source = source;
    }
    ~SourceSwitch() {
        if (std::uncaught_exceptions() > exceptions_ && t_.error_position.empty())
            t_.error_position = current_position();
        t_.source = source_;
        t_.line = line_;
    }
    SourceSwitch(const SourceSwitch&) = delete;
    SourceSwitch& operator=(const SourceSwitch&) = delete;

private:
    InterpThread& t_;
    const std::string* source_;
    int line_;
    int exceptions_;
};
