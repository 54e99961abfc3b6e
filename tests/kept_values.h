// Values a C++ test makes are kept for the whole test process: tests hold
// them in variables and argument lists across other allocations, and any
// allocation may collect (MXS_GC_STRESS=1 collects at every one).
#pragma once

#include "maxscript/threads.h"

template <class T>
T* kept(T* v) {
    protect_value(v);
    return v;
}
