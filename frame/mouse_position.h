// Where a mouse message happened: the low and high words of its lParam,
// each sign-extended (a captured pointer left or above the window gives
// negative coordinates).
#pragma once

#include <windows.h>

inline POINT mouse_position(LPARAM lParam) {
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}
