// Running script text from C++: the bridge from the host's mouse handling
// (and the tab control's opening of its pages) back into the interpreter.
#pragma once

class Value;

// Compiles text afresh, evaluates it to a function and calls that with
// index + 1 (so an index of -1, none, reaches the script as 0); answers the
// call's result as an integer. The text may name a global function, define
// one, or be any expression whose value can be called with one argument.
// Script errors (syntax, the call, a result that is no number) pass
// through, with the collector's frames as they were before the call.
int call_script_function(const char* text, int index);

// Compiles text afresh and evaluates it. The parser, the source, the code
// and the value stay rooted in the caller's innermost root frame (its
// ScopedAllocFrame), so the value lives as long as that frame.
Value* evaluate_script_text(const char* text);
