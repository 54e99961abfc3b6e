// A module whose LibInit registers a struct global and a rollout keyword and
// then fails: the runner must refuse it and leave nothing of it behind.

#include "maxscript/maxscript.h"

namespace {
Value* leftover_get() { return ok; }
RolloutControl* leftover_factory(Value*, Value*, Value**, int) { return nullptr; }
}  // namespace

extern "C" {
__declspec(dllexport) void LibInit() {
    define_struct_global("value", "leftover", leftover_get, nullptr);
    install_rollout_control(Name::intern("leftoverControl"), leftover_factory);
    throw RuntimeError("cannot finish starting");
}
__declspec(dllexport) const char* LibDescription() { return "module whose start fails"; }
__declspec(dllexport) ULONG LibVersion() { return MAX_API_VERSION_WORD; }
}
