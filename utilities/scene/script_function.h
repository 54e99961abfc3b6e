// Calling script code from C++ with one number: the bridge from the host's
// mouse handling back into the interpreter.
#pragma once

// Compiles text afresh, evaluates it to a function and calls that with
// index + 1 (so an index of -1, none, reaches the script as 0); answers the
// call's result as an integer. The text may name a global function, define
// one, or be any expression whose value can be called with one argument.
// Script errors (syntax, the call, a result that is no number) pass
// through, with the collector's frames as they were before the call.
int call_script_function(const char* text, int index);
