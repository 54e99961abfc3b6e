#include "host_process.h"

#include "maxscript/maxscript.h"

#include "code_addresses.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>

namespace {

const char* program_name = "mxshost";

// A thread's place: where it runs and where its stack is.
void report_place(const ModuleTable& modules, const CONTEXT& c, int most) {
#ifdef _WIN64
    report_stack(modules, c.Rip, c.Rsp, most);
#else
    report_stack(modules, c.Eip, c.Esp, most);
#endif
}

// A crash ends the process with a message instead of a debugger dialog.
LONG WINAPI report_crash(EXCEPTION_POINTERS* info) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: crashed with exception 0x%08lX at %p\n", program_name,
                 info->ExceptionRecord->ExceptionCode, info->ExceptionRecord->ExceptionAddress);
    std::fprintf(stderr, "%s: the script was at %s\n", program_name, script_position().c_str());
    std::fflush(stderr);
    ModuleTable modules;
    modules.snapshot();
    report_place(modules, *info->ContextRecord, 24);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// ---- the end watchdog ----

struct Watchdog {
    ModuleTable modules;  // taken when armed: the report must not need the loader lock
    DWORD limit_ms = 0;
    DWORD self = 0;
    HANDLE thread = nullptr;
    HANDLE ended = nullptr;  // set when the end came in time
};

Watchdog& the_watchdog() {
    static Watchdog dog;  // one per process; never freed, the thread may outlive every scope
    return dog;
}

// The scan of a stuck thread's stack also finds stale addresses, and a
// thread caught painting inside a message loop has dozens of the system's
// above the script's own: deep enough to reach them.
constexpr int stuck_thread_depth = 64;

void report_thread(const Watchdog& dog, DWORD thread_id) {
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, thread_id);
    if (!thread) return;
    report_line("%s: thread %lu:", program_name, static_cast<unsigned long>(thread_id));
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
        CONTEXT context{};
        context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
        if (GetThreadContext(thread, &context))
            report_place(dog.modules, context, stuck_thread_depth);
    }
    CloseHandle(thread);  // left suspended: the process ends next
}

DWORD WINAPI watch_the_end(void* argument) {
    auto* dog = static_cast<Watchdog*>(argument);
    if (WaitForSingleObject(dog->ended, dog->limit_ms) == WAIT_OBJECT_0) return 0;
    report_line("%s: the process did not end within %lu ms after its scripts; its threads:", program_name,
                static_cast<unsigned long>(dog->limit_ms));
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap != INVALID_HANDLE_VALUE) {
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snap, &entry); more; more = Thread32Next(snap, &entry))
            if (entry.th32OwnerProcessID == GetCurrentProcessId() && entry.th32ThreadID != dog->self)
                report_thread(*dog, entry.th32ThreadID);
        CloseHandle(snap);
    }
    TerminateProcess(GetCurrentProcess(), 4);
    return 0;
}

}  // namespace

void report_crashes_as(const char* program) {
    program_name = program;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(report_crash);
}

void arm_end_watchdog(DWORD limit_ms) {
    Watchdog& dog = the_watchdog();
    if (dog.limit_ms) return;
    dog.limit_ms = limit_ms;
    dog.modules.snapshot();
    dog.ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!dog.ended) return;
    dog.thread = CreateThread(nullptr, 64 * 1024, watch_the_end, &dog, STACK_SIZE_PARAM_IS_A_RESERVATION, &dog.self);
}

void disarm_end_watchdog() {
    Watchdog& dog = the_watchdog();
    if (!dog.thread) return;
    SetEvent(dog.ended);
    WaitForSingleObject(dog.thread, INFINITE);  // it either returns now or is ending the process itself
    CloseHandle(dog.thread);
    CloseHandle(dog.ended);
    dog.thread = dog.ended = nullptr;
}

std::string exe_folder() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of("\\/"));
}

