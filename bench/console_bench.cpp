// ConsoleCommand measured in one process, against a plain ReadFile loop over
// the same program's output where there is a baseline:
//   streaming   64 MB into a stream, against a plain ReadFile loop on a pipe of
//               the same size that reads as much per call and appends each
//               piece to a stream too:
//                 CPU time of this process (user + kernel), from the call to
//                 the last byte, summed over the rounds        (goal <= 1.10)
//                 wall time, first byte to last                 (goal <= 1.25)
//               The program writing the output is the same on both sides and
//               runs in a process of its own: CPU time leaves it out, wall
//               time mostly measures it.
//   first byte  the call to the first byte in the stream, against CreateProcess
//               with a pipe to the first byte a ReadFile gives  (goal <= 1.2)
//   memory      peak private memory above the idle host, per byte of output (goal <= 2)
//   idle        CPU of the process while the program is silent for 20 s and the
//               main thread waits for messages (with the number of times it
//               woke): the system counts CPU time in 10 ms ticks, so 20 s
//               resolve 0.05 %                                  (goal <= 0.5% of one core)
//   latency     line written -> line in the stream, lines 10, 25, 100 and 1000 ms
//               apart, p99 of each pace                         (goal <= 10 ms)
// The main thread handles window messages while it waits, as the host does
// while a script sleeps: the output reaches the stream there.
//
//   tools/bench console_bench                                every part, goals judged
//   tools/winerun build/bin/console_bench.exe latency idle   some parts
//   console_bench --smoke                                    small sizes, goals not judged (a test)
//
// Exits 1 when a goal is missed, 2 when output is lost or nothing runs.

#include "plugins.h"
#include "tests/console/bin_folder.h"
#include "utilities/console/unique_handle.h"

#include "maxscript/maxscript.h"

#include "timing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Pace {
    DWORD interval_ms;
    int lines;
};

struct Sizes {
    size_t bytes;
    int rounds;
    int first_byte_rounds;
    DWORD idle_ms;
    std::vector<Pace> paces;
};
const Sizes full{64u << 20, 7, 15, 20000, {{10, 200}, {25, 120}, {100, 50}, {1000, 12}}};
const Sizes smoke{1u << 20, 1, 1, 300, {{10, 20}, {100, 3}}};

// The system's CPU clock advances in ticks of this size.
constexpr double cpu_tick_ms = 10;

// The pipe size and read size of ours, which the baseline uses too.
constexpr DWORD pipe_size = 256 * 1024;
constexpr DWORD read_size = 64 * 1024;

double now_ms() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / frequency.QuadPart;
}

// Handles window messages until the condition holds or the time is up, as
// the host's main thread does while a script sleeps.
template <class Condition>
void pump_until(Condition condition, DWORD limit_ms) {
    for (DWORD began = GetTickCount(); !condition() && GetTickCount() - began < limit_ms;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (condition()) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// A stringStream that notes when the first byte and the last one expected
// came. Only those two writes read the clock, on both sides, so the
// measuring costs the same however the output is cut into writes.
class TimedStream : public StringStream {
public:
    static int alive;
    explicit TimedStream(size_t expected) : expected_(expected) { alive++; }
    ~TimedStream() override { alive--; }
    size_t bytes = 0;
    double first_ms = 0, last_ms = 0;

protected:
    void write_locked(const char* text, size_t length) override {
        if (bytes == 0) first_ms = now_ms();
        bytes += length;
        if (bytes >= expected_ && last_ms == 0) last_ms = now_ms();
        StringStream::write_locked(text, length);
    }

private:
    size_t expected_;
};

int TimedStream::alive = 0;

// The main thread releases a command's stream when the reader's last entry
// reaches it; until then the stream and its text stay.
void collect_finished_streams() {
    pump_until([] {
        collect_garbage();
        return TimedStream::alive == 0;
    }, 10000);
}

struct Run {
    double total_ms = 0, streaming_ms = 0, first_byte_ms = 0, cpu_ms = 0, main_thread_cpu_ms = 0;
};

Value* console_command = nullptr;
bool output_lost = false;

std::string fixture(const std::string& arguments) {
    return "\"" + bin_folder() + "\\console_fixture.exe\" " + arguments;
}

std::string pattern_arguments(size_t bytes) { return "pattern " + std::to_string(bytes) + " 1 out 4096"; }

bool start(const std::string& arguments, CharStream* to) {
    ScopedAllocFrame frame;
    Value* to_key = Name::intern("to");
    Value* args[] = {root_in_frame(new (GC_IN_HEAP) String(fixture(arguments).c_str())), keyarg_marker, to_key, to};
    return console_command->apply(args, 4) == true_value;
}

// The committed private memory of the process (what the system would have
// to back), summed over its regions.
size_t private_bytes() {
    size_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof(region)) == sizeof(region);) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

double milliseconds_of(FILETIME kernel, FILETIME user) {
    auto ticks = [](FILETIME t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) / 10000.0;
}

double cpu_ms() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return milliseconds_of(kernel, user);
}

