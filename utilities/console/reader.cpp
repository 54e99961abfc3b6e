// The reader: carries the program's output from the pipe to the main
// thread until the program has ended and the pipe holds nothing more.
//
// It waits for output and for the program's end together, so a line is on
// its way the moment it is written and a silent program costs nothing. It
// runs no script code and touches no script value or stream: it queues
// what it reads for the main thread (output_delivery.h).

#include "reader.h"

#include "output_delivery.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace {

// Set when the host ends: every reader stops at once, wherever it waits.
HANDLE stop_event() {
    static HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // lives as long as the module
    return stop;
}

// Set and cleared with the event; a reader looks at it before every read,
// which must not cost a call into the system.
std::atomic<bool> stop_requested{false};

bool stopping() { return stop_requested.load(); }

// The most that one read takes from the pipe, a quarter of what it holds:
// a busy program costs one read per this much output.
constexpr DWORD read_limit = 64 * 1024;
// The reader's whole stack: it keeps its buffer on the heap and calls little,
// so hundreds of commands can run at once.
constexpr SIZE_T reader_stack_size = 64 * 1024;

// While a program writes in pieces smaller than a read takes, the reader
// pauses this long after each read: the pipe gathers the next pieces
// meanwhile and one read takes them all, where reading every piece as it
// comes costs a read (calls into the system, a wake-up of this thread) per
// piece. The main thread takes output in batches up to 10 ms apart, so the
// output reaches its stream no later for it.
constexpr DWORD gather_ms = 1;

// Whether a pause of gather_ms lasts about that long. Where the system's
// sleep is coarse (ticks of 10 to 16 ms), a fast program would wait on a
// full pipe for most of each pause: readers then read at once.
bool pauses_are_short() {
    static const bool short_enough = [] {
        LARGE_INTEGER frequency, before, after;
        QueryPerformanceFrequency(&frequency);
        LONGLONG shortest = -1;
        for (int i = 0; i < 3; i++) {  // the shortest of a few: a busy machine lengthens some
            QueryPerformanceCounter(&before);
            Sleep(gather_ms);
            QueryPerformanceCounter(&after);
            LONGLONG took = after.QuadPart - before.QuadPart;
            if (shortest < 0 || took < shortest) shortest = took;
        }
        return shortest * 1000 < 3 * gather_ms * frequency.QuadPart;
    }();
    return short_enough;
}

// After a read: a pause when it took less than a full buffer (a full one
// means more may be waiting, and the program may be waiting for room).
void gather_after(size_t bytes_read) {
    if (bytes_read < read_limit && pauses_are_short()) Sleep(gather_ms);
}

// One overlapped read at a time on the pipe's read end.
class PipeReader {
public:
    explicit PipeReader(HANDLE pipe) : pipe_(pipe), done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), buffer_(read_limit) {
        overlapped_.hEvent = done_.get();
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool ready() const { return done_ != nullptr; }
    HANDLE done_event() const { return done_.get(); }

    enum Started { failed, pending, completed };
    // Starts a read; while output flows it completes at once.
    Started start() {
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = done_.get();
        if (ReadFile(pipe_, buffer_.data(), read_limit, nullptr, &overlapped_)) return completed;
        return GetLastError() == ERROR_IO_PENDING ? pending : failed;
    }
    // The bytes of the finished read (waiting for it when asked); an empty
    // string when it failed or was cancelled without data.
    std::string finish(bool wait) {
        DWORD got = 0;
        if (!GetOverlappedResult(pipe_, &overlapped_, &got, wait)) return std::string();
        return std::string(buffer_.data(), got);
    }
    void cancel() { CancelIo(pipe_); }
    DWORD waiting() const {
        DWORD bytes = 0;
        return PeekNamedPipe(pipe_, nullptr, 0, nullptr, &bytes, nullptr) ? bytes : 0;
    }

private:
    HANDLE pipe_;
    UniqueHandle done_;
    OVERLAPPED overlapped_{};
    std::vector<char> buffer_;
};

