// The thread that carries one program's output towards its stream.
#pragma once

#include "launch_record.h"

#include <memory>

// Starts the reader, which takes the record over (the pointer is then
// empty). False, with the record left to the caller, when no thread can be
// started.
bool start_reader(std::unique_ptr<LaunchRecord>& record);
