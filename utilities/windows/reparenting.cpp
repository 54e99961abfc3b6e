/*
 * Lists the window's popups first, then reparents it and rewrites each popup's owner, which is
 * what GWLP_HWNDPARENT sets on a top-level window.
 */
#include "reparenting.h"

#include <vector>

void move_into(HWND window, HWND parent) {
    std::vector<HWND> owned;  // all found before any changes hands
    for (HWND top = GetWindow(GetDesktopWindow(), GW_CHILD); top; top = GetWindow(top, GW_HWNDNEXT))
        if (GetWindow(top, GW_OWNER) == window) owned.push_back(top);
    SetParent(window, parent);
    HWND new_owner = GetAncestor(parent, GA_ROOT);
    for (HWND popup : owned) SetWindowLongPtrA(popup, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(new_owner));
}
