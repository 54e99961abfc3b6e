// One mxshost run started by a test, as a caller of the host starts it: the
// host and every program it starts live in a job of their own, which is
// ended when the run goes.
#pragma once

#include "utilities/console/unique_handle.h"

#include <windows.h>

#include <string>

class HostRun {
public:
    // capture: standard output and error go to a pipe read meanwhile;
    // discard: output to NUL, errors to this process's standard error.
    enum Output { capture, discard };
    HostRun(const std::string& arguments, Output output);
    ~HostRun();
    HostRun(const HostRun&) = delete;
    HostRun& operator=(const HostRun&) = delete;

    bool started() const;
    bool ended_within(DWORD ms) const;
    DWORD exit_code() const;
    DWORD active_processes() const;  // of the job: the host and what it started
    // Captured output, complete once the pipe is closed; false when it
    // stays open that long.
    bool output_closed_within(DWORD ms) const;
    const std::string& output() const { return text_; }

private:
    static DWORD WINAPI read_output(void* run);

    UniqueHandle job_{CreateJobObjectA(nullptr, nullptr)};
    UniqueHandle process_;
    UniqueHandle read_end_;
    UniqueHandle reader_;
    std::string text_;
};
