// Helpers of the ConsoleCommand tests: the primitive as the host calls it,
// the fixture program, and a stream that records what reaches it.
#pragma once

#include "maxscript/maxscript.h"

#include <memory>
#include <string>
#include <vector>

// What a RecordingStream received; it outlives the stream, so a test can
// still read it after the collector has freed the stream.
struct Recording {
    std::string text;
    std::vector<size_t> writes;  // the length of each write, in order
    bool destroyed = false;
};

// A plain CharStream that records each write as one unit.
class RecordingStream : public CharStream {
public:
    explicit RecordingStream(std::shared_ptr<Recording> recording);
    ~RecordingStream() override;

    std::string text();  // a copy, taken under the stream's lock

protected:
    void write_locked(const char* text, size_t length) override;

private:
    std::shared_ptr<Recording> recording_;
};

// Calls ConsoleCommand with the positional arguments and then, when `to` is
// given, `to:<to>`.
Value* console_command(const std::vector<Value*>& positional, Value* to = nullptr);
Value* console_command(const std::string& command_line, Value* to = nullptr);

// After the host unloaded the module: the next call loads it again.
void reset_console_command_primitive();

// The command line that runs the fixture with the given arguments.
std::string fixture(const std::string& arguments);

// Collects until the stream behind the recording is freed, which happens
// only once its reader has let it go. False if that takes more than a minute.
bool collected(const Recording& recording);

// Handles this thread's window messages for up to ms milliseconds, as the
// host's main thread does while a script sleeps: console output reaches its
// streams only then.
void pump_messages(DWORD ms);

// Polls the condition, pumping meanwhile (a bounded wait for another
// thread, not a timing).
template <class Condition>
bool eventually(Condition condition) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < 60000; pump_messages(2))
        if (condition()) return true;
    return false;
}

// Like eventually, for a wait whose length grows with the machine's load:
// it gives up only when the measure of progress has not grown for a minute.
template <class Condition, class Progress>
bool eventually_while_progressing(Condition condition, Progress progress) {
    auto last = progress();
    for (DWORD since = GetTickCount(); GetTickCount() - since < 60000; pump_messages(2)) {
        if (condition()) return true;
        auto now = progress();
        if (now != last) last = now, since = GetTickCount();
    }
    return false;
}

// Fixture programs (or other programs of the image name given) that this
// process started during a scope; those still running at its end are
// ended, so a failing test leaves none behind.
class FixtureWatch {
public:
    explicit FixtureWatch(std::string image = "console_fixture.exe");
    ~FixtureWatch();
    FixtureWatch(const FixtureWatch&) = delete;
    FixtureWatch& operator=(const FixtureWatch&) = delete;

    std::vector<DWORD> started() const;  // process ids, still running

private:
    std::string image_;
    std::vector<DWORD> before_;
};
