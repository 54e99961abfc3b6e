// A module built for another host release: the runner must refuse it, and
// the primitive it registered while loading must vanish with it.

#include "maxscript/maxscript.h"

namespace {
Value* stale_cf(Value**, int) { return ok; }
Primitive stale_primitive("staleFunction", stale_cf);
}  // namespace

extern "C" {
__declspec(dllexport) void LibInit() {}
__declspec(dllexport) const char* LibDescription() { return "module of another release"; }
__declspec(dllexport) ULONG LibVersion() { return 0x17700C00; }
}
