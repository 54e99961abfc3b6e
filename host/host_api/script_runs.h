// Running whole scripts as the runner and the listener do, and what the
// runner reports at the end. Host-only: for the runner, tests and
// benchmarks; a module never sees it.
#pragma once

#include "maxscript/value.h"

#include <string>

// Runs a script: its top-level expressions one at a time, collecting
// garbage between them. Errors are printed to the listener, as are the
// values when echo is set (the listener's way). False if an error escaped.
MXS_API bool run_script(const std::string& text, const std::string& source_name, bool echo);

// True when the text ends inside an unfinished expression (the listener
// then waits for more lines).
MXS_API bool script_is_incomplete(const std::string& text);

// Assertions the assert_* functions have made in this process.
struct AssertionCounts {
    int passed;
    int failed;
};
MXS_API AssertionCounts assertion_counts();

// Errors of handlers run from window messages (rollouts.h), written to the
// listener and not taken back with uitest.takeHandlerErrors(); the runner
// fails when any are left.
MXS_API int untaken_handler_errors();
