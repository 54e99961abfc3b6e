#include "launch.h"

#include "launch_record.h"
#include "reader.h"

#include "maxscript/streams.h"

#include <cstring>
#include <vector>

namespace {

// Room for the program to write ahead of its reader, which takes as much in
// one read: with the system's default of one page, each write of a busy
// program would wait for a read.
constexpr DWORD pipe_buffer_size = 64 * 1024;

// Both ends start inheritable; the read end is taken back at once so that
// only the write end reaches the program.
bool create_pipe(LaunchRecord& record) {
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof(attributes);
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &attributes, pipe_buffer_size)) return false;
    record.read_end.reset(read_end);
    record.write_end.reset(write_end);
    return SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
}

// Hidden, without standard input, standard output and error on the pipe.
bool create_process(LaunchRecord& record, const char* command_line) {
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

}  // namespace

bool launch_console_command(const char* command_line, CharStream* output) {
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
    record->keep_output(output);
    return start_reader(std::move(record));
}
