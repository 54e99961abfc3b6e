// The module, loaded the way the host loads it, from the plugins folder
// beside the benchmark.
#pragma once

#include "plugins.h"

#include "maxscript/threads.h"

#include <string>
#include <vector>

inline bool load_rivuvovi() {
    init_thread_locals();
    char path[MAX_PATH];
    std::string exe(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    static std::vector<LoadedPlugin> loaded;
    return load_plugin(exe.substr(0, exe.find_last_of("\\/")) + "\\plugins\\rivuvovi.dlx", loaded);
}
