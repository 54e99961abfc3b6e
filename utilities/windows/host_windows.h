// Windows of the host that the module works on behalf of.
#pragma once

#include <windows.h>

// The host's main window, which owns the clipboard while the module holds
// it open.
HWND host_main_window();
