// Keeps deep recursion (nested calls, deeply nested text) from running off
// the thread's stack: a clear script error long before the real limit.
#pragma once

struct StackGuard {
    // Raises RuntimeError "stack overflow" when less than a safety margin
    // of the calling thread's stack is left.
    StackGuard();
};
