// How many more GDI and USER objects this process can make, found by making
// them until the system refuses and freeing them again (under Wine,
// GetGuiResources answers 0). A leak shows as less headroom after many runs
// of a path than before them. Host-only: for tests and the fuzzer.
#pragma once

#include "maxscript/value.h"

struct ObjectHeadroom {
    size_t gdi = 0;
    size_t user = 0;
};

MXS_API ObjectHeadroom object_headroom();
