// The thread that carries one program's output into its stream.
#pragma once

#include "launch_record.h"

#include <memory>

// Starts the reader, which takes the record over. False (and the record
// freed) when no thread can be started.
bool start_reader(std::unique_ptr<LaunchRecord> record);
