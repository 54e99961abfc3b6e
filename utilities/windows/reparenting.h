// Moving a window into another one.
#pragma once

#include <windows.h>

// Makes window a child of parent (SetParent). The popups it owned as a
// top-level window (its controls' tooltips) go to parent's top-level
// window, which the system would have given them had they been made for
// the window where it is now: an owned popup follows only a top-level
// owner, so left with a child they would be hidden, moved and destroyed
// with nothing.
void move_into(HWND window, HWND parent);
