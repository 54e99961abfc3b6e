// What one console command owns while its program runs: made by the
// launcher, then handed whole to the command's reader thread, which alone
// uses and frees it.
#pragma once

#include "unique_handle.h"

#include "maxscript/threads.h"

class CharStream;

struct LaunchRecord {
    UniqueHandle write_end;  // the program's standard output and error
    UniqueHandle read_end;   // overlapped
    UniqueHandle process;
    UniqueHandle primary_thread;
    // Where the output goes. The reader never touches the stream: it
    // queues the output for the main thread. The launcher protected the
    // stream on the main thread; the reader passes the protection on with
    // its last entry, and the main thread ends it there (a record freed on
    // the main thread ends it itself).
    CharStream* output = nullptr;
    ProtectedValue output_protection;

    LaunchRecord() = default;
    LaunchRecord(const LaunchRecord&) = delete;
    LaunchRecord& operator=(const LaunchRecord&) = delete;
    // Closes the program's thread and process handles, then both pipe ends.
    ~LaunchRecord();
};
