// The core's broadcasts.

#include "max/notify.h"

#include <algorithm>
#include <vector>

namespace {

// Identity is the whole triple, so one function may be registered again with another param or
// code.
struct Registration {
    NOTIFYPROC proc;
    void* param;
    int code;
    bool operator==(const Registration& o) const { return proc == o.proc && param == o.param && code == o.code; }
};

std::vector<Registration>& registrations() {
    static auto* list = new std::vector<Registration>;  // lives as long as the process
    return *list;
}

}  // namespace

// Registering the same triple twice also returns TRUE but keeps one entry, so a single
// UnRegisterNotification removes it.
int RegisterNotification(NOTIFYPROC proc, void* param, int code) {
    if (!proc) return FALSE;
    auto& list = registrations();
    Registration r{proc, param, code};
    if (std::find(list.begin(), list.end(), r) == list.end()) list.push_back(r);
    return TRUE;
}

int UnRegisterNotification(NOTIFYPROC proc, void* param, int code) {
    auto& list = registrations();
    auto at = std::find(list.begin(), list.end(), Registration{proc, param, code});
    if (at == list.end()) return FALSE;
    list.erase(at);
    return TRUE;
}

void BroadcastNotification(int code, void* callParam) {
    // A copy: a function may unregister itself; one unregistered meanwhile
    // is not called.
    std::vector<Registration> due = registrations();
    // r refers into the copy, so it stays valid when a callback grows or shrinks the live list.
    // Functions registered during the broadcast are absent from the copy and are first called by a
    // later one.
    for (const Registration& r : due) {
        if (r.code != code) continue;
        auto& now = registrations();
        if (std::find(now.begin(), now.end(), r) == now.end()) continue;
        NotifyInfo info{code, callParam};
        r.proc(r.param, &info);
    }
}
