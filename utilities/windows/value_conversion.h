// Conversions of script values into the window handles and GDI bitmaps
// that the module's functions and controls work on. None raises a script
// error: a value that means no window or no picture gives null.
#pragma once

#include "maxscript/value.h"

#include <windows.h>

// A Rollout (its dialog, while open), a RolloutFloater (its window), a
// rollout control (its window in the open rollout) or an Integer taken as
// a handle unchecked; null for anything else.
HWND value_to_hwnd(Value* value);

// Window handles as script Integers, alike in the 32- and 64-bit builds. The
// system keeps every window handle within 32 significant bits on both word
// sizes, so that 32- and 64-bit programs can share them: a handle becomes an
// Integer by keeping its low 32 bits, and an Integer becomes a handle by
// sign extension, the system's own rule for a handle that comes from 32
// bits. A handle of 0x80000000 or above reads as a negative Integer; no
// window is 0.
Value* hwnd_to_value(HWND window);
HWND integer_to_hwnd(int handle);

// Whether two handles name one window: their low 32 bits agree. Wine's
// 64-bit GetParent and GetWindow give a handle of 0x80000000 and above
// zero-extended where every other call gives it sign-extended, so a handle
// from those two is compared this way, never with ==.
bool same_window(HWND a, HWND b);

// A script number cut toward zero into the range of a window coordinate;
// NaN gives 0.
int to_window_coordinate(float f);

// A screen-compatible bitmap, owned by the caller, from a script bitmap or
// a String naming a bitmap file; null for any other value or a file that
// does not load. size, when given, receives the picture's width and height
// and is written only when a bitmap results.
HBITMAP value_to_hbitmap(Value* value, SIZE* size = nullptr);

// A monochrome mask of source's size, owned by the caller: 0 bits where the
// source is white, 1 everywhere else (image lists draw the 0 bits). The
// source is only read.
HBITMAP make_inverted_bitmap(HBITMAP source);
