// Many commands at once, each writing a 4 MB pattern over standard output
// and error into its own stream, while the main thread writes to the
// listener and into those same streams and collects in a loop: every byte
// of every command arrives, in order.

#include "console_support.h"
#include "pattern.h"

#include "utilities/console/unique_handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int command_count = 32;
constexpr size_t command_bytes = 4u << 20;
constexpr char mark = '#';  // never part of a pattern

struct Command {
    StringStream* stream;
    unsigned seed;
    size_t marks = 0;  // written into the stream by the main thread
    bool complete() { return stream->length() == command_bytes + marks; }
};

TEST(ConsoleReliability, ThirtyTwoCommandsOfFourMegabytesLoseNothing) {
    ScopedAllocFrame frame;
    std::vector<Command> commands;
    DWORD start = GetTickCount();
    for (int i = 0; i < command_count; i++) {
        auto* stream = new (GC_IN_HEAP) StringStream;
        root_in_frame(stream);
        commands.push_back({stream, 100u + i});
        std::string arguments = "pattern " + std::to_string(command_bytes) + " " + std::to_string(100 + i) + " both 3000";
        ASSERT_EQ(console_command(fixture(arguments), stream), true_value);
    }

    size_t rounds = 0;
    bool all_complete = eventually([&] {
        rounds++;
        Command& target = commands[rounds % command_count];
        target.stream->putch(mark);
        target.marks++;
        if (rounds % 64 == 0) the_listener()->puts(".");
        for (int i = 0; i < 100; i++) new (GC_IN_HEAP) String("garbage for the collector");
        collect_garbage();
        return std::all_of(commands.begin(), commands.end(), [](Command& c) { return c.complete(); });
    });
    DWORD elapsed = GetTickCount() - start;
    the_listener()->puts("\n");
    EXPECT_TRUE(all_complete);

    for (Command& c : commands) {
        std::string text = c.stream->contents();
        size_t marks = std::count(text.begin(), text.end(), mark);
        text.erase(std::remove(text.begin(), text.end(), mark), text.end());
        EXPECT_EQ(marks, c.marks) << "seed " << c.seed;
        EXPECT_TRUE(text == pattern_text(c.seed, command_bytes)) << "seed " << c.seed << ": " << text.size() << " bytes";
    }
    std::printf("%d commands x %zu bytes in %lu ms, %zu collections and stream writes by the main thread\n",
                command_count, command_bytes, elapsed, rounds);
}

// Each reader reserves only a small stack, so hundreds of commands run at
// once: 200 programs wait at a gate, all started and read together.
TEST(ConsoleReliability, TwoHundredCommandsRunAtOnce) {
    constexpr int many = 200;
    constexpr size_t bytes = 20000;
    FixtureWatch watch;
    std::string event_name = "rivuvovi-console-many-" + std::to_string(GetCurrentProcessId());
    UniqueHandle gate(CreateEventA(nullptr, TRUE, FALSE, event_name.c_str()));
    ASSERT_TRUE(gate);
    ScopedAllocFrame frame;
    std::vector<StringStream*> streams;
    for (int i = 0; i < many; i++) {
        streams.push_back(static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream)));
        std::string arguments = "gated " + event_name + " " + std::to_string(bytes) + " " + std::to_string(1000 + i);
        ASSERT_EQ(console_command(fixture(arguments), streams.back()), true_value) << "command " << i << ": "
                                                                                 << streams.back()->contents();
    }
    EXPECT_EQ(watch.started().size(), static_cast<size_t>(many));  // all running together
    SetEvent(gate.get());
    // Two hundred programs on a loaded machine take long to write it all:
    // the wait fails when output stops arriving, not after a fixed time.
    EXPECT_TRUE(eventually_while_progressing(
        [&] { return std::all_of(streams.begin(), streams.end(), [&](StringStream* s) { return s->length() == bytes; }); },
        [&] {
            size_t arrived = 0;
            for (StringStream* s : streams) arrived += s->length();
            return arrived;
        }));
    for (int i = 0; i < many; i++) EXPECT_TRUE(streams[i]->contents() == pattern_text(1000 + i, bytes)) << "command " << i;
}

}  // namespace
