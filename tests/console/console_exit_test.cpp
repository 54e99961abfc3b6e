// The host exits while console commands still run, one of them a program
// that never ends: the host neither crashes nor hangs. It runs
// host_exit.ms, then pauses, collects and pauses again before it exits.

#include "tests/host_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConsoleExit, TheHostExitsCleanlyWhileCommandsRun) {
    for (DWORD delay_ms : {0, 5, 20, 50, 100, 200, 400, 800}) {
        std::string pause = "\"sleep " + std::to_string(delay_ms / 2000.0) + "\"";
        HostRun run("host_exit.ms -e " + pause + " -e gc() -e " + pause, HostRun::discard);
        ASSERT_TRUE(run.started()) << "mxshost did not start";
        ASSERT_TRUE(run.ended_within(60000)) << "hangs after " << delay_ms << " ms";
        EXPECT_EQ(run.exit_code(), 0u) << "exit after " << delay_ms << " ms";
        // The program that never ends is still running, in the job.
        EXPECT_GE(run.active_processes(), 1u);
    }
}

}  // namespace
