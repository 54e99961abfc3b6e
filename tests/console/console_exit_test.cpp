// The host exits while console commands still run, one of them a program
// that never ends: the host neither crashes nor hangs. It runs
// host_exit.ms, then pauses, collects and pauses again before it exits.

#include "bin_folder.h"
#include "utilities/console/unique_handle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// The host and every program it starts live in one job, so the test can end
// what the host left running.
struct HostRun {
    UniqueHandle job{CreateJobObjectA(nullptr, nullptr)};
    UniqueHandle process;

    explicit HostRun(DWORD delay_ms) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));

        SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
        UniqueHandle null_device(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                             OPEN_EXISTING, 0, nullptr));
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = null_device.get();
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::string pause = "\"sleep " + std::to_string(delay_ms / 2000.0) + "\"";
        std::string line = "\"" + bin_folder() + "\\mxshost.exe\" host_exit.ms -e " + pause + " -e gc() -e " + pause;
        PROCESS_INFORMATION info{};
        if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                            &info))
            return;
        process.reset(info.hProcess);
        UniqueHandle thread(info.hThread);
        AssignProcessToJobObject(job.get(), process.get());
        ResumeThread(thread.get());
    }
    ~HostRun() { TerminateJobObject(job.get(), 9); }

    DWORD active_processes() {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
        QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &accounting, sizeof(accounting),
                                  nullptr);
        return accounting.ActiveProcesses;
    }
};

TEST(ConsoleExit, TheHostExitsCleanlyWhileCommandsRun) {
    for (DWORD delay_ms : {0, 5, 20, 50, 100, 200, 400, 800}) {
        HostRun run(delay_ms);
        ASSERT_TRUE(run.process) << "mxshost did not start";
        ASSERT_EQ(WaitForSingleObject(run.process.get(), 60000), WAIT_OBJECT_0) << "hangs after " << delay_ms << " ms";
        DWORD code = 0;
        GetExitCodeProcess(run.process.get(), &code);
        EXPECT_EQ(code, 0u) << "exit after " << delay_ms << " ms";
        // The program that never ends is still running, in the job.
        EXPECT_GE(run.active_processes(), 1u);
    }
}

}  // namespace
