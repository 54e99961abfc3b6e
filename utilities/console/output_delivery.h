// Output on its way from the readers to the main thread.
//
// Streams and the collector belong to the main thread. A reader only queues
// what it read, and at its end the release of its stream; the main thread
// writes the output and releases the stream whenever it dispatches window
// messages (while a script sleeps, in CheckMAXMessages, when the host is
// idle): a message-only window of this module is woken for each batch.
#pragma once

#include "maxscript/threads.h"

#include <string>

class CharStream;

// Main thread, before a reader starts: makes the window once. False when
// it cannot be made.
bool prepare_output_delivery();

// Main thread, at the host's end, once no reader runs: writes what is
// queued, releases the streams and destroys the window.
void finish_output_delivery();

// Reader threads. Output of one stream arrives in the order queued.
void queue_output(CharStream* stream, std::string bytes);
// After its last output: the main thread ends the stream's protection.
void queue_release(CharStream* stream, ProtectedValue protection);
