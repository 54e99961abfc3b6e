// What the collector has done and how it runs, for tests and the fuzzer
// to check. Host-only: a module never sees it.
#pragma once

#include "maxscript/value.h"

#include <cstddef>

struct GcStats {
    size_t live_values;
    size_t collections;
    size_t freed_total;
    size_t quarantined_bytes;  // freed values kept poisoned before reuse (bounded)
};
MXS_API GcStats gc_stats();
MXS_API bool gc_poisoning();  // freed values are poisoned and quarantined before reuse
MXS_API bool gc_stress();     // every allocation may collect (MXS_GC_STRESS)

// Makes the next `count` allocations of this thread yield no block, as a
// heap that has run out does: heap_alloc and stack_alloc return null and
// `new (GC_...)` throws std::bad_alloc. For tests of what code does then.
MXS_API void gc_refuse_allocations(unsigned count);