// The calling thread's share: on our side, the main thread's writing into
// the stream; the rest of the process's is the reader's.
double thread_cpu_ms() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    return milliseconds_of(kernel, user);
}

// Our side: the command into a stream, until every byte is there. With a
// peak to keep, samples the private memory meanwhile (which costs time).
Run ours(const std::string& arguments, size_t bytes, size_t* peak_private = nullptr) {
    ScopedAllocFrame frame;
    auto* stream = static_cast<TimedStream*>(root_in_frame(new (GC_IN_HEAP) TimedStream(bytes)));
    Run run;
    double cpu_before = cpu_ms(), main_thread_before = thread_cpu_ms();
    double began = now_ms();
    if (!start(arguments, stream)) return output_lost = true, run;
    pump_until([&] {
        if (peak_private) *peak_private = std::max(*peak_private, private_bytes());
        return stream->bytes >= bytes;
    }, 120000);
    run.cpu_ms = cpu_ms() - cpu_before;
    run.main_thread_cpu_ms = thread_cpu_ms() - main_thread_before;
    if (stream->bytes != bytes) output_lost = true;
    run.total_ms = stream->last_ms - began;
    run.streaming_ms = stream->last_ms - stream->first_ms;
    run.first_byte_ms = stream->first_ms - began;
    return run;
}

// The baseline: the same program on a pipe of the same size, read by a plain
// ReadFile loop taking as much per call and appending it to a stream.
Run plain(const std::string& arguments, size_t bytes) {
    ScopedAllocFrame frame;
    auto* stream = static_cast<TimedStream*>(root_in_frame(new (GC_IN_HEAP) TimedStream(bytes)));
    Run run;
    double cpu_before = cpu_ms();
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE read_raw = nullptr, write_raw = nullptr;
    if (!CreatePipe(&read_raw, &write_raw, &inheritable, pipe_size)) return run;
    UniqueHandle read_end(read_raw), write_end(write_raw);
    SetHandleInformation(read_raw, HANDLE_FLAG_INHERIT, 0);
    double began = now_ms();
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write_raw;
    std::string line = fixture(arguments);
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) return run;
    UniqueHandle process(info.hProcess), thread(info.hThread);
    std::vector<char> buffer(read_size);
    size_t received = 0;
    DWORD got = 0;
    while (received < bytes && ReadFile(read_raw, buffer.data(), read_size, &got, nullptr) && got > 0) {
        received += got;
        stream->write(buffer.data(), got);
    }
    run.cpu_ms = cpu_ms() - cpu_before;
    if (received != bytes) output_lost = true;
    run.total_ms = stream->last_ms - began;
    run.streaming_ms = stream->last_ms - stream->first_ms;
    run.first_byte_ms = stream->first_ms - began;
    return run;
}

bool throughput_and_memory(const Sizes& sizes, bool judged) {
    collect_finished_streams();
    std::string arguments = pattern_arguments(sizes.bytes);
    std::vector<double> our_streaming, plain_streaming;
    double our_cpu = 0, our_main_thread_cpu = 0, plain_cpu = 0;
    for (int i = 0; i < sizes.rounds; i++) {
        Run a = ours(arguments, sizes.bytes), b = plain(arguments, sizes.bytes);
        our_streaming.push_back(a.streaming_ms);
        plain_streaming.push_back(b.streaming_ms);
        our_cpu += a.cpu_ms;
        our_main_thread_cpu += a.main_thread_cpu_ms;
        plain_cpu += b.cpu_ms;
        collect_finished_streams();
    }
    double mb = sizes.bytes / 1048576.0;
    bool met = figure("streaming CPU time", our_cpu / plain_cpu, "x", 1.10,
                      format("ours %.0f ms (main thread %.0f ms, the reader the rest),", our_cpu,
                             our_main_thread_cpu) +
                          format(" plain read loop %.0f ms of CPU", plain_cpu) +
                          format(" over %.0f rounds of %.0f MB (ticks of 10 ms)", static_cast<double>(sizes.rounds), mb),
                      judged);
    double a = median(our_streaming), b = median(plain_streaming);
    met &= figure("streaming wall time", a / b, "x", 1.25,
                  format("ours %.1f ms, plain read loop %.1f ms, first byte to last", a, b), judged);

    size_t idle_private = private_bytes(), peak_private = idle_private;
    ours(arguments, sizes.bytes, &peak_private);
    collect_finished_streams();
    double above_idle = static_cast<double>(peak_private - idle_private);
    met &= figure("memory", above_idle / sizes.bytes, "x output", 2.0,
                  format("peak %.1f MB above the idle host's %.1f MB", above_idle / 1048576.0, idle_private / 1048576.0),
                  judged);
    return met;
}

