/*
 * Queries MAXScript_interface afresh on each call, so no handle is kept here.
 */
#include "host_windows.h"

#include "max/maxapi.h"

HWND host_main_window() { return MAXScript_interface->GetMAXHWnd(); }
