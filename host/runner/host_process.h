// What every program of the stand-in host does for its process: crashes
// end it with a report instead of a debugger dialog, and its files sit in
// the folder of its executable.
#pragma once

#include <windows.h>

#include <string>

// From now on a crash prints "<program>: crashed with exception ...", the
// script's position and the code addresses on the stack, then ends the
// process with exit code 3; system error boxes are off.
void report_crashes_as(const char* program);

// The folder of the running executable, without a trailing separator.
std::string exe_folder();

// From now on the process must end within limit_ms: otherwise it prints
// every other thread's place (module, offset, nearest export) and the code
// addresses on its stack, then ends with exit code 4. Armed once, when the
// scripts have run; later calls do nothing.
void arm_end_watchdog(DWORD limit_ms);