bool first_byte(const Sizes& sizes, bool judged) {
    std::string arguments = pattern_arguments(1);
    std::vector<double> a, b;
    for (int i = 0; i < sizes.first_byte_rounds; i++) {
        a.push_back(ours(arguments, 1).first_byte_ms);
        b.push_back(plain(arguments, 1).first_byte_ms);
        collect_finished_streams();
    }
    return figure("call to first byte", median(a) / median(b), "x", 1.2,
                  format("ours %.2f ms, CreateProcess with a pipe %.2f ms", median(a), median(b)), judged);
}

// While the program is silent the main thread sleeps until a message comes
// (no timeout of its own), so what it and the reader spend is the command's.
bool idle_cost(const Sizes& sizes, bool judged) {
    ScopedAllocFrame frame;
    auto* stream = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream));
    if (!start("silent " + std::to_string(sizes.idle_ms + 1000), stream)) return output_lost = true, false;
    pump_until([] { return false; }, 300);  // past the program's start
    int wake_ups = 0;
    double before = cpu_ms();
    for (DWORD began = GetTickCount(), spent = 0; spent < sizes.idle_ms; spent = GetTickCount() - began) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, sizes.idle_ms - spent, QS_ALLINPUT) == WAIT_OBJECT_0)
            wake_ups++;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    double with_reader = (cpu_ms() - before) / sizes.idle_ms;
    return figure("idle", 100 * with_reader, "% of one core", 0.5,
                  format("over %.0f s, resolution %.3f %%, ", sizes.idle_ms / 1000.0, 100 * cpu_tick_ms / sizes.idle_ms) +
                      std::to_string(wake_ups) + " wake-ups of the main thread",
                  judged);
}

// Takes each line's performance-counter stamp apart as the line arrives.
class LatencyStream : public CharStream {
public:
    LatencyStream() : CharStream(&CharStream_class) { QueryPerformanceFrequency(&frequency_); }
    std::vector<double> latencies_ms;

protected:
    void write_locked(const char* text, size_t length) override {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        pending_.append(text, length);
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
            const char* stamp = std::strchr(pending_.c_str(), ' ');
            if (stamp && static_cast<size_t>(stamp - pending_.c_str()) < end)
                latencies_ms.push_back((now.QuadPart - std::strtoll(stamp + 1, nullptr, 10)) * 1000.0 / frequency_.QuadPart);
        }
    }

private:
    LARGE_INTEGER frequency_;
    std::string pending_;
};

bool latency_at(const Pace& pace, bool judged) {
    ScopedAllocFrame frame;
    auto* stream = static_cast<LatencyStream*>(root_in_frame(new (GC_IN_HEAP) LatencyStream));
    if (!start("ticks " + std::to_string(pace.lines) + " " + std::to_string(pace.interval_ms), stream))
        return output_lost = true, false;
    pump_until([&] { return stream->latencies_ms.size() >= static_cast<size_t>(pace.lines); },
               pace.lines * pace.interval_ms + 60000);
    std::vector<double> sorted = stream->latencies_ms;
    if (sorted.size() != static_cast<size_t>(pace.lines)) return output_lost = true, false;
    std::sort(sorted.begin(), sorted.end());
    double p99 = sorted[sorted.size() * 99 / 100], p50 = sorted[sorted.size() / 2];
    std::string what = "latency/" + std::to_string(pace.interval_ms);
    return figure(what, p99, "ms at p99", 10.0,
                  format("p50 %.2f ms, max %.2f ms", p50, sorted.back()) + " over " + std::to_string(sorted.size()) +
                      " lines " + std::to_string(pace.interval_ms) + " ms apart",
                  judged);
}

bool latency(const Sizes& sizes, bool judged) {
    bool met = true;
    for (const Pace& pace : sizes.paces) met &= latency_at(pace, judged);
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments: --smoke, and the parts to run (throughput, first, idle, latency; all by default).
    bool judged = true;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--smoke") == 0) judged = false;
        else parts.push_back(argv[i]);
    }
    auto wanted = [&](const char* part) { return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end(); };
    const Sizes& sizes = judged ? full : smoke;
    init_thread_locals();
    std::vector<LoadedPlugin> loaded;
    if (!load_plugin(bin_folder() + "\\plugins\\rivuvovi.dlx", loaded)) return 2;
    console_command = get_global(Name::intern("ConsoleCommand"));
    if (!console_command) return 2;

    std::printf("ConsoleCommand (%s)\n", judged ? "goals judged" : "smoke run");
    bool met = true;
    if (wanted("throughput")) met &= throughput_and_memory(sizes, judged);
    if (wanted("first")) met &= first_byte(sizes, judged);
    if (wanted("idle")) met &= idle_cost(sizes, judged);
    if (wanted("latency")) met &= latency(sizes, judged);
    if (output_lost) std::printf("output was lost or a program did not run\n");
    return output_lost ? 2 : met ? 0 : 1;
}
