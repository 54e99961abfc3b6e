// Small pieces the files of native functions share.
#pragma once

#include "maxscript/values.h"

#include <cctype>
#include <string>

inline String* new_string(const std::string& text) { return new (GC_IN_HEAP) String(text.data(), text.size()); }

inline char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Where the name in a path starts: after its last \, / or :.
inline size_t name_start(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? 0 : slash + 1;
}
