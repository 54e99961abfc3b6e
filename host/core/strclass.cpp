// CStr: case changes that depend on no locale.

#include "max/strclass.h"

CStr::CStr(const char* text) : text_(text ? text : "") {}

CStr& CStr::toLower() {
    for (char& c : text_)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return *this;
}

CStr& CStr::toUpper() {
    for (char& c : text_)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return *this;
}
