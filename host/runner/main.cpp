// mxshost: the stand-in host. Loads extension modules and runs scripts.
//
//   mxshost [--plugins DIR] [--load FILE.dlx]... [--list] [--end-limit MS] [-e EXPR]... [FILE.ms]...
//
// Without --plugins or --load it loads the "plugins" folder beside itself.
// Script files run in order; each -e expression is evaluated and its value
// printed as the listener prints it. With neither (and no --list) the
// listener reads expressions from standard input. Then the host ends in
// order (host_end.h); when that takes more than --end-limit milliseconds
// (default 15000) the watchdog reports every thread and ends the process
// with status 4. The exit status is 0 when no error escaped, no handler
// reported one and no assertion failed.

#include "host_end.h"
#include "host_process.h"
#include "plugins.h"

#include "maxscript/maxscript.h"
#include "script_runs.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char usage[] =
    "usage: mxshost [--plugins DIR] [--load FILE.dlx]... [--list] [--end-limit MS] [-e EXPR]... [FILE.ms]...";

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
    DWORD end_limit_ms = 15000;
    std::vector<std::string> expressions;
    std::vector<std::string> scripts;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "--plugins" && has_value) options.plugin_folders.push_back(argv[++i]);
        else if (arg == "--load" && has_value) options.plugin_files.push_back(argv[++i]);
        else if (arg == "--list") options.list = true;
        else if (arg == "--end-limit" && has_value && std::atol(argv[i + 1]) > 0) options.end_limit_ms = std::atol(argv[++i]);
        else if (arg == "-e" && has_value) options.expressions.push_back(argv[++i]);
        else if (!arg.empty() && arg[0] != '-') options.scripts.push_back(arg);
        else {
            std::fprintf(stderr, "mxshost: unknown option %s\n%s\n", arg.c_str(), usage);
            return false;
        }
    }
    if (options.plugin_folders.empty() && options.plugin_files.empty())
        options.plugin_folders.push_back(exe_folder() + "\\plugins");
    return true;
}

bool read_file(const std::string& path, std::string& text) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool run_file(const std::string& path) {
    std::string text;
    if (!read_file(path, text)) {
        std::printf("-- Runtime error: Cannot open script file: %s\n", path.c_str());
        std::fflush(stdout);
        return false;
    }
    return run_script(text, path, false);
}

// Reads lines until they make whole expressions, then runs them.
bool run_listener() {
    bool all_ok = true;
    std::string pending;
    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        pending += line;
        if (script_is_incomplete(pending)) continue;
        all_ok &= run_script(pending, "listener", true);
        pending.clear();
    }
    if (pending.find_first_not_of(" \t\r\n") != std::string::npos) all_ok &= run_script(pending, "listener", true);
    return all_ok;
}

bool run_scripts(const Options& options) {
    bool all_ok = true;
    for (const std::string& file : options.scripts) all_ok &= run_file(file);
    for (const std::string& expr : options.expressions) all_ok &= run_script(expr, "-e", true);
    if (options.scripts.empty() && options.expressions.empty() && !options.list) all_ok &= run_listener();
    return all_ok;
}

// The last line of a run: assertions in close handlers at the end count too.
bool report_assertions() {
    AssertionCounts counts = assertion_counts();
    if (counts.passed + counts.failed > 0)
        std::printf("-- assertions: %d passed, %d failed\n", counts.passed, counts.failed);
    std::fflush(stdout);
    return counts.failed == 0;
}

// The interpreter's recursion needs a deep stack; the process default stays
// the platform's small one, so the other threads (a reader per console
// command) take little address space.
constexpr SIZE_T interpreter_stack_size = 64u << 20;

struct Run {
    Options options;
};

int run_host(const Options& options) {
    init_thread_locals();
    std::vector<LoadedPlugin> loaded;
    bool all_loaded = true;
    for (const std::string& folder : options.plugin_folders) all_loaded &= load_plugin_folder(folder, loaded);
    for (const std::string& file : options.plugin_files) all_loaded &= load_plugin(file, loaded);

    if (options.list) list_registrations(loaded);
    std::fflush(stdout);
    bool scripts_ok = run_scripts(options);
    arm_end_watchdog(options.end_limit_ms);
    end_host();
    bool assertions_ok = report_assertions();
    return all_loaded && scripts_ok && assertions_ok && untaken_handler_errors() == 0 ? 0 : 1;
}

// Returns once the host has ended in order: no window or module of ours is
// left for the thread's exit to tear down.
DWORD WINAPI interpreter_thread(void* run) {
    auto* r = static_cast<Run*>(run);
    return static_cast<DWORD>(run_host(r->options));
}

}  // namespace

int main(int argc, char** argv) {
    report_crashes_as("mxshost");
    // Lines end in \n alone, as the listener writes them, also into pipes.
    _setmode(_fileno(stdout), _O_BINARY);

    Run run;
    if (!parse_options(argc, argv, run.options)) return 2;
    // The host's main thread: it loads the modules, owns the windows and
    // runs the scripts.
    HANDLE thread = CreateThread(nullptr, interpreter_stack_size, interpreter_thread, &run,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread) {
        std::fprintf(stderr, "mxshost: cannot start the interpreter thread\n");
        return 2;
    }
    // The process ends with no thread but this one left to kill (the
    // watchdog still watches the interpreter thread's exit).
    WaitForSingleObject(thread, INFINITE);
    DWORD status = 2;
    GetExitCodeThread(thread, &status);
    CloseHandle(thread);
    end_process(static_cast<int>(status));
}

