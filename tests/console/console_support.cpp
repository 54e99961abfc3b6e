/*
 * Loads the plugin, calls its ConsoleCommand primitive as a script would, and observes the
 * outcome. The primitive is looked up on the first call and reused until the cache is reset.
 * Output lands in a Recording shared between stream and test, and the waits pump window messages
 * so that it can arrive.
 */
#include "console_support.h"

#include "bin_folder.h"
#include "plugins.h"

#include "utilities/console/unique_handle.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Returned by reference, so the lookup and the reset work on the same slot.
Value*& cached_primitive() {
    static Value* primitive = nullptr;
    return primitive;
}

Value* console_command_primitive() {
    Value*& primitive = cached_primitive();
    // A null result is not remembered as a failure: the next call loads and looks up again.
    if (!primitive) {
        std::vector<LoadedPlugin> loaded;
        init_thread_locals();
        if (!load_plugin(bin_folder() + "\\plugins\\rivuvovi.dlx", loaded)) ADD_FAILURE() << "rivuvovi.dlx did not load";
        primitive = get_global(Name::intern("ConsoleCommand"));
    }
    return primitive;
}

}  // namespace

void reset_console_command_primitive() { cached_primitive() = nullptr; }

RecordingStream::RecordingStream(std::shared_ptr<Recording> recording)
    : CharStream(&CharStream_class), recording_(std::move(recording)) {}

// The Recording is shared, so the flag set here stays readable once the stream is gone.
RecordingStream::~RecordingStream() { recording_->destroyed = true; }

std::string RecordingStream::text() {
    Lock hold(this);
    return recording_->text;
}

void RecordingStream::write_locked(const char* text, size_t length) {
    recording_->text.append(text, length);
    recording_->writes.push_back(length);
}

Value* console_command(const std::vector<Value*>& positional, Value* to) {
    Value* primitive = console_command_primitive();
    if (!primitive) throw RuntimeError("ConsoleCommand is not registered");
    std::vector<Value*> args = positional;
    // A keyword argument travels as three values after the positional ones: one command with a
    // target makes four arguments.
    if (to) args.insert(args.end(), {keyarg_marker, Name::intern("to"), to});
    return primitive->apply(args.data(), static_cast<int>(args.size()));
}

Value* console_command(const std::string& command_line, Value* to) {
    ScopedAllocFrame frame;  // `to` may be held by nothing else while the text is made
    if (to) root_in_frame(to);
    return console_command({root_in_frame(new (GC_IN_HEAP) String(command_line.c_str()))}, to);
}

std::string fixture(const std::string& arguments) {
    return "\"" + bin_folder() + "\\console_fixture.exe\" " + arguments;
}

void pump_messages(DWORD ms) {
    // The queue is drained before the time is checked, so even 0 ms handles what is pending.
    for (DWORD start = GetTickCount();;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= ms) return;
        // Wakes early for new input. With 300 ms asked and 120 gone it waits at most 180; the
        // return above keeps the subtraction from wrapping.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}

bool collected(const Recording& recording) {
    return eventually([&] {
        collect_garbage();
        return recording.destroyed;
    });
}

namespace {

// Programs started from this process whose image is the fixture.
std::vector<DWORD> running_fixtures() {
    std::vector<DWORD> found;
    HANDLE raw = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (raw == INVALID_HANDLE_VALUE) return found;
    UniqueHandle snapshot(raw);
    PROCESSENTRY32 entry{};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry))
        if (entry.th32ParentProcessID == GetCurrentProcessId() && _stricmp(entry.szExeFile, "console_fixture.exe") == 0)
            found.push_back(entry.th32ProcessID);
    return found;
}

}  // namespace

FixtureWatch::FixtureWatch() : before_(running_fixtures()) {}

FixtureWatch::~FixtureWatch() {
    for (DWORD id : started()) {
        UniqueHandle program(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
        if (!program) continue;
        TerminateProcess(program.get(), 9);
        // TerminateProcess only starts the ending, so wait, but no longer than ten seconds.
        WaitForSingleObject(program.get(), 10000);
    }
}

std::vector<DWORD> FixtureWatch::started() const {
    // With 10 and 20 before and 20 and 30 now, only 30 is returned.
    std::vector<DWORD> now = running_fixtures(), added;
    for (DWORD id : now)
        if (std::find(before_.begin(), before_.end(), id) == before_.end()) added.push_back(id);
    return added;
}
