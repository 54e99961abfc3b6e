// The runtime's record of what modules registered, in order.
#pragma once

#include "maxscript/primitives.h"

// `owner` is the registering object or function; it identifies the entry
// for removal and tells which loaded module made it.
void registry_add(Registration::Kind kind, const char* name, const char* structure, const void* owner);
void registry_remove(const void* owner);
