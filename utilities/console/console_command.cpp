// ConsoleCommand: runs a program hidden and streams what it writes to its
// standard output and error into a character stream while the script goes on.

#include "console_command.h"

#include "launch.h"

#include "maxscript/maxscript.h"

namespace {

bool is_char_stream(Value* v) {
    for (ValueMetaClass* c = v->tag; c; c = c->superclass)
        if (c == &CharStream_class) return true;
    return false;
}

}  // namespace

Value* ConsoleCommand_cf(Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional != 1) throw ArgCountError("ConsoleCommand", 1, positional);
    const char* command_line = arg_list[0]->to_string();
    Value* to = key_arg_or_default(to, thread_locals()->current_stdout);
    if (!to || !is_char_stream(to)) return false_value;
    return bool_result(launch_console_command(command_line, static_cast<CharStream*>(to)));
}
