#include "output_delivery.h"

#include "reader.h"

#include "frame/module_state.h"

#include "maxscript/streams.h"
#include "maxscript/threads.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <utility>

namespace {

constexpr UINT wake_message = WM_APP + 1;
// Output that came while a batch was written waits this long for the next
// one: a wake posted at once would keep the main thread's message loop
// busy for as long as programs write fast.
constexpr UINT_PTR later_timer = 1;
constexpr UINT later_ms = 10;
constexpr char window_class[] = "rivuvovi console output";
// The most that one write to the stream carries.
constexpr size_t chunk_limit = 4095;
// The most output that waits for the main thread. A reader that finds more
// waits for room, and its program for the reader: output does not pile up
// twice (queued and in its stream) while the main thread is busy.
constexpr size_t queue_limit = 4u << 20;

// Output for a stream, or (with the protection) the end of its output.
struct Entry {
    CharStream* stream;
    std::string bytes;
    ProtectedValue release;
};

class Queue {
public:
    Queue() : room(CreateEventA(nullptr, TRUE, TRUE, nullptr)) { InitializeCriticalSection(&lock_); }
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;

    class Hold {
    public:
        explicit Hold(Queue& q) : q_(q) { EnterCriticalSection(&q.lock_); }
        ~Hold() { LeaveCriticalSection(&q_.lock_); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Queue& q_;
    };

    std::deque<Entry> entries;
    size_t queued_bytes = 0;
    HANDLE room;  // set while queued_bytes is below the limit
    HWND window = nullptr;
    bool woken = false;  // a wake message or the timer is on its way, or a batch is being written

private:
    CRITICAL_SECTION lock_;
};

// Lives as long as the process: readers may still queue while it ends.
Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}

// The bytes in zero-terminated chunks of at most chunk_limit, each one text
// write. Zero bytes cannot travel in text, so they alone are left out.
void write_chunks(CharStream* stream, const std::string& bytes) {
    char chunk[chunk_limit + 1];
    for (size_t at = 0; at < bytes.size(); at += chunk_limit) {
        const char* from = bytes.data() + at;
        char* end = std::remove_copy(from, from + std::min(chunk_limit, bytes.size() - at), chunk, '\0');
        if (end == chunk) continue;
        *end = '\0';
        stream->puts(chunk);
    }
}

void write_batch(std::deque<Entry>& batch) {
    for (Entry& e : batch) {
        if (e.release) {
            e.release.reset();
            continue;
        }
        try {
            write_chunks(e.stream, e.bytes);
        } catch (...) {
            // A stream that cannot take more output loses it; the window
            // procedure must not let the failure through.
        }
    }
}

void drain() {
    Queue& q = queue();
    std::deque<Entry> batch;
    {
        Queue::Hold hold(q);
        batch.swap(q.entries);
        q.queued_bytes = 0;
        SetEvent(q.room);
    }
    write_batch(batch);
    Queue::Hold hold(q);
    if (q.entries.empty()) q.woken = false;
    else SetTimer(q.window, later_timer, later_ms, nullptr);
}

LRESULT CALLBACK delivery_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == wake_message || (message == WM_TIMER && wParam == later_timer)) {
        if (message == WM_TIMER) KillTimer(window, later_timer);
        drain();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void queue_entry(Entry entry) {
    Queue& q = queue();
    {
        Queue::Hold hold(q);
        q.queued_bytes += entry.bytes.size();
        q.entries.push_back(std::move(entry));
        if (!q.woken && q.window) q.woken = PostMessageA(q.window, wake_message, 0, 0);
        if (q.queued_bytes < queue_limit) return;
        ResetEvent(q.room);
    }
    HANDLE waits[] = {q.room, reader_stop_event()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
}

}  // namespace

bool prepare_output_delivery() {
    Queue& q = queue();
    if (q.window && IsWindow(q.window)) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = delivery_procedure;
    wc.hInstance = module_state().instance;
    wc.lpszClassName = window_class;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    HWND window = CreateWindowExA(0, window_class, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    if (!window) return false;
    Queue::Hold hold(q);
    q.window = window;
    // Output queued while there was no window is still waiting.
    if (!q.entries.empty()) q.woken = PostMessageA(window, wake_message, 0, 0);
    return true;
}

void finish_output_delivery() {
    Queue& q = queue();
    drain();
    HWND window = nullptr;
    {
        Queue::Hold hold(q);
        window = std::exchange(q.window, nullptr);
        q.woken = false;
    }
    if (window) DestroyWindow(window);
}

void queue_output(CharStream* stream, std::string bytes) { queue_entry({stream, std::move(bytes), ProtectedValue()}); }

void queue_release(CharStream* stream, ProtectedValue protection) {
    queue_entry({stream, std::string(), std::move(protection)});
}
