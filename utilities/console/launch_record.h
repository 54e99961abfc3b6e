// What one console command owns while its program runs: made by the
// launcher, then handed whole to the command's reader thread, which alone
// uses and frees it.
#pragma once

#include "unique_handle.h"

#include "maxscript/value.h"

struct LaunchRecord {
    UniqueHandle write_end;  // the program's standard output and error
    UniqueHandle read_end;
    UniqueHandle process;
    UniqueHandle primary_thread;
    DWORD process_id = 0;
    DWORD thread_id = 0;
    CharStream* output = nullptr;  // protected from collection while the record lives

    LaunchRecord() = default;
    LaunchRecord(const LaunchRecord&) = delete;
    LaunchRecord& operator=(const LaunchRecord&) = delete;
    // Closes the program's thread and process handles, then both pipe ends,
    // then releases the stream.
    ~LaunchRecord();

    // Keeps the stream alive for the reader; the record's end releases it.
    void keep_output(CharStream* stream);
};
