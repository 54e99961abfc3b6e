// Running script files: fileIn, include, and the running one's name.

#include "arguments.h"
#include "interp_thread.h"
#include "library_support.h"

#include "maxscript/errors.h"
#include "maxscript/interpreter.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs script files and reports the name of the running one. fileIn and include both go through
// run_file, which finds the file, compiles its text and evaluates the result. The running script's
// name comes from the interpreter thread's source and also decides where relative names are looked
// for first; with no source it is empty.
std::string current_script() {
    const std::string* source = interp_thread().source;
    return source ? *source : std::string();
}

Value* getThisScriptFilename_cf(Value** arg_list, int count) {
    check_arg_count(getThisScriptFilename, 0, count);
    return new_string(current_script());
}

// A relative name is looked for beside the running script first.
std::string script_path(const std::string& name) {
    // A drive colon in second place or a leading slash makes a name absolute: "C:\a.ms" is,
    // "lib\a.ms" is not.
    bool relative = name.size() < 2 || (name[1] != ':' && name[0] != '\\' && name[0] != '/');
    if (relative) {
        std::string current = current_script();
        // Keeps the folder part of the running script's path. With no script running this leaves
        // the bare name.
        std::string beside = current.substr(0, name_start(current)) + name;
        if (GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES) return beside;
    }
    return name;
}

Value* run_file(const char* fn, Value* name) {
    std::string path = script_path(name->to_string());
    // Binary mode hands line ends to the parser as they stand in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RuntimeError(std::string(fn) + ": cannot open the file: ", name);
    std::stringstream text;
    text << in.rdbuf();
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    // The resolved path, not the name as written, and set before compile so that it is in place
    // while the code is built.
    parser->source_name = path;
    auto* stream = root_in_frame(new (GC_IN_HEAP) StringStream(text.str().c_str()));
    Value* code = root_in_frame(parser->compile(static_cast<StringStream*>(stream)));
    // Evaluation starts only once compile has returned, so an error thrown there leaves the file's
    // code unrun.
    return code->eval();
}

Value* fileIn_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "fileIn", 1, 1);
    return run_file("fileIn", arg_list[0]);
}

// Takes exactly one argument, whereas fileIn counts only the positional ones.
Value* include_cf(Value** arg_list, int count) {
    check_arg_count(include, 1, count);
    return run_file("include", arg_list[0]);
}

Primitive getThisScriptFilename_p("getThisScriptFilename", getThisScriptFilename_cf);
Primitive fileIn_p("fileIn", fileIn_cf);
Primitive include_p("include", include_cf);

}  // namespace
