#include "host_windows.h"

// The stand-in host has no core interface yet: the clipboard is then opened
// for the calling thread, which Windows allows with a null owner.
HWND host_main_window() { return nullptr; }
