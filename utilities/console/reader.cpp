// The reader: moves the program's output from the pipe into the stream in
// chunks, until a pass finds the pipe empty after the program has ended.
//
// It runs no script code and makes no script values; the stream takes its
// own lock for each write, so every chunk is one write and the chunks of a
// command arrive in the order they were read.

#include "reader.h"

#include "maxscript/streams.h"

#include <algorithm>
#include <vector>

namespace {

// The most that one write to the stream carries.
constexpr DWORD chunk_limit = 4095;
// The most that one read takes from the pipe: everything a full pipe holds,
// so a busy program costs one read per pipe's worth rather than per chunk.
constexpr DWORD read_limit = 64 * 1024;

// The pause of a pass that finds the pipe empty, spent waiting on the
// process so that its end cuts the pause short. Within output the pauses
// stay far shorter than a busy program takes to fill the pipe, so it is not
// held up; only after a real silence do they grow to a bound that costs next
// to nothing and still sees the next output quickly.
constexpr DWORD short_pause_ms = 1;
constexpr DWORD silent_pause_ms = 20;
constexpr int passes_before_silence = 20;

DWORD pause_after(int empty_passes) {
    if (empty_passes <= 1) return 0;
    return empty_passes <= passes_before_silence ? short_pause_ms : silent_pause_ms;
}

// The number of bytes waiting in the pipe; false when the pipe fails.
bool peek(HANDLE pipe, DWORD& waiting) {
    waiting = 0;
    DWORD copied = 0, left_in_message = 0;
    return PeekNamedPipe(pipe, nullptr, 0, &copied, &waiting, &left_in_message);
}

// Hands the bytes to the stream in chunks, each one text write. Zero bytes
// cannot travel in text, so they alone are left out.
void deliver(CharStream* stream, const char* bytes, DWORD length) {
    char chunk[chunk_limit + 1];
    for (DWORD at = 0; at < length; at += chunk_limit) {
        const char* from = bytes + at;
        char* end = std::remove_copy(from, from + std::min(chunk_limit, length - at), chunk, '\0');
        if (end == chunk) continue;
        *end = '\0';
        stream->puts(chunk);
    }
}

void pump(LaunchRecord& record) {
    std::vector<char> buffer(read_limit);
    HANDLE pipe = record.read_end.get();
    // Only a pass that starts after the program's end and finds the pipe
    // empty may stop: output written just before the end is still in it.
    bool program_ended = false;
    int empty_passes = 0;
    for (;;) {
        DWORD waiting;
        if (!peek(pipe, waiting)) return;
        if (waiting > 0) {
            DWORD got = 0;
            if (!ReadFile(pipe, buffer.data(), read_limit, &got, nullptr) || got == 0) return;
            deliver(record.output, buffer.data(), got);
            empty_passes = 0;
        } else if (program_ended) {
            return;
        } else {
            empty_passes = std::min(empty_passes + 1, passes_before_silence + 1);
            program_ended = WaitForSingleObject(record.process.get(), pause_after(empty_passes)) != WAIT_TIMEOUT;
        }
    }
}

DWORD WINAPI reader_main(void* argument) {
    {
        std::unique_ptr<LaunchRecord> record(static_cast<LaunchRecord*>(argument));
        try {
            pump(*record);
        } catch (...) {
            // A stream that cannot take more output ends the reader like a
            // failing pipe; the host must not go down with it.
        }
    }  // the record closes its handles in order, is freed, and releases the stream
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

}  // namespace

bool start_reader(std::unique_ptr<LaunchRecord> record) {
    ModulePin pin;
    if (!pin.held()) return false;
    DWORD thread_id = 0;
    UniqueHandle thread(CreateThread(nullptr, 0, reader_main, record.get(), 0, &thread_id));
    if (!thread) return false;
    record.release();
    pin.hand_over();
    return true;  // the thread handle is not kept
}
