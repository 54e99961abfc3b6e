// A mark-and-sweep collector over every value made with `new (GC_...)`.
//
// Each collected block carries a header that links it into the heap list.
// Collectable's constructor recognises a block that heap_alloc handed out
// (one of the thread's pending blocks) and marks the object as collected;
// everything else (statics, singletons) is traced but never freed.

#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/value.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

enum : uint32_t { flag_collected = 1, flag_permanent = 2 };

struct GcHeader {
    GcHeader* prev;
    GcHeader* next;
    size_t size;
    uint32_t magic;
    uint32_t pad;
};
constexpr uint32_t live_magic = 0x6C697665;  // "live"
constexpr uint32_t dead_magic = 0xDEADDEAD;
constexpr unsigned char poison_byte = 0xDD;

struct Heap {
    std::recursive_mutex lock;
    GcHeader head{&head, &head, 0, 0, 0};
    size_t live = 0;
    size_t allocated_since_collection = 0;
    size_t collections = 0;
    size_t freed_total = 0;
    uint32_t epoch = 1;
    std::vector<Collectable*> mark_stack;
    std::vector<RootTracer> tracers;
    std::map<Value*, int> protected_values;
    std::vector<ThreadLocals*> threads;
    // Poisoning is on unless MXS_GC_POISON=0 (benchmarks measure without it).
    bool poison = !(std::getenv("MXS_GC_POISON") && std::strcmp(std::getenv("MXS_GC_POISON"), "0") == 0);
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
constexpr int max_pending = 16;
thread_local PendingBlock pending[max_pending];
thread_local int pending_count = 0;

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

void* allocate(size_t size, bool permanent = false) {
    Heap& h = heap();
    auto* hdr = static_cast<GcHeader*>(std::malloc(sizeof(GcHeader) + size));
    if (!hdr) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    hdr->size = size;
    hdr->magic = live_magic;
    hdr->next = h.head.next;
    hdr->prev = &h.head;
    h.head.next->prev = hdr;
    h.head.next = hdr;
    h.live++;
    h.allocated_since_collection += size;
    push_pending(hdr + 1, permanent);
    return hdr + 1;
}

void release(void* block) {
    if (!block) return;
    Heap& h = heap();
    GcHeader* hdr = static_cast<GcHeader*>(block) - 1;
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    if (hdr->magic != live_magic) std::abort();  // double free or foreign block
    hdr->prev->next = hdr->next;
    hdr->next->prev = hdr->prev;
    h.live--;
    h.freed_total++;
    take_pending(block, nullptr);
    if (h.poison) {
        // Quarantined: a later use of the dead value reads poison (its vtable
        // pointer too) and fails loudly instead of finding a reused block.
        std::memset(block, poison_byte, hdr->size);
        hdr->magic = dead_magic;
    } else {
        std::free(hdr);
    }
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
        c->gc_trace();
    }
}

}  // namespace

Collectable::Collectable() {
    bool permanent = false;
    if (take_pending(this, &permanent)) {
        gc_flags = flag_collected | (permanent ? uint32_t(flag_permanent) : 0u);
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

void gc_mark(Collectable* c) {
    if (!c) return;
    Heap& h = heap();
    if (c->gc_epoch == h.epoch) return;
    c->gc_epoch = h.epoch;
    h.mark_stack.push_back(c);
}

void register_root_tracer(RootTracer tracer) {
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    h.tracers.push_back(tracer);
}

void protect_value(Value* v) {
    if (!v) return;
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    h.protected_values[v]++;
}

void unprotect_value(Value* v) {
    if (!v) return;
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    auto it = h.protected_values.find(v);
    if (it != h.protected_values.end() && --it->second == 0) h.protected_values.erase(it);
}

void collect_garbage() {
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    if (++h.epoch == 0) h.epoch = 1;

    gc_trace_globals();
    for (RootTracer t : h.tracers) t();
    for (auto& [v, n] : h.protected_values) gc_mark(v);
    trace_thread_frames(h);
    gc_mark(the_listener());
    // Statics and permanent values hold roots of their own.
    for (GcHeader* p = h.head.next; p != &h.head; p = p->next) {
        auto* c = reinterpret_cast<Collectable*>(p + 1);
        if (!c->is_collectable()) gc_mark(c);
    }
    drain_mark_stack(h);

    std::vector<Collectable*> garbage;
    for (GcHeader* p = h.head.next; p != &h.head; p = p->next) {
        auto* c = reinterpret_cast<Collectable*>(p + 1);
        if (c->is_collectable() && c->gc_epoch != h.epoch) garbage.push_back(c);
    }
    for (Collectable* c : garbage) c->destroy();
    h.allocated_since_collection = 0;
    h.collections++;
}

void gc_safe_point() {
    Heap& h = heap();
    if (h.allocated_since_collection > (8u << 20)) collect_garbage();
}

GcStats gc_stats() {
    Heap& h = heap();
    std::lock_guard<std::recursive_mutex> guard(h.lock);
    return {h.live, h.collections, h.freed_total};
}

bool gc_poisoning() { return heap().poison; }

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
