// INI settings files: getINISetting, setINISetting, hasINISetting,
// delIniSetting.

#include "arguments.h"
#include "library_support.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/values.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Reads, writes, tests and deletes INI settings through the Windows private profile functions. The
// number of positional arguments chooses between a value, a section's keys and the list of
// sections, and a null pointer passed to Windows is what asks for a list or a deletion. Lists come
// back as strings with a null after each, which null_separated splits into an array; hasINISetting
// searches such a list.
std::vector<std::string> null_separated(const std::vector<char>& buffer, DWORD length) {
    std::vector<std::string> out;
    // For "a", null, "bc", null with length 5, i goes 0, 2, 5 and the loop ends with two strings.
    // An empty string also ends it.
    for (size_t i = 0; i < length && buffer[i];) {
        std::string s(&buffer[i]);
        i += s.size() + 1;
        out.push_back(s);
    }
    return out;
}

// getINISetting file [section [key]]: the value, or the keys of a
// section, or the sections; "" and #() when absent.
Value* getINISetting_cf(Value** arg_list, int count) {
    int n = checked_positional_count(arg_list, count, "getINISetting", 1, 3);
    std::string file = arg_list[0]->to_string();
    std::string section = n > 1 ? arg_list[1]->to_string() : "";
    std::string key = n > 2 ? arg_list[2]->to_string() : "";
    // The limit on a single answer; a longer value or list is cut to fit.
    std::vector<char> buffer(32768);
    // Null and "" differ here: a null section lists the sections and a null key lists the keys, so
    // arguments left out must be passed as null.
    DWORD length = GetPrivateProfileStringA(n > 1 ? section.c_str() : nullptr, n > 2 ? key.c_str() : nullptr, "",
                                            buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    if (n > 2) return new_string(std::string(buffer.data(), length));
    return Array::of_strings(null_separated(buffer, length));
}

Value* setINISetting_cf(Value** arg_list, int count) {
    check_arg_count(setINISetting, 4, count);
    std::string file = arg_list[0]->to_string(), section = arg_list[1]->to_string();
    std::string key = arg_list[2]->to_string(), value = arg_list[3]->to_string();
    // Failure to write comes back as false, not as an exception.
    return bool_result(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0);
}

// hasINISetting file section [key]: whether the section, or its key, is there.
Value* hasINISetting_cf(Value** arg_list, int count) {
    int n = checked_positional_count(arg_list, count, "hasINISetting", 2, 3);
    // Drops the last argument to get the list it should appear in: the sections for two arguments,
    // the keys for three. With at most two arguments getINISetting_cf returns an Array, which the
    // cast below needs. A key with an empty value is still found this way.
    Value* listing = getINISetting_cf(arg_list, n == 3 ? 2 : 1);
    std::string wanted = arg_list[n - 1]->to_string();
    for (Value* name : static_cast<Array*>(listing)->data)
        if (_stricmp(name->to_string(), wanted.c_str()) == 0) return true_value;
    return false_value;
}

// delIniSetting file section [key]: the key, or the whole section, removed.
Value* delIniSetting_cf(Value** arg_list, int count) {
    int n = checked_positional_count(arg_list, count, "delIniSetting", 2, 3);
    std::string file = arg_list[0]->to_string(), section = arg_list[1]->to_string();
    std::string key = n > 2 ? arg_list[2]->to_string() : "";
    // A null value deletes the key, and a null key deletes the section with all its keys.
    return bool_result(WritePrivateProfileStringA(section.c_str(), n > 2 ? key.c_str() : nullptr, nullptr,
                                                  file.c_str()) != 0);
}

Primitive getINISetting_p("getINISetting", getINISetting_cf);
Primitive setINISetting_p("setINISetting", setINISetting_cf);
Primitive hasINISetting_p("hasINISetting", hasINISetting_cf);
Primitive delIniSetting_p("delIniSetting", delIniSetting_cf);

}  // namespace
