// A mark-and-sweep collector over every value made with `new (GC_...)`.
//
// Each collected block carries a header that links it into the heap list.
// Collectable's constructor recognises a block that heap_alloc handed out
// (one of the thread's pending blocks) and marks the object as collected;
// everything else (statics, singletons) is traced but never freed.

#include "maxscript/interpreter.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/value.h"
#include "collector_stats.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace {

enum : uint32_t { flag_collected = 1, flag_permanent = 2 };

// The header in front of every collected value. Its size keeps the value
// behind it aligned for any member type.
constexpr size_t value_alignment = alignof(std::max_align_t);
struct alignas(value_alignment) GcHeader {
    GcHeader* prev;
    GcHeader* next;
    size_t size;
    uint32_t magic;
};
static_assert(sizeof(GcHeader) % value_alignment == 0, "values behind the header must stay aligned");
constexpr uint32_t live_magic = 0x6C697665;     // "live": a constructed value
constexpr uint32_t pending_magic = 0x6E657721;  // "new!": handed out, not constructed yet
constexpr uint32_t dead_magic = 0xDEADDEAD;
constexpr unsigned char poison_byte = 0xDD;
constexpr uint32_t poison_word = 0xDDDDDDDD;
// Freed blocks stay poisoned in quarantine until this much is held, then the
// oldest go back to the system.
constexpr size_t quarantine_limit = 64u << 20;

bool env_flag(const char* name, bool otherwise) {
    const char* v = std::getenv(name);
    if (!v || !*v) return otherwise;
    return std::strcmp(v, "0") != 0;
}

// MXS_GC_STRESS=N collects at every Nth allocation (1: at every one).
unsigned stress_interval() {
    const char* v = std::getenv("MXS_GC_STRESS");
    if (!v || !*v) return 0;
    long n = std::strtol(v, nullptr, 10);
    return n > 0 ? unsigned(n) : 0;
}

struct Heap {
    std::recursive_mutex lock;
    GcHeader head{&head, &head, 0, 0};
    size_t live = 0;
    size_t allocated_since_collection = 0;
    size_t collections = 0;
    size_t freed_total = 0;
    uint32_t epoch = 1;
    bool collecting = false;
    // For the report of a freed value found reachable: where marking is.
    const char* marking_from = "";
    Collectable* tracing = nullptr;
    std::vector<Collectable*> mark_stack;
    std::vector<RootTracer> tracers;
    std::map<Value*, int> protected_values;
    std::vector<ThreadLocals*> threads;
    std::deque<GcHeader*> quarantine;
    size_t quarantined_bytes = 0;
    // Poisoning is on unless MXS_GC_POISON=0 (benchmarks measure without it).
    bool poison = env_flag("MXS_GC_POISON", true);
    unsigned stress = stress_interval();
    unsigned allocations_to_stress = stress;
};

Heap& heap() {
    static Heap* h = new Heap;  // lives as long as the process
    return *h;
}

// Blocks handed out whose object is not constructed yet. More than one can
// wait: `new (GC_IN_HEAP) A(new (GC_IN_HEAP) B)` allocates A, then builds B,
// then A. The innermost is the newest; a block that falls off the end is
// treated like a static (traced, never freed).
struct PendingBlock {
    void* block;
    bool permanent;
};
constexpr int max_pending = 64;
thread_local PendingBlock pending[max_pending];
thread_local int pending_count = 0;

// Allocations still to be refused on this thread (gc_refuse_allocations).
thread_local unsigned allocations_to_refuse = 0;

void push_pending(void* block, bool permanent) {
    if (pending_count == max_pending) {
        std::memmove(pending, pending + 1, sizeof(PendingBlock) * (max_pending - 1));
        pending_count--;
    }
    pending[pending_count++] = {block, permanent};
}

// Takes the block out of the pending list; false when it is not there.
bool take_pending(void* block, bool* permanent) {
    for (int i = pending_count - 1; i >= 0; i--)
        if (pending[i].block == block) {
            if (permanent) *permanent = pending[i].permanent;
            std::memmove(pending + i, pending + i + 1, sizeof(PendingBlock) * (pending_count - i - 1));
            pending_count--;
            return true;
        }
    return false;
}

// Ends the process at once: abort() can wait on a dialog under Wine.
[[noreturn]] void fail_loudly() {
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    std::abort();
}

GcHeader* header_of(const void* block) { return static_cast<GcHeader*>(const_cast<void*>(block)) - 1; }

void collect_for_stress(Heap& h) {
    if (!h.stress || h.collecting || --h.allocations_to_stress) return;
    h.allocations_to_stress = h.stress;
    collect_garbage();
}

