// The folder of the running test binary, where the fixture and the plugins
// folder sit.
#pragma once

#include <windows.h>

#include <string>

inline std::string bin_folder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of("\\/"));
}
