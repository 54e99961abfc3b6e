// What the files of `uitest` functions share: handles as script integers
// and window arguments.
#pragma once

#include "rollouts/rollout_host.h"

#include "maxscript/values.h"

#include <string>

inline Value* uitest_int(INT_PTR v) { return Integer::intern(static_cast<int>(v)); }

// The window a uitest argument stands for; a script error naming fn when
// there is none.
inline HWND uitest_window_arg(const char* fn, Value* v) {
    HWND hwnd = window_of_value(v);
    if (!hwnd || !IsWindow(hwnd)) throw RuntimeError(std::string(fn) + ": no window for ", v);
    return hwnd;
}
