// The host ends and unloads the module while a console command still
// streams: at the shutdown broadcast the reader stops wherever it waits,
// what it read reaches the stream, and once the module is unloaded no
// reader holds it, touches it or writes to the stream again. The program
// itself is not ended.

#include "console_support.h"
#include "pattern.h"
#include "plugins.h"

#include "max/notify.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* arguments;
    bool pump_on;  // false: once output flows, the queue fills while nobody delivers, and the reader waits for room
    const char* waits;
    bool writes;  // the pattern of seed 7 on standard output
};

TEST(ConsoleUnload, TheReaderNeverTouchesTheModuleAfterItsUnload) {
    const Case cases[] = {
        {"pattern 40000000 7 out 65536", false, "for room in the queue", true},
        {"pattern 40000000 7 out 4096 5", true, "for the pipe", true},
        {"silent 60000", true, "for the program", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("a reader waiting ") + c.waits);
        FixtureWatch watch;
        auto recording = std::make_shared<Recording>();
        RecordingStream* stream = new (GC_IN_HEAP) RecordingStream(recording);
        protect_value(stream);
        ASSERT_EQ(console_command(fixture(c.arguments), stream), true_value);
        // However slow the program's start, the end comes while it writes.
        if (c.writes) {
            ASSERT_TRUE(eventually([&] { return !recording->text.empty(); }));
        }
        if (c.pump_on) pump_messages(300);
        else Sleep(2000);

        BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
        std::string delivered = recording->text;
        unload_plugins();
        EXPECT_EQ(GetModuleHandleA("rivuvovi.dlx"), nullptr) << "something still holds the module";
        // A program that writes on meets a closed pipe; a silent one is left running.
        if (!c.writes) {
            EXPECT_EQ(watch.started().size(), 1u) << "the program should go on";
        }
        pump_messages(500);
        EXPECT_EQ(recording->text.size(), delivered.size()) << "output reached the stream after the end";
        if (c.writes) {
            EXPECT_FALSE(delivered.empty());
            EXPECT_EQ(delivered, pattern_text(7, delivered.size())) << "what was read arrives whole and in order";
        }
        unprotect_value(stream);
        EXPECT_TRUE(collected(*recording)) << "the stream is still held";
        if (HasFailure()) return;
        // The next case loads the module again.
        reset_console_command_primitive();
    }
}

}  // namespace
