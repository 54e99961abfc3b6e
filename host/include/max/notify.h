// The stand-in core's broadcasts: a module registers a function for a
// notification code and the core calls it, on the main thread, whenever
// that code is broadcast. Functions run in the order they registered.
#pragma once

#include "maxapi.h"

// The host is ending: every rollout is closed and every command mode ended
// already; what runs on a module's behalf (threads, programs' readers)
// must stop now, before the modules are unloaded.
constexpr int NOTIFY_SYSTEM_SHUTDOWN = 0x0A;

struct NotifyInfo {
    int intcode;       // the code broadcast
    void* callParam;   // what the broadcaster passed (null for shutdown)
};

typedef void (*NOTIFYPROC)(void* param, NotifyInfo* info);

// A function registered twice for one code with one param is called once.
// A module must unregister before it is unloaded.
CORE_API int RegisterNotification(NOTIFYPROC proc, void* param, int code);
CORE_API int UnRegisterNotification(NOTIFYPROC proc, void* param, int code);
// Calls every function registered for code; one may unregister itself (or
// register others, which this broadcast does not reach).
CORE_API void BroadcastNotification(int code, void* callParam = nullptr);
