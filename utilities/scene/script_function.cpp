#include "script_function.h"

#include "maxscript/maxscript.h"

namespace {

enum Slot { parser_slot, source_slot, code_slot, function_slot, argument_slot, slot_count };

// Value slots registered with the collector for one call: linked in front of
// the thread's chain of frames, the previous head put back when it goes,
// however the call ends (frames left behind by a failing call go with it).
class ValueSlots {
public:
    ValueSlots() : thread_(static_cast<ThreadLocals*>(TlsGetValue(thread_locals_index))) {
        // Made whole before linking: the collector may look at any allocation.
        frame_.values.reserve(slot_count + 1);
        frame_.values.assign(slot_count, nullptr);
        frame_.prev = thread_->frames;
        thread_->frames = &frame_;
    }
    ~ValueSlots() { thread_->frames = frame_.prev; }
    ValueSlots(const ValueSlots&) = delete;
    ValueSlots& operator=(const ValueSlots&) = delete;

    Value*& operator[](Slot slot) { return frame_.values[slot]; }
    // Keeps one more value until the call ends.
    Value* hold(Value* v) {
        frame_.values.push_back(v);
        return v;
    }

private:
    ThreadLocals* thread_;
    AllocFrame frame_;
};

}  // namespace

int call_script_function(const char* text, int index) {
    init_thread_locals();
    ScopedAllocFrame temporaries;
    ValueSlots slots;  // released before the allocation frame closes
    // Each value goes into its slot before the next allocation, which may collect.
    Parser* parser = static_cast<Parser*>(slots[parser_slot] = new (GC_IN_HEAP) Parser());
    auto* source = static_cast<StringStream*>(slots[source_slot] = new (GC_IN_HEAP) StringStream(text));
    Value* code = slots[code_slot] = parser->compile(source);
    Value* function = slots[function_slot] = code->eval();
    Value* argument = slots[argument_slot] = Integer::intern(index + 1);
    // The answer stays held while it converts: a failed conversion prints it.
    return slots.hold(function->apply(&argument, 1))->to_int();
}
