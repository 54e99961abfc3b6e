// The host's orderly end, shared by mxshost and the C++ test programs.
#pragma once

// On the main thread (the one that runs scripts and owns the windows), in
// this order:
//  1. every open floater, dialog and rollout closes through its normal
//     path, so its close handler runs (a dialog closes its tab pages);
//  2. every command mode ends (picking among them);
//  3. NOTIFY_SYSTEM_SHUTDOWN: modules stop what runs on their behalf (the
//     readers of console commands stop, and what they read reaches its
//     streams);
//  4. the messages still queued for this thread are handled;
//  5. the windows this thread still has are destroyed (the host's main
//     window, and anything a script left behind);
//  6. the modules are withdrawn and unloaded, the last loaded first.
// Nothing of the host or the modules runs afterwards: the caller ends the
// process with end_process.
void end_host();

// Flushes standard output and error and ends the process with status at
// once, without running any library's detach code again: after end_host
// nothing is left that needs it, and a library's own end code could only
// race what the system is tearing down.
[[noreturn]] void end_process(int status);
