// Per-thread interpreter state, the root stack's tracing and the stack guard.

#include "interp_thread.h"
#include "stack_guard.h"

#include "maxscript/errors.h"
#include "maxscript/interpreter.h"
#include "maxscript/threads.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Deep enough for any sane script, small enough to stay a few MB.
constexpr size_t root_stack_slots = 1u << 20;
// What a call must leave on the stack for the code beneath it (primitives,
// error unwinding, the message pump).
constexpr size_t stack_margin = 256u << 10;

struct AllThreads {
    std::mutex lock;
    std::vector<InterpThread*> threads;
};

AllThreads& all_threads() {
    static AllThreads* a = new AllThreads;  // lives as long as the process
    return *a;
}

void trace_all_threads() {
    AllThreads& a = all_threads();
    std::lock_guard<std::mutex> guard(a.lock);
    for (InterpThread* t : a.threads) {
        t->roots.trace();
        gc_mark(t->builder);
    }
}

// The lowest usable address of the calling thread's stack.
char* stack_floor() {
    thread_local char* floor = nullptr;
    if (!floor) {
        char here = 0;
        MEMORY_BASIC_INFORMATION info{};
        VirtualQuery(&here, &info, sizeof info);
        floor = static_cast<char*>(info.AllocationBase);
    }
    return floor;
}

}  // namespace

RootStack::RootStack() : slots_(new Value*[root_stack_slots]) {}

Value* RootStack::push(Value* v) {
    if (top_ == root_stack_slots) throw RuntimeError("stack overflow");
    slots_[top_++] = v;
    return v;
}

void RootStack::trace() const {
    for (size_t i = 0; i < top_; i++) gc_mark(slots_[i]);
}

InterpThread& interp_thread() {
    thread_local InterpThread* state = nullptr;
    if (!state) {
        static bool tracer_registered = [] {
            register_root_tracer(trace_all_threads);
            return true;
        }();
        (void)tracer_registered;
        // Kept for the life of the process: the collector may still walk the
        // list while a thread ends.
        state = new InterpThread;
        AllThreads& a = all_threads();
        std::lock_guard<std::mutex> guard(a.lock);
        a.threads.push_back(state);
    }
    return *state;
}

std::string current_position() {
    InterpThread& t = interp_thread();
    return "line " + std::to_string(t.line) + " of " + (t.source ? *t.source : std::string("<unknown>"));
}

std::string script_position() { return current_position(); }

std::string take_error_position() { return std::exchange(interp_thread().error_position, std::string()); }

StackGuard::StackGuard() {
    char here;
    if (static_cast<size_t>(&here - stack_floor()) < stack_margin) throw RuntimeError("stack overflow");
}
