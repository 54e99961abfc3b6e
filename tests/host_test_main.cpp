// The main of every C++ test program: GoogleTest runs the tests on the
// process's first thread, which is the host's main thread here, then the
// host ends in order as mxshost's does, under the same watchdog.

#include "host_end.h"
#include "host_process.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    report_crashes_as("test");
    testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    arm_end_watchdog(15000);
    end_host();
    end_process(status);
}
