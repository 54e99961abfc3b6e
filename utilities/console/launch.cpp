#include "launch.h"

#include "launch_record.h"
#include "output_delivery.h"
#include "reader.h"

#include "maxscript/streams.h"
#include "maxscript/threads.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Room for the program to write ahead of its reader, which takes as much in
// one read: with the system's default of one page, each write of a busy
// program would wait for a read.
constexpr DWORD pipe_buffer_size = 64 * 1024;

// A pipe of its own name: its read end is overlapped, so the reader can
// wait for output and for the program's end at once (an anonymous pipe
// cannot be). Only the write end is inheritable.
bool create_pipe(LaunchRecord& record) {
    static LONG pipes_made = 0;
    std::string name = "\\\\.\\pipe\\rivuvovi-console-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(InterlockedIncrement(&pipes_made));
    HANDLE read_end = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                       PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, 0, pipe_buffer_size, 0, nullptr);
    if (read_end == INVALID_HANDLE_VALUE) return false;
    record.read_end.reset(read_end);
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof(inheritable);
    inheritable.bInheritHandle = TRUE;
    HANDLE write_end = CreateFileA(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
    if (write_end == INVALID_HANDLE_VALUE) return false;
    record.write_end.reset(write_end);
    return true;
}

// The system takes a command line of at most this many characters, its
// terminating zero included. A longer one must not reach it: some systems
// keep only part of it and start another program.
constexpr int command_line_limit = 32767;

bool system_takes(const char* command_line) {
    int characters = MultiByteToWideChar(CP_ACP, 0, command_line, -1, nullptr, 0);  // as the system counts them
    return characters > 0 && characters <= command_line_limit;
}

// Hidden, without standard input, standard output and error on the pipe.
bool create_process(LaunchRecord& record, const char* command_line) {
    if (!system_takes(command_line)) return false;
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullptr;
    startup.hStdOutput = record.write_end.get();
    startup.hStdError = record.write_end.get();
    // CreateProcessA may write into the command line.
    std::vector<char> line(command_line, command_line + std::strlen(command_line) + 1);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return false;
    record.process.reset(info.hProcess);
    record.primary_thread.reset(info.hThread);
    record.process_id = info.dwProcessId;
    record.thread_id = info.dwThreadId;
    return true;
}

const char reader_error[] = "Error creating reader thread.\n";

}  // namespace

bool launch_console_command(const char* command_line, CharStream* output) {
    if (!prepare_output_delivery()) {
        output->puts(reader_error);
        return false;
    }
    auto record = std::make_unique<LaunchRecord>();
    if (!create_pipe(*record)) {
        output->puts("Error creating pipe\n");
        return false;
    }
    if (!create_process(*record, command_line)) {
        output->puts("Error creating process.\n");
        return false;
    }
    // The program has its copy; programs started later must not inherit one.
    SetHandleInformation(record->write_end.get(), HANDLE_FLAG_INHERIT, 0);
    // Kept alive until the reader's last entry reaches the main thread.
    protect_value(output);
    record->output = output;
    if (start_reader(record)) return true;
    // Without a reader nobody would see the output or the end: the program
    // must not run on unseen (a retry would start a second copy).
    TerminateProcess(record->process.get(), 1);
    WaitForSingleObject(record->process.get(), 5000);
    record.reset();
    unprotect_value(output);
    output->puts(reader_error);
    return false;
}
