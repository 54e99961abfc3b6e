#include "launch.h"

#include "launch_record.h"
#include "output_delivery.h"
#include "reader.h"

#include "max/notify.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Room for the program to write ahead of its reader: with the system's
// default of one page, each write of a busy program would wait for a read.
// Four of the reader's reads, so the program goes on writing while the
// reader pauses to let output gather (reader.cpp).
constexpr DWORD pipe_buffer_size = 256 * 1024;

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

// The one handle a program inherits: its pipe's write end. Without the
// list it would inherit every inheritable handle of the host (the host's
// own output among them), and a program that runs on would hold them open
// after the host has ended.
class InheritOnly {
public:
    explicit InheritOnly(HANDLE handle) : handle_(handle) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
        if (UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &handle_, sizeof handle_, nullptr,
                                      nullptr))
            list_ = list;
        else
            DeleteProcThreadAttributeList(list);
    }
    ~InheritOnly() {
        if (list_) DeleteProcThreadAttributeList(list_);
    }
    InheritOnly(const InheritOnly&) = delete;
    InheritOnly& operator=(const InheritOnly&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

private:
    HANDLE handle_;  // the list points at it
    std::vector<char> storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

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
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = nullptr;
    startup.StartupInfo.hStdOutput = record.write_end.get();
    startup.StartupInfo.hStdError = record.write_end.get();
    InheritOnly inherit(record.write_end.get());
    startup.lpAttributeList = inherit.list();
    if (!inherit.list()) return false;
    // CreateProcessA may write into the command line.
    std::vector<char> line(command_line, command_line + std::strlen(command_line) + 1);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                        &startup.StartupInfo, &info))
        return false;
    record.process.reset(info.hProcess);
    record.primary_thread.reset(info.hThread);
    return true;
}

const char reader_error[] = "Error creating reader thread.\n";

// The host's end: no reader may run, or touch a stream or this module, after
// it. What they read so far still reaches its streams.
void settle_console_commands(void*, NotifyInfo*) {
    stop_readers();
    finish_output_delivery();
}

// Settles at the host's end once a command ran; let go of when the module
// is unloaded, which no reader outlives (each holds the module).
class SettleAtHostEnd {
public:
    void arm() {
        if (!armed_) armed_ = RegisterNotification(settle_console_commands, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
    }
    ~SettleAtHostEnd() {
        if (armed_) UnRegisterNotification(settle_console_commands, nullptr, NOTIFY_SYSTEM_SHUTDOWN);
    }

private:
    bool armed_ = false;
} settle_at_host_end;

}  // namespace

bool launch_console_command(const char* command_line, CharStream* output) {
    if (!prepare_output_delivery()) {
        output->puts(reader_error);
        return false;
    }
    settle_at_host_end.arm();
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
    record->output = output;
    record->output_protection = ProtectedValue(output);
    if (start_reader(record)) return true;
    // Without a reader nobody would see the output or the end: the program
    // must not run on unseen (a retry would start a second copy).
    TerminateProcess(record->process.get(), 1);
    WaitForSingleObject(record->process.get(), 5000);
    record.reset();  // on the main thread: the stream's protection ends with it
    output->puts(reader_error);
    return false;
}
