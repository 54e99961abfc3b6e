// The host's end, seen from outside as a caller of mxshost sees it: after a
// script that leaves everything open (leave_open.ms), the host ends by
// itself, every close handler runs, nothing is written after its last line,
// and its output closes with it, although the programs it started may
// still run. Fifty runs, two at a time (ten with the collector stressed,
// where each takes several times as long).

#include "tests/host_run.h"

#include "maxscript/threads.h"
#include "collector_stats.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What a run may take before it counts as stalled. Starting the host and
// its ten programs can take most of a minute on a busy two-core machine;
// the end itself is bounded by the host's watchdog (15 s after the script,
// exit code 4), so a run that ends with 0 ended in time.
constexpr DWORD stall_limit_ms = 300000;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

int count_of(const std::vector<std::string>& lines, const std::string& line) {
    int n = 0;
    for (const std::string& l : lines) n += l == line;
    return n;
}

void check_run(HostRun& run, int number) {
    SCOPED_TRACE("run " + std::to_string(number));
    ASSERT_TRUE(run.started()) << "mxshost did not start";
    ASSERT_TRUE(run.ended_within(stall_limit_ms)) << "the host stalled";
    ASSERT_TRUE(run.output_closed_within(10000)) << "the host's output stayed open after it ended";
    const std::string& out = run.output();
    EXPECT_EQ(run.exit_code(), 0u) << out;
    std::vector<std::string> lines = lines_of(out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "-- assertions: 1 passed, 0 failed") << "output after the end:\n" << out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    for (const char* closed : {"\"closed everything\"", "\"closed floating\"", "\"closed leftPage\"", "\"closed rightPage\""})
        EXPECT_EQ(count_of(lines, closed), 1) << closed;
    EXPECT_EQ(count_of(lines, "\"script done\""), 1);
    // A program the platform failed to start was started again (leave_open.ms).
    int errors = 0;
    for (const std::string& l : lines) errors += l.find("Error") != std::string::npos && l != "Error creating process.";
    EXPECT_EQ(errors, 0) << out;
    EXPECT_EQ(out.find("crashed"), std::string::npos) << out;
}

TEST(HostEnd, EndsRightAfterAScriptThatLeavesEverythingOpen) {
    const int runs = gc_stress() ? 10 : 50, at_once = 2;
    for (int first = 0; first < runs; first += at_once) {
        std::vector<std::unique_ptr<HostRun>> batch;
        for (int i = 0; i < at_once; i++) batch.push_back(std::make_unique<HostRun>("leave_open.ms", HostRun::capture));
        for (int i = 0; i < at_once; i++) check_run(*batch[i], first + i + 1);
        if (HasFatalFailure()) return;
    }
}

// A close handler that never returns: the watchdog ends the host and names
// the thread that was stuck, instead of the host hanging. The loop does not
// sleep: a sleep runs the message loop, and a thread caught painting there
// has the system's places, not the script's, at the top of its stack.
TEST(HostEnd, TheWatchdogEndsAHostThatDoesNotEnd) {
    HostRun run("--end-limit 2000 -e \"rollout stuck \\\"Stuck\\\" (on stuck close do while true do 0)\" "
                "-e \"createDialog stuck\"",
                HostRun::capture);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.ended_within(stall_limit_ms)) << "the watchdog did not end the host";
    ASSERT_TRUE(run.output_closed_within(10000));
    EXPECT_EQ(run.exit_code(), 4u) << run.output();
    EXPECT_NE(run.output().find("mxshost: the process did not end within 2000 ms after its scripts"), std::string::npos)
        << run.output();
    EXPECT_NE(run.output().find("MAXScrpt.dll+"), std::string::npos) << "no stack of the stuck thread:\n" << run.output();
}

}  // namespace
