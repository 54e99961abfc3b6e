// A host that exits while console commands still run. It loads the module,
// starts commands that write fast to the listener and to string streams and
// one that never ends, and returns from main after the given milliseconds,
// collecting garbage halfway.
//
//   exit_probe DELAY_MS
//
// It exits with 0; a crash ends it with 3.

#include "bin_folder.h"
#include "plugins.h"

#include "maxscript/maxscript.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "exit_probe: crashed with exception 0x%08lX\n", info->ExceptionRecord->ExceptionCode);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

void start(Value* console_command, const std::string& fixture_arguments, CharStream* to) {
    std::string line = "\"" + bin_folder() + "\\console_fixture.exe\" " + fixture_arguments;
    Value* args[] = {new (GC_IN_HEAP) String(line.c_str()), keyarg_marker, Name::intern("to"), to};
    console_command->apply(args, 4);
}

}  // namespace

int main(int argc, char** argv) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(report_crash);
    init_thread_locals();
    std::vector<LoadedPlugin> loaded;
    if (!load_plugin(bin_folder() + "\\plugins\\rivuvovi.dlx", loaded)) return 1;
    Value* console_command = get_global(Name::intern("ConsoleCommand"));
    if (!console_command) return 1;

    start(console_command, "forever", the_listener());
    for (int i = 0; i < 4; i++) {
        start(console_command, "pattern 67108864 " + std::to_string(i) + " both 4096", the_listener());
        // Nothing but the reader holds these streams.
        start(console_command, "pattern 67108864 " + std::to_string(i) + " both 4096", new (GC_IN_HEAP) StringStream);
    }
    // Collects halfway, so the readers go on writing into streams that only
    // they hold before the host goes down around them.
    DWORD delay_ms = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
    Sleep(delay_ms / 2);
    collect_garbage();
    Sleep(delay_ms / 2);
    return 0;
}
