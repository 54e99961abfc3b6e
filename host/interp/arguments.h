// Checking the arguments a native function was called with.
#pragma once

#include "maxscript/errors.h"
#include "maxscript/primitives.h"

#include <climits>

// The number of positional arguments, which must be from least to most;
// the error names the least.
inline int checked_positional_count(Value** arg_list, int count, const char* fn, int least, int most = INT_MAX) {
    int n = count_positional_args(arg_list, count);
    if (n < least || n > most) throw ArgCountError(fn, least, n);
    return n;
}
