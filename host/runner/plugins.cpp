/*
 * Loads extension modules and unloads them again at the host's end. A module passes three gates in
 * load_plugin: Windows can load it, it exports the required entry points and reports the host's
 * version word, and its LibInit returns without a MAXScriptException. Until then a ModuleHolder
 * owns it, so each early return undoes the load. An accepted module's handle goes both into the
 * caller's records and into a process-wide list, which unload_plugins empties from the back.
 */
#include "plugins.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

typedef ULONG (*LibVersionFn)();
typedef const char* (*LibDescriptionFn)();
typedef void (*LibInitFn)();

std::string last_error_text() {
    // Read first, because the Windows calls that follow may overwrite the thread's last error. The
    // system's text ends in a full stop and a line break, which are cut off so that the caller can
    // put it inside its own line.
    DWORD code = GetLastError();
    char buf[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                   sizeof buf, nullptr);
    std::string text = buf;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
    if (text.empty()) text = "error " + std::to_string(code);
    return text;
}

// Frees a module, and what it registered, on every path unless released.
struct ModuleHolder {
    HMODULE module;
    ~ModuleHolder() {
        if (!module) return;
        // Withdraw before freeing: once FreeLibrary unmaps the module, anything registered that
        // points into it would dangle.
        withdraw_module(module);
        FreeLibrary(module);
    }
    // Leaves null behind, so the destructor then does nothing.
    HMODULE release() { return std::exchange(module, nullptr); }
};

// Every module loaded, in load order, for the host's end.
std::vector<HMODULE>& modules_in_load_order() {
    static auto* modules = new std::vector<HMODULE>;  // lives as long as the process
    return *modules;
}

}  // namespace

void unload_plugins() {
    auto& modules = modules_in_load_order();
    while (!modules.empty()) {
        // The holder's destructor runs at the end of each pass, after pop_back, so the list no
        // longer names a module while it is being withdrawn and freed. Modules loaded as A, B go
        // as B, A.
        ModuleHolder last{modules.back()};
        modules.pop_back();
    }
}

bool load_plugin(const std::string& path, std::vector<LoadedPlugin>& loaded) {
    ModuleHolder holder{LoadLibraryA(path.c_str())};
    if (!holder.module) {
        std::fprintf(stderr, "mxshost: cannot load %s: %s\n", path.c_str(), last_error_text().c_str());
        return false;
    }
    auto version = reinterpret_cast<LibVersionFn>(GetProcAddress(holder.module, "LibVersion"));
    auto describe = reinterpret_cast<LibDescriptionFn>(GetProcAddress(holder.module, "LibDescription"));
    auto init = reinterpret_cast<LibInitFn>(GetProcAddress(holder.module, "LibInit"));
    // LibDescription is optional and is not checked here. When both required exports are missing,
    // the message names LibVersion.
    if (!version || !init) {
        std::fprintf(stderr, "mxshost: refused %s: it exports no %s\n", path.c_str(),
                     version ? "LibInit" : "LibVersion");
        return false;
    }
    // Asked before LibInit, so a module built for another version never gets to register anything.
    ULONG word = version();
    if (word != MAX_API_VERSION_WORD) {
        std::fprintf(stderr, "mxshost: refused %s: LibVersion 0x%08lX is not the host's 0x%08X\n", path.c_str(),
                     word, MAX_API_VERSION_WORD);
        return false;
    }
    try {
        // If this throws, the holder also withdraws what LibInit had registered up to then.
        init();
    } catch (const MAXScriptException& e) {
        std::fprintf(stderr, "mxshost: refused %s: LibInit failed: %s\n", path.c_str(), e.message().c_str());
        return false;
    }
    // The handle is listed before release() below sets holder.module to null.
    modules_in_load_order().push_back(holder.module);
    loaded.push_back({path, holder.release(), describe ? describe() : ""});
    return true;
}

bool load_plugin_folder(const std::string& folder, std::vector<LoadedPlugin>& loaded) {
    DWORD attributes = GetFileAttributesA(folder.c_str());
    // The failure value has all bits set, so the directory test alone would take a missing path
    // for a folder.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        std::fprintf(stderr, "mxshost: plugin folder %s does not exist\n", folder.c_str());
        return false;
    }
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*.dlx").c_str(), &found);
    // A folder without a match skips the loop, and the function then returns true.
    if (search != INVALID_HANDLE_VALUE) {
        do names.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Makes the load order independent of the file system. The comparison is by character code, so
    // "B.dlx" comes before "a.dlx".
    std::sort(names.begin(), names.end());
    bool all_loaded = true;
    // &= has no short circuit: load_plugin runs for each name even after a failure.
    for (const std::string& name : names) all_loaded &= load_plugin(folder + "\\" + name, loaded);
    return all_loaded;
}
