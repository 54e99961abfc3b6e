// A console program for the ConsoleCommand tests and benchmarks. It writes
// with WriteFile on its standard handles: no C runtime buffering or line-end
// translation stands between it and the pipe.
//
//   console_fixture pattern BYTES SEED out|err|both [CHUNK [DELAY_MS]]
//   console_fixture line BYTES          one line of BYTES bytes, one write
//   console_fixture zeros               text with zero bytes inside
//   console_fixture zeros_apart EVENT   the zero byte writes, each after the event is set once
//   console_fixture stdin               reports its standard input
//   console_fixture gate EVENT TEXT     writes TEXT once the named event is set
//   console_fixture gated EVENT BYTES SEED   the pattern to standard output once the event is set
//   console_fixture silent MS           writes nothing for MS, then "done\n"
//   console_fixture ticks COUNT MS      COUNT lines "<i> <performance counter>\n", MS apart
//   console_fixture forever             writes "pid <id>\n", then never ends
//   console_fixture cmdline ...         writes the length of its command line and "\n"

#include "pattern.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool write_all(HANDLE out, const char* data, size_t length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteFile(out, data, static_cast<DWORD>(length), &written, nullptr)) return false;
        data += written;
        length -= written;
    }
    return true;
}

bool write_text(const std::string& text) {
    return write_all(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), text.size());
}

int pattern(size_t bytes, unsigned seed, const char* where, size_t chunk, DWORD delay_ms) {
    std::string text = pattern_text(seed, bytes);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE), err = GetStdHandle(STD_ERROR_HANDLE);
    bool use_err = std::strcmp(where, "err") == 0, alternate = std::strcmp(where, "both") == 0;
    for (size_t at = 0, n = 0; at < text.size(); at += chunk, n++) {
        HANDLE target = (use_err || (alternate && n % 2)) ? err : out;
        if (!write_all(target, text.data() + at, std::min(chunk, text.size() - at))) return 1;
        if (delay_ms) Sleep(delay_ms);
    }
    return 0;
}

int report_stdin() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == nullptr || in == INVALID_HANDLE_VALUE) return write_text("stdin none\n") ? 0 : 1;
    char c;
    DWORD got = 0;
    BOOL read = ReadFile(in, &c, 1, &got, nullptr);
    return write_text("stdin handle, read " + std::string(read ? "ok" : "failed") + " " + std::to_string(got) +
                      "\n")
               ? 0
               : 1;
}

// A minute at most: a fixture whose test went away must not wait forever.
// The wait is bounded so that a forgotten program ends on its own, but far
// beyond the minutes that starting 200 of them takes on a loaded machine:
// the first of them must still wait when the last one starts.
bool wait_for(const char* event_name) {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, event_name);
    return event && WaitForSingleObject(event, 600000) == WAIT_OBJECT_0;
}

int gate(const char* event_name, const char* text) {
    if (!wait_for(event_name)) return 1;
    return write_text(text) ? 0 : 1;
}

int zeros_apart(const char* event_name) {
    for (const std::string& part : zero_byte_writes())
        if (!wait_for(event_name) || !write_text(part)) return 1;
    return 0;
}

int ticks(int count, DWORD interval_ms) {
    for (int i = 0; i < count; i++) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        if (!write_text(std::to_string(i) + " " + std::to_string(now.QuadPart) + "\n")) return 1;
        Sleep(interval_ms);
    }
    return 0;
}

int forever() {
    write_text("pid " + std::to_string(GetCurrentProcessId()) + "\n");
    for (;;) Sleep(INFINITE);
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    auto number = [&](int i, unsigned long fallback) { return argc > i ? std::strtoul(argv[i], nullptr, 10) : fallback; };
    if (mode == "pattern" && argc >= 5)
        return pattern(number(2, 0), number(3, 0), argv[4], number(5, 4096), number(6, 0));
    if (mode == "line" && argc == 3) return write_text(long_line(number(2, 1))) ? 0 : 1;
    if (mode == "zeros") return write_text(text_with_zeros()) ? 0 : 1;
    if (mode == "zeros_apart" && argc == 3) return zeros_apart(argv[2]);
    if (mode == "stdin") return report_stdin();
    if (mode == "gate" && argc == 4) return gate(argv[2], argv[3]);
    if (mode == "gated" && argc == 5) return wait_for(argv[2]) ? pattern(number(3, 0), number(4, 0), "out", 4096, 0) : 1;
    if (mode == "silent" && argc == 3) {
        Sleep(number(2, 0));
        return write_text("done\n") ? 0 : 1;
    }
    if (mode == "ticks" && argc == 4) return ticks(number(2, 0), number(3, 10));
    if (mode == "forever") return forever();
    if (mode == "cmdline") return write_text(std::to_string(std::strlen(GetCommandLineA())) + "\n") ? 0 : 1;
    write_text("console_fixture: unknown mode\n");
    return 2;
}
