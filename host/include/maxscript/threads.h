// The stand-in MAXScript runtime: per-thread state, root frames, collection.
//
// The collector may run at any allocation, as the platform's does: a value
// that C++ code holds across another allocation must be held by a root (a
// global, a value in a registered root frame, a protected value, or a root
// tracer). Only a block whose constructor has not begun is safe by itself.
// Normally collection runs at safe points (an explicit gc(), the runner
// between top-level statements and at loop back-edges); with the
// environment variable MXS_GC_STRESS=1 it runs at every allocation
// (MXS_GC_STRESS=N: every Nth), so an unrooted value is freed, and poisoned,
// at the first chance.
//
// Two scopes hold values, one for each need:
//   ScopedAllocFrame  values made or held in a C++ scope, each put in the
//                     frame with root_in_frame as it comes, live until the
//                     scope ends. It makes the thread's state first, so a
//                     window procedure may open one.
//   ProtectedValue    one value held past the scope that made it, for a
//                     window or another thread's record; main thread only,
//                     but it may be moved anywhere while it travels.
//
// "Frame" has two meanings in this tree. Here (AllocFrame, push_alloc_frame,
// ScopedAllocFrame, root_in_frame: the platform's names) a frame is a root
// frame of the collector, one per scope that holds values. The module's
// folder frame/ is something else: what every part of the module stands on
// (its start, its state, the control skeleton).
#pragma once

#include "value.h"

#include <utility>
#include <vector>

class CharStream;

// State of one thread, reached through the TLS slot thread_locals_index.
struct MXS_API ThreadLocals {
    CharStream* current_stdout = nullptr;  // where print and format write
    struct AllocFrame* frames = nullptr;   // innermost root frame
    Value* current_struct = nullptr;       // struct instance of the running method
    Value* current_result = nullptr;       // the value a call hands back
    Value* current_exception = nullptr;    // what getCurrentException() answers
    int call_depth = 0;
};

extern MXS_API DWORD thread_locals_index;

// Creates this thread's state once; later calls do nothing.
MXS_API void init_thread_locals();
MXS_API ThreadLocals* thread_locals();

// A root frame: values placed in it survive collection until it is popped.
struct MXS_API AllocFrame {
    AllocFrame* prev = nullptr;
    std::vector<Value*> values;
};
MXS_API void push_alloc_frame();
MXS_API void pop_alloc_frame();
MXS_API Value* root_in_frame(Value* v);  // keeps v in the innermost frame

// Makes the thread's state if it has none and pushes a root frame for a
// scope; pops it at the end.
class ScopedAllocFrame {
public:
    ScopedAllocFrame() {
        init_thread_locals();
        push_alloc_frame();
    }
    ~ScopedAllocFrame() { pop_alloc_frame(); }
    ScopedAllocFrame(const ScopedAllocFrame&) = delete;
    ScopedAllocFrame& operator=(const ScopedAllocFrame&) = delete;
};

// The main thread: the first that used the runtime. Streams, protections
// and the collector belong to it; a use from another thread ends the
// process with a message naming what was used.
MXS_API void require_main_thread(const char* what);

// Values kept alive for another thread's sake: counted, so nested
// protections nest. Main thread only.
MXS_API void protect_value(Value* v);
MXS_API void unprotect_value(Value* v);

// Protects one value for as long as it lives, counted with every other
// protection of the value. Made and ended on the main thread; a move only
// passes the value on, so an empty holder may end on any thread.
class ProtectedValue {
public:
    ProtectedValue() = default;
    explicit ProtectedValue(Value* v) : value_(v) { protect_value(v); }
    ~ProtectedValue() { reset(); }
    ProtectedValue(ProtectedValue&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    ProtectedValue& operator=(ProtectedValue&& other) noexcept {
        if (this != &other) {
            reset();
            value_ = std::exchange(other.value_, nullptr);
        }
        return *this;
    }
    ProtectedValue(const ProtectedValue&) = delete;
    ProtectedValue& operator=(const ProtectedValue&) = delete;

    Value* get() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }
    // Ends the protection now.
    void reset() {
        if (value_) unprotect_value(std::exchange(value_, nullptr));
    }

private:
    Value* value_ = nullptr;
};

// Host components with roots of their own register a tracer that calls
// gc_mark on each of them.
typedef void (*RootTracer)();
MXS_API void register_root_tracer(RootTracer tracer);

// Collection.
MXS_API void collect_garbage();
MXS_API void gc_safe_point();  // collects when enough was allocated since the last run
