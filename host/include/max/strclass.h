// The stand-in utility library's string class: an owned copy of a text.
#pragma once

#include <string>

#ifdef CORE_BUILDING_DLL
#define STR_API __declspec(dllexport)
#else
#define STR_API __declspec(dllimport)
#endif

class STR_API CStr {
public:
    CStr(const char* text = "");  // null is taken as ""

    const char* data() const { return text_.c_str(); }
    operator const char*() const { return data(); }
    int Length() const { return static_cast<int>(text_.size()); }

    // Change the case in place, byte by byte: only the ASCII letters A-Z
    // and a-z change; every other byte (digits, punctuation, bytes 128-255
    // of any code page) stays as it is, whatever the locale.
    CStr& toLower();
    CStr& toUpper();

private:
    std::string text_;
};
