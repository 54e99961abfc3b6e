// Loading extension modules (.dlx) the way the real host does.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct LoadedPlugin {
    std::string path;
    HMODULE module;
    std::string description;  // LibDescription
};

// Loads one module: LoadLibrary, version check, LibInit. On failure it
// writes one line naming the file to standard error and returns false.
bool load_plugin(const std::string& path, std::vector<LoadedPlugin>& loaded);

// Every *.dlx of a folder, in name order. False if the folder is missing or
// any module failed to load; the others are still loaded.
bool load_plugin_folder(const std::string& folder, std::vector<LoadedPlugin>& loaded);

// The host's end: withdraws what each loaded module registered and unloads
// it, the last loaded first. The LoadedPlugin records are stale afterwards.
void unload_plugins();
