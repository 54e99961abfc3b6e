// Allocation of module values on the host's collected heap.
#pragma once

#include "maxscript/value.h"

#include <new>
#include <utility>

// Builds a T on the collected heap. Null when the heap yields no block; a
// block whose construction throws goes back to the collector.
template <class T, class... Args>
T* heap_new(Args&&... args) {
    void* block = Collectable::heap_alloc(sizeof(T));
    if (!block) return nullptr;
    try {
        return ::new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        Collectable::operator delete(block);
        throw;
    }
}
