// What one console command owns while its program runs: made by the
// launcher, then handed whole to the command's reader thread, which alone
// uses and frees it.
#pragma once

#include "unique_handle.h"

class CharStream;

struct LaunchRecord {
    UniqueHandle write_end;  // the program's standard output and error
    UniqueHandle read_end;   // overlapped
    UniqueHandle process;
    UniqueHandle primary_thread;
    // Where the output goes. The reader never touches it: it queues the
    // output for the main thread, which protected the stream at the start
    // and releases it when the reader's last entry arrives.
    CharStream* output = nullptr;

    LaunchRecord() = default;
    LaunchRecord(const LaunchRecord&) = delete;
    LaunchRecord& operator=(const LaunchRecord&) = delete;
    // Closes the program's thread and process handles, then both pipe ends.
    ~LaunchRecord();
};
