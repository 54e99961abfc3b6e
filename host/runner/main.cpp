// mxshost: the stand-in host. Loads extension modules and runs scripts.
//
//   mxshost [--plugins DIR] [--load FILE.dlx]... [--list]
//
// Without --plugins or --load it loads the "plugins" folder beside itself.

#include "plugins.h"

#include "maxscript/maxscript.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char usage[] = "usage: mxshost [--plugins DIR] [--load FILE.dlx]... [--list]";

// A crash ends the process with a message instead of a debugger dialog.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
    std::fflush(stdout);
    std::fprintf(stderr, "mxshost: crashed with exception 0x%08lX at %p\n",
                 info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

std::string exe_folder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of("\\/"));
}

const char* kind_name(Registration::Kind kind) {
    switch (kind) {
        case Registration::primitive: return "primitive";
        case Registration::struct_global: return "struct_global";
        case Registration::rollout_keyword: return "rollout_keyword";
        case Registration::metaclass: return "metaclass";
    }
    return "?";
}

void list_registrations(const std::vector<LoadedPlugin>& loaded) {
    for (const LoadedPlugin& plugin : loaded) {
        std::printf("module %s: %s\n", plugin.path.c_str(), plugin.description.c_str());
        for (const Registration& r : registrations()) {
            if (r.module != plugin.module) continue;
            if (r.structure.empty()) std::printf("%s %s\n", kind_name(r.kind), r.name.c_str());
            else std::printf("%s %s.%s\n", kind_name(r.kind), r.structure.c_str(), r.name.c_str());
        }
    }
}

struct Options {
    std::vector<std::string> plugin_folders;
    std::vector<std::string> plugin_files;
    bool list = false;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--plugins" && has_value) options.plugin_folders.push_back(argv[++i]);
        else if (arg == "--load" && has_value) options.plugin_files.push_back(argv[++i]);
        else if (arg == "--list") options.list = true;
        else {
            std::fprintf(stderr, "mxshost: unknown option %s\n%s\n", arg.c_str(), usage);
            return false;
        }
    }
    if (options.plugin_folders.empty() && options.plugin_files.empty())
        options.plugin_folders.push_back(exe_folder() + "\\plugins");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(report_crash);
    init_thread_locals();

    Options options;
    if (!parse_options(argc, argv, options)) return 2;

    std::vector<LoadedPlugin> loaded;
    bool all_loaded = true;
    for (const std::string& folder : options.plugin_folders) all_loaded &= load_plugin_folder(folder, loaded);
    for (const std::string& file : options.plugin_files) all_loaded &= load_plugin(file, loaded);

    if (options.list) list_registrations(loaded);
    std::fflush(stdout);
    return all_loaded ? 0 : 1;
}
