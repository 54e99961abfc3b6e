// The thread that carries one program's output towards its stream.
#pragma once

#include "launch_record.h"

#include <memory>

// Starts the reader, which takes the record over (the pointer is then
// empty). False, with the record left to the caller, when no thread can be
// started.
bool start_reader(std::unique_ptr<LaunchRecord>& record);

// Main thread, at the host's end: stops every reader wherever it waits
// (reading, waiting for the program, waiting for room in the queue) and
// returns once none runs. What they read so far stays queued. The programs
// go on; their pipes are closed under them.
void stop_readers();

// Set while stop_readers runs: what a reader waits on besides its own.
HANDLE reader_stop_event();
