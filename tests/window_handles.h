// Window handles as the script Integers that the host and the module give
// and take, alike on both word sizes: an Integer holds a handle's low 32
// bits (all a window handle has), and a handle comes back from it by sign
// extension.
#pragma once

#include <windows.h>

inline int handle_integer(HWND window) { return static_cast<int>(reinterpret_cast<INT_PTR>(window)); }
inline HWND integer_handle(int handle) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle)); }

// A handle from GetParent or GetWindow in the form every other call gives:
// Wine's 64-bit ones give a handle of 0x80000000 and above zero-extended,
// all others sign-extended. Compare their results only after this.
inline HWND sign_extended(HWND window) { return integer_handle(handle_integer(window)); }
