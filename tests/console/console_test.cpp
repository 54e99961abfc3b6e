// ConsoleCommand against real programs: what reaches the stream, when, and
// that the stream lives exactly as long as its reader needs it.

#include "console_support.h"
#include "tests/kept_values.h"
#include "pattern.h"

#include "utilities/console/unique_handle.h"
#include "collector_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// A fresh stream, held by the test until let_go (or the end of the scope):
// after that only a reader keeps it.
struct Target {
    std::shared_ptr<Recording> recording = std::make_shared<Recording>();
    RecordingStream* stream = new (GC_IN_HEAP) RecordingStream(recording);
    bool held = (protect_value(stream), true);

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() { let_go(); }
    void let_go() {
        if (held) unprotect_value(stream);
        held = false;
    }
};

// Runs the fixture into a fresh stream and waits until its reader has ended.
std::shared_ptr<Recording> run_to_end(const std::string& arguments) {
    Target target;
    EXPECT_EQ(console_command(fixture(arguments), target.stream), true_value);
    target.let_go();
    EXPECT_TRUE(collected(*target.recording)) << "the reader of '" << arguments << "' kept its stream";
    return target.recording;
}

// Makes a stream the thread's current output stream for a scope.
class CurrentOutput {
public:
    explicit CurrentOutput(CharStream* stream) : saved_(thread_locals()->current_stdout) {
        thread_locals()->current_stdout = stream;
    }
    ~CurrentOutput() { thread_locals()->current_stdout = saved_; }

private:
    CharStream* saved_;
};

TEST(ConsoleCommand, ALongLineArrivesInChunksThatConcatenateToIt) {
    auto recording = run_to_end("line 10000");
    EXPECT_EQ(recording->text, long_line(10000));
    EXPECT_GE(recording->writes.size(), 3u);
    for (size_t length : recording->writes) EXPECT_LE(length, 4095u);
}

TEST(ConsoleCommand, StandardOutputAndErrorArriveInPipeOrder) {
    for (const char* where : {"out", "err", "both"}) {
        auto recording = run_to_end(std::string("pattern 100000 5 ") + where + " 1000");
        EXPECT_EQ(recording->text, pattern_text(5, 100000)) << where;
    }
}

TEST(ConsoleCommand, TheProgramHasNoStandardInput) { EXPECT_EQ(run_to_end("stdin")->text, "stdin none\n"); }

TEST(ConsoleCommand, ZeroBytesAloneAreLeftOut) {
    EXPECT_EQ(run_to_end("zeros")->text, without_zeros(text_with_zeros()));
}

// A run of zero bytes that fills whole chunks of the stream, two or more
// in a row, then text: the text after the run arrives whole.
TEST(ConsoleCommand, TextAfterALongRunOfZeroBytesArrivesWhole) {
    for (int zeros : {4095, 8190, 8191, 12285, 12290, 20000}) {
        SCOPED_TRACE(zeros);
        auto recording = run_to_end("zero_run " + std::to_string(zeros) + " after-the-zeros");
        EXPECT_EQ(recording->text, "after-the-zeros");
    }
}

// Each write goes out only once the one before it has arrived, so each is
// a read of its own; whatever lies around the zero bytes arrives, in order.
TEST(ConsoleCommand, ZeroBytesAloneAreLeftOutWhereverTheReadsFall) {
    std::string event_name = "rivuvovi-console-apart-" + std::to_string(GetCurrentProcessId());
    UniqueHandle next(CreateEventA(nullptr, FALSE, FALSE, event_name.c_str()));  // one write a setting
    ASSERT_TRUE(next);
    Target target;
    ASSERT_EQ(console_command(fixture("zeros_apart " + event_name), target.stream), true_value);
    std::string written;
    for (const std::string& part : zero_byte_writes()) {
        written += part;
        SetEvent(next.get());
        std::string expected = without_zeros(written);
        EXPECT_TRUE(eventually([&] { return target.stream->text() == expected; }))
            << "after " << written.size() << " bytes: " << target.stream->text();
    }
    target.let_go();
    EXPECT_TRUE(collected(*target.recording));
    EXPECT_EQ(target.recording->text, "start\nabcdef\nghijkl\nmn\nxy\n");
}

TEST(ConsoleCommand, ReturnsTrueBeforeTheProgramHasWrittenAnything) {
    std::string event_name = "rivuvovi-console-gate-" + std::to_string(GetCurrentProcessId());
    UniqueHandle gate(CreateEventA(nullptr, TRUE, FALSE, event_name.c_str()));
    ASSERT_TRUE(gate);
    Target target;
    EXPECT_EQ(console_command(fixture("gate " + event_name + " opened"), target.stream), true_value);
    EXPECT_EQ(target.stream->text(), "");
    target.let_go();
    SetEvent(gate.get());
    EXPECT_TRUE(collected(*target.recording));
    EXPECT_EQ(target.recording->text, "opened");
}

