#include "host_process.h"

#include "maxscript/maxscript.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

// The words on the crashed thread's stack that point into a loaded module:
// likely return addresses, for addr2line (module file, offset from its base).
void print_stack_code_addresses(const CONTEXT* context) {
#ifdef _WIN64
    auto* sp = reinterpret_cast<const uintptr_t*>(context->Rsp);
#else
    auto* sp = reinterpret_cast<const uintptr_t*>(context->Esp);
#endif
    MEMORY_BASIC_INFORMATION stack{};
    VirtualQuery(sp, &stack, sizeof stack);
    auto* end = reinterpret_cast<const uintptr_t*>(static_cast<const char*>(stack.BaseAddress) + stack.RegionSize);
    int shown = 0;
    for (; sp < end && shown < 24; sp++) {
        HMODULE module = nullptr;
        if (*sp < 0x10000) continue;
        if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCSTR>(*sp), &module))
            continue;
        char name[MAX_PATH];
        DWORD n = GetModuleFileNameA(module, name, MAX_PATH);
        const char* base = name + n;
        while (base > name && base[-1] != '\\') base--;
        std::fprintf(stderr, "  %s+0x%lx\n", base, static_cast<unsigned long>(*sp - reinterpret_cast<uintptr_t>(module)));
        shown++;
    }
}

const char* program_name = "mxshost";

// A crash ends the process with a message instead of a debugger dialog.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: crashed with exception 0x%08lX at %p\n", program_name,
                 info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    std::fprintf(stderr, "%s: the script was at %s\n", program_name, script_position().c_str());
    print_stack_code_addresses(info->ContextRecord);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void report_crashes_as(const char* program) {
    program_name = program;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(report_crash);
}

std::string exe_folder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of("\\/"));
}

