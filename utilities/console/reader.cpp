// The reader: moves the program's output from the pipe into the stream in
// chunks, until a pass finds the pipe empty after the program has ended.
//
// It runs no script code and makes no script values; the stream takes its
// own lock for each write, so every chunk is one write and the chunks of a
// command arrive in the order they were read.

#include "reader.h"

#include "maxscript/streams.h"

#include <algorithm>

namespace {

constexpr DWORD chunk_limit = 4095;
// How long a pass sleeps on the process when the pipe is empty: short enough
// that new output is seen quickly, long enough that a quiet program costs
// next to nothing. The program's end cuts the sleep short.
constexpr DWORD silent_pass_pause_ms = 10;

// The bytes waiting (copied into the buffer, at most a chunk); false when
// the pipe fails.
bool peek(HANDLE pipe, char* buffer, DWORD& waiting) {
    waiting = 0;
    DWORD available = 0, left_in_message = 0;
    return PeekNamedPipe(pipe, buffer, chunk_limit, &waiting, &available, &left_in_message);
}

// Hands the chunk to the stream as text. Zero bytes cannot travel in text,
// so they alone are left out.
void deliver(CharStream* stream, char* chunk, DWORD length) {
    char* end = std::remove(chunk, chunk + length, '\0');
    if (end == chunk) return;
    *end = '\0';
    stream->puts(chunk);
}

void pump(LaunchRecord& record) {
    char buffer[chunk_limit + 1];
    HANDLE pipe = record.read_end.get();
    // Only a pass that starts after the program's end and finds the pipe
    // empty may stop: output written just before the end is still in it.
    bool program_ended = false;
    for (;;) {
        DWORD waiting;
        if (!peek(pipe, buffer, waiting)) return;
        if (waiting > 0) {
            DWORD got = 0;
            if (!ReadFile(pipe, buffer, chunk_limit, &got, nullptr) || got == 0) return;
            deliver(record.output, buffer, got);
        } else if (program_ended) {
            return;
        } else {
            program_ended = WaitForSingleObject(record.process.get(), silent_pass_pause_ms) != WAIT_TIMEOUT;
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
        record->close_handles();
    }  // the record is freed, the stream released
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
