// State of the whole module, set while it loads and read on the main thread.
#pragma once

#include <windows.h>

typedef BOOL(WINAPI* SetLayeredWindowAttributesFn)(HWND, COLORREF, BYTE, DWORD);

struct ModuleState {
    HINSTANCE instance = nullptr;                                  // owner of the module's window classes
    bool common_controls_initialised = false;
    SetLayeredWindowAttributesFn set_layered_window_attributes = nullptr;  // null on systems without it
    bool coolbutton_class_registered = false;
    bool splitter_class_registered = false;
};

// The one instance; it lives as long as the module is loaded.
ModuleState& module_state();
