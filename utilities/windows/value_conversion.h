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

// A screen-compatible bitmap, owned by the caller, from a script bitmap or
// a String naming a bitmap file; null for any other value or a file that
// does not load. size, when given, receives the picture's width and height
// and is written only when a bitmap results.
HBITMAP value_to_hbitmap(Value* value, SIZE* size = nullptr);

// A monochrome mask of source's size, owned by the caller: 0 bits where the
// source is white, 1 everywhere else (image lists draw the 0 bits). The
// source is only read.
HBITMAP make_inverted_bitmap(HBITMAP source);