void* allocate(size_t size, bool permanent = false) {
    if (allocations_to_refuse) {
        allocations_to_refuse--;
        return nullptr;
    }
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    collect_for_stress(h);
    auto* hdr = static_cast<GcHeader*>(_aligned_malloc(sizeof(GcHeader) + size, value_alignment));
    if (!hdr) return nullptr;
    hdr->size = size;
    hdr->magic = pending_magic;
    hdr->next = h.head.next;
    hdr->prev = &h.head;
    h.head.next->prev = hdr;
    h.head.next = hdr;
    h.live++;
    h.allocated_since_collection += size;
    push_pending(hdr + 1, permanent);
    return hdr + 1;
}

// A poisoned block that changed while in quarantine was written after it
// was freed.
void recycle_oldest(Heap& h) {
    GcHeader* hdr = h.quarantine.front();
    h.quarantine.pop_front();
    h.quarantined_bytes -= hdr->size;
    auto* bytes = reinterpret_cast<unsigned char*>(hdr + 1);
    for (size_t i = 0; i < hdr->size; i++)
        if (bytes[i] != poison_byte) {
            std::fprintf(stderr, "collector: a freed value of %u bytes was written to at offset %u\n",
                         unsigned(hdr->size), unsigned(i));
            fail_loudly();
        }
    _aligned_free(hdr);
}

void quarantine(Heap& h, GcHeader* hdr) {
    // A later use of the dead value reads poison (its vtable pointer too)
    // and fails loudly instead of finding a reused block.
    std::memset(hdr + 1, poison_byte, hdr->size);
    hdr->magic = dead_magic;
    h.quarantine.push_back(hdr);
    h.quarantined_bytes += hdr->size;
    while (h.quarantined_bytes > quarantine_limit) recycle_oldest(h);
}

void release(void* block) {
    if (!block) return;
    Heap& h = heap();
    GcHeader* hdr = header_of(block);
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    if (hdr->magic != live_magic && hdr->magic != pending_magic) {
        std::fprintf(stderr, "collector: a value was freed twice, or a block the collector did not make\n");
        fail_loudly();
    }
    hdr->prev->next = hdr->next;
    hdr->next->prev = hdr->prev;
    h.live--;
    h.freed_total++;
    take_pending(block, nullptr);
    if (h.poison) quarantine(h, hdr);
    else _aligned_free(hdr);
}

void trace_thread_frames(Heap& h) {
    for (ThreadLocals* tl : h.threads) {
        gc_mark(tl->current_stdout);
        gc_mark(tl->current_struct);
        gc_mark(tl->current_result);
        gc_mark(tl->current_exception);
        for (AllocFrame* f = tl->frames; f; f = f->prev)
            for (Value* v : f->values) gc_mark(v);
    }
}

void drain_mark_stack(Heap& h) {
    while (!h.mark_stack.empty()) {
        Collectable* c = h.mark_stack.back();
        h.mark_stack.pop_back();
        h.tracing = c;
        c->gc_trace();
    }
}

}  // namespace

Collectable::Collectable() {
    bool permanent = false;
    if (take_pending(this, &permanent)) {
        gc_flags = flag_collected | (permanent ? uint32_t(flag_permanent) : 0u);
        header_of(this)->magic = live_magic;
    }
}

Collectable::~Collectable() = default;

void* Collectable::heap_alloc(size_t size) { return allocate(size); }
// There is no separate value stack here: a value handed straight back is an
// ordinary collected value that becomes garbage when nothing holds it.
void* Collectable::stack_alloc(size_t size) { return allocate(size); }
void* Collectable::permanent_alloc(size_t size) { return allocate(size, true); }

void* Collectable::operator new(size_t size, GcPlacement placement) {
    void* block = allocate(size, placement == GC_PERMANENT);
    if (!block) throw std::bad_alloc();
    return block;
}

void Collectable::operator delete(void* block, GcPlacement) { release(block); }
void Collectable::operator delete(void* block) { release(block); }

void Collectable::gc_trace() {}
void Collectable::destroy() { delete this; }

bool Collectable::is_collectable() const { return (gc_flags & flag_collected) && !(gc_flags & flag_permanent); }
bool Collectable::is_permanent() const { return gc_flags & flag_permanent; }
void Collectable::make_permanent() { gc_flags |= flag_permanent; }

// A freed value that is still reachable: the holder kept it past the
// collection that freed it, unrooted.
[[noreturn]] void report_freed_value_reached(Heap& h) {
    std::fprintf(stderr, "collector: a freed value was reached from %s%s%s\n", h.marking_from,
                 h.tracing ? ", held by a " : "", h.tracing ? typeid(*h.tracing).name() : "");
    std::fprintf(stderr, "collector: the script was at %s\n", script_position().c_str());
    fail_loudly();
}

