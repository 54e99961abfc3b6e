// Starting one console command: its pipe, its hidden program, its reader.
#pragma once

class CharStream;

// True once the program runs and its reader carries the output to the
// stream. On failure the reason goes to the stream as text.
bool launch_console_command(const char* command_line, CharStream* output);