TEST(ConsoleCommand, WritesToTheCurrentOutputStreamByDefault) {
    Target target;
    {
        CurrentOutput current(target.stream);
        EXPECT_EQ(console_command(fixture("silent 0")), true_value);
    }
    target.let_go();
    EXPECT_TRUE(collected(*target.recording));
    EXPECT_EQ(target.recording->text, "done\n");
}

// What the refusals answer is a script's to see; that they start no program
// and write to no stream is not.
TEST(ConsoleCommand, ARefusedCallStartsNothingAndWritesNothing) {
    FixtureWatch watch;
    Target fallback, given;
    Value* command = kept(new (GC_IN_HEAP) String(fixture("forever").c_str()));
    struct Case {
        std::vector<Value*> positional;
        Value* to;
    };
    const Case cases[] = {{{command}, kept(Integer::intern(5))},
                          {{command}, kept(new (GC_IN_HEAP) String("s"))},
                          {{command, command}, nullptr},
                          {{command, command}, given.stream},
                          {{}, given.stream}};
    {
        CurrentOutput current(fallback.stream);
        for (const Case& c : cases) {
            try {
                EXPECT_EQ(console_command(c.positional, c.to), false_value);
            } catch (const ArgCountError&) {
            }
        }
    }
    EXPECT_TRUE(watch.started().empty());
    EXPECT_EQ(fallback.stream->text(), "");
    EXPECT_EQ(given.stream->text(), "");
}

// The system takes a command line of 32,766 characters and its terminating
// zero. A longer one is refused like a program that cannot start and starts
// nothing, not even the program named by what is left when the length is
// cut to 16 bits (65,536 + 12 characters leave "cmd /c echo ").
TEST(ConsoleCommand, ACommandLineLongerThanTheSystemTakesStartsNothing) {
    struct Case {
        std::string head;
        size_t length;
        const char* watched;  // the program the head names
    };
    std::string forever = fixture("forever ");
    const Case cases[] = {
        {fixture("cmdline "), 32767, "console_fixture.exe"},
        {fixture("cmdline "), 32768, "console_fixture.exe"},
        {"cmd /c echo ", 65536 + 12, "cmd.exe"},
        {forever, 65536 + forever.size(), "console_fixture.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        FixtureWatch watch(c.watched);
        std::string line = c.head;
        line.resize(c.length, 'x');
        Target target;
        EXPECT_EQ(console_command(line, target.stream), false_value);
        EXPECT_EQ(target.stream->text(), "Error creating process.\n");
        EXPECT_TRUE(watch.started().empty());
    }
    std::string arguments = "cmdline ";
    arguments.resize(32766 - fixture("").size(), 'x');  // the longest line the system takes
    EXPECT_EQ(run_to_end(arguments)->text, "32766\n");
}

TEST(ConsoleCommand, AStreamOnlyItsReaderHoldsLivesUntilTheReaderEnds) {
    ASSERT_TRUE(gc_poisoning()) << "a use after free would go unnoticed";
    std::shared_ptr<Recording> recording;
    {
        Target target;
        recording = target.recording;
        // 40 writes, 20 ms apart: the reader runs for most of a second.
        EXPECT_EQ(console_command(fixture("pattern 4000 9 out 100 20"), target.stream), true_value);
    }
    int collections_survived = 0;
    EXPECT_TRUE(eventually([&] {
        collect_garbage();
        if (!recording->destroyed) collections_survived++;
        return recording->destroyed;
    }));
    EXPECT_EQ(recording->text, pattern_text(9, 4000));
    EXPECT_GT(collections_survived, 40);
}

TEST(ConsoleCommand, AProgramEndedFromOutsideEndsItsReader) {
    FixtureWatch watch;
    Target target;
    ASSERT_EQ(console_command(fixture("forever"), target.stream), true_value);
    ASSERT_TRUE(eventually([&] { return target.stream->text().find('\n') != std::string::npos; }));
    std::string announced = target.stream->text();
    ASSERT_EQ(announced.rfind("pid ", 0), 0u) << announced;
    DWORD pid = std::strtoul(announced.c_str() + 4, nullptr, 10);
    UniqueHandle program(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
    ASSERT_TRUE(program);
    TerminateProcess(program.get(), 9);
    target.let_go();
    EXPECT_TRUE(collected(*target.recording));
    EXPECT_EQ(target.recording->text, announced);
}

}  // namespace