void gc_mark(Collectable* c) {
    if (!c) return;
    Heap& h = heap();
    if (h.poison && c->gc_epoch == poison_word) report_freed_value_reached(h);
    if (c->gc_epoch == h.epoch) return;
    c->gc_epoch = h.epoch;
    h.mark_stack.push_back(c);
}

void register_root_tracer(RootTracer tracer) {
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    h.tracers.push_back(tracer);
}

void require_main_thread(const char* what) {
    static DWORD main_thread = GetCurrentThreadId();
    if (GetCurrentThreadId() == main_thread) return;
    std::fprintf(stderr, "MAXScript runtime: %s was used from thread %lu, not from the main thread %lu\n", what,
                 GetCurrentThreadId(), main_thread);
    fail_loudly();
}

void protect_value(Value* v) {
    if (!v) return;
    require_main_thread("protect_value");
    heap().protected_values[v]++;
}

void unprotect_value(Value* v) {
    if (!v) return;
    require_main_thread("unprotect_value");
    Heap& h = heap();
    auto it = h.protected_values.find(v);
    if (it != h.protected_values.end() && --it->second == 0) h.protected_values.erase(it);
}

void collect_garbage() {
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    if (h.collecting) return;  // a destructor that allocates
    h.collecting = true;
    if (++h.epoch == 0) h.epoch = 1;

    h.tracing = nullptr;
    h.marking_from = "a global";
    gc_trace_globals();
    h.marking_from = "a root tracer";
    for (RootTracer t : h.tracers) t();
    h.marking_from = "a protected value";
    for (auto& [v, n] : h.protected_values) gc_mark(v);
    h.marking_from = "a thread's state or root frames";
    trace_thread_frames(h);
    gc_mark(the_listener());
    h.marking_from = "a static or permanent value";
    // Statics and permanent values hold roots of their own. Blocks not yet
    // constructed hold nothing and are not freed.
    for (GcHeader* p = h.head.next; p != &h.head; p = p->next) {
        auto* c = reinterpret_cast<Collectable*>(p + 1);
        if (p->magic == live_magic && !c->is_collectable()) gc_mark(c);
    }
    h.marking_from = "a value";
    drain_mark_stack(h);

    std::vector<Collectable*> garbage;
    for (GcHeader* p = h.head.next; p != &h.head; p = p->next) {
        auto* c = reinterpret_cast<Collectable*>(p + 1);
        if (p->magic == live_magic && c->is_collectable() && c->gc_epoch != h.epoch) garbage.push_back(c);
    }
    for (Collectable* c : garbage) c->destroy();
    h.allocated_since_collection = 0;
    h.collections++;
    h.collecting = false;
}

void gc_safe_point() {
    Heap& h = heap();
    if (h.allocated_since_collection > (8u << 20)) collect_garbage();
}

GcStats gc_stats() {
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    return {h.live, h.collections, h.freed_total, h.quarantined_bytes};
}

bool gc_poisoning() { return heap().poison; }

bool gc_stress() { return heap().stress != 0; }

void gc_refuse_allocations(unsigned count) { allocations_to_refuse = count; }

// ---- per-thread state ----

DWORD thread_locals_index = TlsAlloc();

void init_thread_locals() {
    if (TlsGetValue(thread_locals_index)) return;
    auto* tl = new ThreadLocals;
    tl->current_stdout = the_listener();
    TlsSetValue(thread_locals_index, tl);
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    h.threads.push_back(tl);
}

ThreadLocals* thread_locals() {
    init_thread_locals();
    return static_cast<ThreadLocals*>(TlsGetValue(thread_locals_index));
}

void push_alloc_frame() {
    ThreadLocals* tl = thread_locals();
    auto* f = new AllocFrame;
    std::lock_guard<std::recursive_mutex> guard(heap().lock);
    f->prev = tl->frames;
    tl->frames = f;
}

void pop_alloc_frame() {
    ThreadLocals* tl = thread_locals();
    std::lock_guard<std::recursive_mutex> guard(heap().lock);
    AllocFrame* f = tl->frames;
    if (!f) return;
    tl->frames = f->prev;
    delete f;
}

Value* root_in_frame(Value* v) {
    ThreadLocals* tl = thread_locals();
    std::lock_guard<std::recursive_mutex> guard(heap().lock);
    if (tl->frames) tl->frames->values.push_back(v);
    return v;
}
