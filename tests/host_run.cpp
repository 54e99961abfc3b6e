/*
 * Starts mxshost inside a job object and, when asked to capture, collects its output through a
 * pipe on a second thread. The constructor does all the starting and returns early on failure,
 * which started() then reports, so callers ask that first. The text belongs to the reader thread
 * until output_closed_within() answers true.
 */
#include "host_run.h"

#include "host_process.h"

HostRun::HostRun(const std::string& arguments, Output output) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job_.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits);
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    UniqueHandle write_end;
    if (output == capture) {
        HANDLE read = nullptr, write = nullptr;
        if (!CreatePipe(&read, &write, &inheritable, 0)) return;
        read_end_.reset(read);
        write_end.reset(write);
        // The attributes made both ends inheritable. The child is to get the write end alone.
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        startup.hStdOutput = startup.hStdError = write;
    } else {
        write_end.reset(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                    OPEN_EXISTING, 0, nullptr));
        startup.hStdOutput = write_end.get();
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    std::string line = "\"" + exe_folder() + "\\mxshost.exe\" " + arguments;
    PROCESS_INFORMATION info{};
    // Created suspended so that it joins the job before it runs. A program it started earlier
    // would be outside the job and outlive the run.
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &info))
        return;
    process_.reset(info.hProcess);
    UniqueHandle thread(info.hThread);
    AssignProcessToJobObject(job_.get(), process_.get());
    ResumeThread(thread.get());
    write_end.reset();  // the host holds the only write end now
    if (read_end_) reader_.reset(CreateThread(nullptr, 0, read_output, this, 0, nullptr));
}

HostRun::~HostRun() {
    // Ending the job comes first: it closes the write ends its processes hold, which lets the
    // reader finish. The wait then keeps the pipe and the text alive until the thread has stopped
    // using them.
    TerminateJobObject(job_.get(), 9);
    if (reader_) WaitForSingleObject(reader_.get(), INFINITE);
}

DWORD WINAPI HostRun::read_output(void* run) {
    auto* r = static_cast<HostRun*>(run);
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(r->read_end_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) r->text_.append(buffer, got);
    return 0;
}

bool HostRun::started() const { return process_ && (!read_end_ || reader_); }

bool HostRun::ended_within(DWORD ms) const { return WaitForSingleObject(process_.get(), ms) == WAIT_OBJECT_0; }

DWORD HostRun::exit_code() const {
    // Ask after ended_within() has answered true: a process still running yields STILL_ACTIVE.
    DWORD code = 0;
    GetExitCodeProcess(process_.get(), &code);
    return code;
}

DWORD HostRun::active_processes() const {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    QueryInformationJobObject(job_.get(), JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr);
    return accounting.ActiveProcesses;
}

bool HostRun::output_closed_within(DWORD ms) const {
    // Without capture there is no reader, and the answer is true at once.
    return !reader_ || WaitForSingleObject(reader_.get(), ms) == WAIT_OBJECT_0;
}
