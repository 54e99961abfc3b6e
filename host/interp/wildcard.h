// Wildcard patterns, as matchPattern and scene paths read them.
#pragma once

#include <string>

// * matches any run of characters, ? any one.
bool wildcard_match(const std::string& text, const std::string& pattern, bool ignore_case);