// After the program's end every byte it wrote is in the pipe: a read that
// was under way keeps what it got, then the rest is read while any waits.
// A child of the program that still holds the pipe open does not keep the
// command alive.
void drain_after_end(PipeReader& reader, CharStream* stream) {
    reader.cancel();
    std::string last = reader.finish(true);
    if (!last.empty()) queue_output(stream, std::move(last));
    while (!stopping() && reader.waiting() > 0 && reader.start() != PipeReader::failed) {
        std::string more = reader.finish(true);
        if (more.empty()) return;
        queue_output(stream, std::move(more));
    }
}

void pump(LaunchRecord& record) {
    PipeReader reader(record.read_end.get());
    if (!reader.ready()) return;
    HANDLE waits[] = {reader.done_event(), record.process.get(), stop_event()};
    for (;;) {
        if (stopping()) return;
        PipeReader::Started started = reader.start();
        if (started == PipeReader::failed) return;
        // Output first: when both are signalled, the read is taken before
        // the end is looked at.
        DWORD woken = started == PipeReader::pending ? WaitForMultipleObjects(3, waits, FALSE, INFINITE) : WAIT_OBJECT_0;
        if (woken == WAIT_OBJECT_0 + 2) {
            reader.cancel();
            reader.finish(true);  // the buffer must not be written once it is freed
            return;
        }
        if (woken != WAIT_OBJECT_0) {
            drain_after_end(reader, record.output);  // the program ended, or the wait failed
            return;
        }
        std::string bytes = reader.finish(false);
        if (bytes.empty()) return;  // the pipe failed
        size_t bytes_read = bytes.size();
        queue_output(record.output, std::move(bytes));
        gather_after(bytes_read);
    }
}

DWORD WINAPI reader_main(void* argument) {
    CharStream* stream = nullptr;
    ProtectedValue protection;  // travels back to the main thread, which alone may end it
    {
        std::unique_ptr<LaunchRecord> record(static_cast<LaunchRecord*>(argument));
        stream = record->output;
        protection = std::move(record->output_protection);
        try {
            pump(*record);
        } catch (...) {
            // Out of memory for a buffer ends the reader like a failing pipe;
            // the host must not go down with it.
        }
    }  // the record closes its handles in order and is freed
    queue_release(stream, std::move(protection));
    // The launcher pinned the module for this thread; the pin is dropped only
    // as the thread ends, so its code stays mapped until then.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&reader_main), &self);
    FreeLibraryAndExitThread(self, 1);
}

// Holds a reference on this module until released to a thread that drops it.
class ModulePin {
public:
    ModulePin() {
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&reader_main),
                           &module_);
    }
    ~ModulePin() {
        if (module_) FreeLibrary(module_);
    }
    ModulePin(const ModulePin&) = delete;
    ModulePin& operator=(const ModulePin&) = delete;

    bool held() const { return module_ != nullptr; }
    void hand_over() { module_ = nullptr; }

private:
    HMODULE module_ = nullptr;
};

// The readers started and not yet known to have ended; main thread only.
std::vector<UniqueHandle>& running_readers() {
    static auto* readers = new std::vector<UniqueHandle>;  // lives as long as the module
    return *readers;
}

void forget_ended_readers() {
    auto& readers = running_readers();
    readers.erase(std::remove_if(readers.begin(), readers.end(),
                                 [](const UniqueHandle& t) { return WaitForSingleObject(t.get(), 0) == WAIT_OBJECT_0; }),
                  readers.end());
}

}  // namespace

HANDLE reader_stop_event() { return stop_event(); }

void stop_readers() {
    auto& readers = running_readers();
    if (readers.empty()) return;
    stop_requested = true;
    SetEvent(stop_event());
    // A reader's end needs no message of this thread: it only queues.
    for (const UniqueHandle& thread : readers) WaitForSingleObject(thread.get(), INFINITE);
    readers.clear();
    ResetEvent(stop_event());
    stop_requested = false;
}

bool start_reader(std::unique_ptr<LaunchRecord>& record) {
    ModulePin pin;
    if (!pin.held()) return false;
    DWORD thread_id = 0;
    UniqueHandle thread(CreateThread(nullptr, reader_stack_size, reader_main, record.get(),
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, &thread_id));
    if (!thread) return false;
    record.release();
    pin.hand_over();
    forget_ended_readers();
    running_readers().push_back(std::move(thread));  // for the host's end only
    return true;
}
