// Allocation of module values on the host's collected heap.
#pragma once

#include "maxscript/value.h"

#include <new>
#include <utility>

// Builds a T in a block of the collector. Null when there is no block; a
// block whose construction throws goes back to the collector.
template <class T, class... Args>
T* construct_collected(void* block, Args&&... args) {
    if (!block) return nullptr;
    try {
        return ::new (block) T(std::forward<Args>(args)...);
    } catch (...) {
        Collectable::operator delete(block);
        throw;
    }
}

// A value that outlives the call.
template <class T, class... Args>
T* heap_new(Args&&... args) {
    return construct_collected<T>(Collectable::heap_alloc(sizeof(T)), std::forward<Args>(args)...);
}

// A result handed straight back to the interpreter.
template <class T, class... Args>
T* stack_new(Args&&... args) {
    return construct_collected<T>(Collectable::stack_alloc(sizeof(T)), std::forward<Args>(args)...);
}
