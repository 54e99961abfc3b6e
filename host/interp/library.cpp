// The library functions that tools call first: strings and file names,
// files, INI settings, message boxes, random numbers, copies, script files.

#include "evaluator.h"
#include "interp_thread.h"
#include "script_values.h"

#include "max/maxapi.h"
#include "maxscript/errors.h"
#include "maxscript/interpreter.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The usual last step of the primitives here: work is done on std::string, and the result becomes
// a collected script string with its length given explicitly.
String* new_string(const std::string& text) { return new (GC_IN_HEAP) String(text.data(), text.size()); }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Checks the number of arguments ahead of any keyword ones, so a call that carries keywords such
// as splitEmptyTokens: still passes. The error names least as the expected number, even when too
// many were given. Returns the count for functions with optional arguments.
int positional(Value** arg_list, int count, const char* fn, int least, int most) {
    int n = count_positional_args(arg_list, count);
    if (n < least || n > most) throw ArgCountError(fn, least, n);
    return n;
}

// ---- strings ----

Value* filterString_cf(Value** arg_list, int count) {
    positional(arg_list, count, "filterString", 2, 2);
    std::string text = arg_list[0]->to_string(), separators = arg_list[1]->to_string();
    // The key_arg macros are handed no argument list: they find arg_list and count by name, so a
    // function that uses them must keep these parameter names.
    bool keep_empty = key_arg_or_default(splitEmptyTokens, false_value)->to_bool();
    std::vector<std::string> tokens;
    std::string token;
    // Runs one step past the last character, so that the end of the text closes the last token as
    // a separator would. "a,,b" split at "," gives a and b, or a, "" and b when empty tokens are
    // kept.
    for (size_t i = 0; i <= text.size(); i++) {
        if (i < text.size() && separators.find(text[i]) == std::string::npos) {
            token += text[i];
            continue;
        }
        if (!token.empty() || keep_empty) tokens.push_back(token);
        token.clear();
    }
    return Array::of_strings(tokens);
}

// Walks text and pattern together and recurses at a star. "box01" against "b*1": at the star the
// rest "1" is tried on "ox01", "x01" and "01" without success, then on "1", where both strings end
// together.
bool matches(const char* s, const char* p, bool ignore_case) {
    for (; *p; p++, s++) {
        if (*p == '*') {
            // The first try is at s itself, so a star may stand for nothing; the last is at the
            // terminator, so a trailing star takes whatever is left. This loop always returns, so
            // the code below sees no star.
            for (const char* rest = s;; rest++) {
                if (matches(rest, p + 1, ignore_case)) return true;
                if (!*rest) return false;
            }
        }
        // Comes before the test for ?, which therefore needs a real character to match.
        if (!*s) return false;
        if (*p != '?' && (ignore_case ? lower(*p) != lower(*s) : *p != *s)) return false;
    }
    return *s == '\0';
}

Value* matchPattern_cf(Value** arg_list, int count) {
    positional(arg_list, count, "matchPattern", 1, 1);
    std::string text = arg_list[0]->to_string();
    Value* pattern = key_arg(pattern);
    // The pattern comes as a keyword, which positional does not count, so its absence has to be
    // caught separately.
    if (pattern == unsupplied) throw RuntimeError("matchPattern needs pattern:");
    std::string p = pattern->to_string();
    return bool_result(wildcard_match(text, p, key_arg_or_default(ignoreCase, true_value)->to_bool()));
}

Value* substituteString_cf(Value** arg_list, int count) {
    check_arg_count(substituteString, 3, count);
    std::string text = arg_list[0]->to_string(), from = arg_list[1]->to_string(), to = arg_list[2]->to_string();
    // An empty search text would be found at i each time without moving i on, and the loop below
    // would not end.
    if (from.empty()) return new_string(text);
    std::string out;
    for (size_t i = 0;;) {
        size_t at = text.find(from, i);
        out += text.substr(i, at == std::string::npos ? std::string::npos : at - i);
        if (at == std::string::npos) break;
        out += to;
        // The search goes on behind the match in the source text, so what was put in is not
        // searched again: replacing "a" by "aa" in "aa" gives "aaaa" and stops.
        i = at + from.size();
    }
    return new_string(out);
}

// trimLeft/trimRight s [characters]: without the leading or trailing
// characters of the set (blanks by default).
Value* trim(Value** arg_list, int count, const char* fn, bool left) {
    if (count != 1 && count != 2) throw ArgCountError(fn, 1, count);
    std::string text = arg_list[0]->to_string();
    std::string set = count == 2 ? arg_list[1]->to_string() : " \t\r\n";
    // When the text consists of set characters alone, both branches empty it: on the left npos is
    // cut down to the text's size, on the right npos + 1 wraps to 0 and the erase starts at the
    // beginning.
    if (left)
        text.erase(0, std::min(text.find_first_not_of(set), text.size()));
    else
        text.erase(text.find_last_not_of(set) + 1);
    return new_string(text);
}

Value* trimLeft_cf(Value** arg_list, int count) { return trim(arg_list, count, "trimLeft", true); }
Value* trimRight_cf(Value** arg_list, int count) { return trim(arg_list, count, "trimRight", false); }

// The C case functions take an int that must be in the range of unsigned char, hence the cast
// before each call. Only single bytes are changed, so the length stays the same.
Value* change_case(Value** arg_list, int count, const char* fn, int (*change)(int)) {
    if (count != 1) throw ArgCountError(fn, 1, count);
    std::string text = arg_list[0]->to_string();
    for (char& c : text) c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return new_string(text);
}

Value* toUpper_cf(Value** arg_list, int count) { return change_case(arg_list, count, "toUpper", std::toupper); }
Value* toLower_cf(Value** arg_list, int count) { return change_case(arg_list, count, "toLower", std::tolower); }

// stricmp a b: below 0, 0 or above 0 as a sorts before, with or after b,
// case ignored.
Value* stricmp_cf(Value** arg_list, int count) {
    check_arg_count(stricmp, 2, count);
    std::string a = arg_list[0]->to_string(), b = arg_list[1]->to_string();
    // This local lambda hides the lower for single characters above and changes its string in
    // place.
    auto lower = [](std::string& s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    lower(a);
    lower(b);
    // compare promises just a sign, so the result is brought to exactly -1, 0 or 1.
    return Integer::intern(a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0);
}

// A printf conversion without its '%': flags, a width and a precision of at
// most three digits each, then one of d i o u x X c e E f g G.
bool valid_print_format(const std::string& f) {
    // Traced for "03d": the flags end at index 1, the width digits at index 2, and the d there is
    // the last character, so it passes. "s", "*d" or a second conversion are refused, because
    // formattedPrint hands snprintf exactly one number to go with the text.
    size_t i = f.find_first_not_of("-+ #0");
    if (i == std::string::npos) return false;
    size_t digits = f.find_first_not_of("0123456789", i);
    // npos means the text ran out before a conversion letter. The limit of three digits is what
    // the buffer size in formattedPrint_cf counts on.
    if (digits == std::string::npos || digits - i > 3) return false;
    i = digits;
    if (f[i] == '.') {
        digits = f.find_first_not_of("0123456789", i + 1);
        if (digits == std::string::npos || digits - i - 1 > 3) return false;
        i = digits;
    }
    // The conversion letter has to be the last character, which formattedPrint_cf relies on when
    // it looks at spec.back().
    return i + 1 == f.size() && std::string("diouxXceEfgG").find(f[i]) != std::string::npos;
}

// formattedPrint v format:"03d": the number printed by that conversion;
// without format:, the value as print shows it.
Value* formattedPrint_cf(Value** arg_list, int count) {
    int given = count_positional_args(arg_list, count);
    if (given != 1) throw ArgCountError("formattedPrint", 1, given);
    Value* v = arg_list[0];
    Value* format = key_arg(format);
    // Without a format the value prints itself into a string stream, so this branch takes values
    // of other types than numbers too.
    if (format == unsupplied) {
        StringStream s;
        v->sprin1(&s);
        return new_string(s.contents());
    }
    std::string spec = format->to_string();
    if (!valid_print_format(spec)) throw RuntimeError("formattedPrint: not a number format: ", format);
    // The percent sign is added after the check, since valid_print_format expects the conversion
    // without it.
    spec = "%" + spec;
    char text[2048];  // the widest: 999 digits of width or precision, 39 before the point
    // The argument's C type has to agree with the conversion letter: e, E, f, g and G read a
    // double, the others accepted above read an int.
    if (std::string("eEfgG").find(spec.back()) != std::string::npos)
        std::snprintf(text, sizeof text, spec.c_str(), static_cast<double>(v->to_float()));
    else
        std::snprintf(text, sizeof text, spec.c_str(), v->to_int());
    return new_string(text);
}

// replace s start count new: count characters from the 1-based start replaced.
Value* replace_cf(Value** arg_list, int count) {
    check_arg_count(replace, 4, count);
    std::string text = arg_list[0]->to_string();
    int start = arg_list[1]->to_int(), length = arg_list[2]->to_int();
    // start may be one past the last character, which appends: on "abc" start 4 passes and start 5
    // fails. Without this test std::string::replace would throw its own exception instead of a
    // script error.
    if (start < 1 || length < 0 || static_cast<size_t>(start - 1) > text.size())
        throw RuntimeError("replace: out of range: ", arg_list[1]);
    std::string with = arg_list[3]->to_string();
    // A length that reaches past the end is cut off there by std::string. replace "hello" 2 3 "i"
    // takes out "ell" and gives "hio".
    return new_string(text.replace(start - 1, length, with));
}

// ---- file names ----

size_t name_start(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    // A colon counts as a separator too, so "C:wood.jpg" splits after the drive. For
    // "C:\maps\wood.jpg" the result is 8, the index of the w.
    return slash == std::string::npos ? 0 : slash + 1;
}

// The index of the last dot, or the length when the name has none. A dot in a folder does not
// count: for "C:\v1.2\readme" it lies before name_start, so the type is empty.
size_t type_start(const std::string& path) {
    size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < name_start(path) ? path.size() : dot;
}

Value* getFilenamePath_cf(Value** arg_list, int count) {
    check_arg_count(getFilenamePath, 1, count);
    std::string path = arg_list[0]->to_string();
    return new_string(path.substr(0, name_start(path)));
}

Value* getFilenameFile_cf(Value** arg_list, int count) {
    check_arg_count(getFilenameFile, 1, count);
    std::string path = arg_list[0]->to_string();
    size_t start = name_start(path);
    // type_start is not below name_start, so the length cannot go negative. The path, file and
    // type functions cut at the same two places, so their results joined in that order give back
    // the whole name.
    return new_string(path.substr(start, type_start(path) - start));
}

Value* getFilenameType_cf(Value** arg_list, int count) {
    check_arg_count(getFilenameType, 1, count);
    std::string path = arg_list[0]->to_string();
    return new_string(path.substr(type_start(path)));
}

Value* filenameFromPath_cf(Value** arg_list, int count) {
    check_arg_count(filenameFromPath, 1, count);
    std::string path = arg_list[0]->to_string();
    return new_string(path.substr(name_start(path)));
}

Value* doesFileExist_cf(Value** arg_list, int count) {
    check_arg_count(doesFileExist, 1, count);
    // Asks for the attributes alone, so a folder gives true as well as a file.
    return bool_result(GetFileAttributesA(arg_list[0]->to_string()) != INVALID_FILE_ATTRIBUTES);
}

Value* deleteFile_cf(Value** arg_list, int count) {
    check_arg_count(deleteFile, 1, count);
    return bool_result(DeleteFileA(arg_list[0]->to_string()) != 0);
}

// copyFile from to: false when `to` exists already or `from` cannot be read.
Value* copyFile_cf(Value** arg_list, int count) {
    check_arg_count(copyFile, 2, count);
    std::string from = arg_list[0]->to_string(), to = arg_list[1]->to_string();
    return bool_result(CopyFileA(from.c_str(), to.c_str(), TRUE) != 0);
}

Value* renameFile_cf(Value** arg_list, int count) {
    check_arg_count(renameFile, 2, count);
    std::string from = arg_list[0]->to_string(), to = arg_list[1]->to_string();
    // A new name in another folder moves the file there. As with copyFile, an existing target is
    // left alone and the answer is false.
    return bool_result(MoveFileA(from.c_str(), to.c_str()) != 0);
}

// The size in bytes, 0 when there is no such file.
Value* getFileSize_cf(Value** arg_list, int count) {
    check_arg_count(getFileSize, 1, count);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(arg_list[0]->to_string(), GetFileExInfoStandard, &data)) return Integer::intern(0);
    return Integer::intern(static_cast<int>(data.nFileSizeLow));
}

// The last change in local time as "12/23/2026 01:38:07"; "" when there is
// no such file.
Value* getFileModDate_cf(Value** arg_list, int count) {
    check_arg_count(getFileModDate, 1, count);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FILETIME local{};
    SYSTEMTIME t{};
    // The steps run in order and each needs the one before: attributes, then the write time in
    // local time, then its calendar fields. The first failure gives the empty string.
    if (!GetFileAttributesExA(arg_list[0]->to_string(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
        return new_string("");
    char text[32];
    std::snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u:%02u", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute,
                  t.wSecond);
    return new_string(text);
}

// makeDir path: true when the folder exists afterwards (its parents too).
Value* makeDir_cf(Value** arg_list, int count) {
    positional(arg_list, count, "makeDir", 1, 1);
    std::string path = arg_list[0]->to_string();
    // Starting at index 3 passes over a drive root: for "C:\a\b" the first separator found is the
    // one after a, so C:\a is made here and the whole path below.
    for (size_t i = path.find_first_of("\\/", 3); i != std::string::npos; i = path.find_first_of("\\/", i + 1))
        CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
    // The results of CreateDirectoryA are ignored because it also fails for a folder that exists
    // already; what stands at the path afterwards decides.
    DWORD attributes = GetFileAttributesA(path.c_str());
    return bool_result(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// What a wildcard path names, as full paths: the files, or the folders
// (each with a trailing backslash, . and .. left out).
Value* find_files(Value* pattern_value, bool folders) {
    std::string pattern = pattern_value->to_string();
    // The search gives back bare names, so the folder part of the pattern is put before each one:
    // "C:\maps\*.jpg" keeps "C:\maps\".
    std::string folder = pattern.substr(0, name_start(pattern));
    std::vector<std::string> paths;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    // This also covers a pattern that matches nothing: the array is empty and there is no search
    // handle to close.
    if (search == INVALID_HANDLE_VALUE) return Array::of_strings(paths);
    do {
        std::string name = found.cFileName;
        bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // continue in a do loop goes to the condition at its foot, so a skipped entry still moves
        // the search on.
        if (is_folder != folders || name == "." || name == "..") continue;
        paths.push_back(folder + name + (folders ? "\\" : ""));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return Array::of_strings(paths);
}

Value* getFiles_cf(Value** arg_list, int count) {
    check_arg_count(getFiles, 1, count);
    return find_files(arg_list[0], false);
}

Value* getDirectories_cf(Value** arg_list, int count) {
    check_arg_count(getDirectories, 1, count);
    return find_files(arg_list[0], true);
}

std::string host_folder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p = path;
    // One less than name_start drops the separator as well, so callers add their own backslash
    // before a name.
    return p.substr(0, name_start(p) - 1);
}

// getDir #name: the host's folders, without a trailing backslash.
Value* getDir_cf(Value** arg_list, int count) {
    check_arg_count(getDir, 1, count);
    Value* which = arg_list[0];
    if (which->tag != &Name_class) throw TypeError("getDir", which, &Name_class);
    std::string name = which->to_string();
    // The names below are written in lower case, so the request is folded first and #Scripts finds
    // "scripts".
    std::transform(name.begin(), name.end(), name.begin(), lower);
    if (name == "temp") {
        char temp[MAX_PATH] = "";
        DWORD n = GetTempPathA(MAX_PATH, temp);
        std::string t(temp, n);
        // GetTempPathA ends its answer with a backslash, which the other folders given here do not
        // have.
        if (!t.empty() && (t.back() == '\\' || t.back() == '/')) t.pop_back();
        return new_string(t);
    }
    if (name == "maxroot") return new_string(host_folder());
    static const char* const folders[] = {
        "scripts",   "startupscripts", "userscripts",   "userstartupscripts", "ui",         "usericons",
        "plugcfg",   "import",         "export",        "image",              "autoback",   "defaults",
        "usermacros", "maxdata",       "maxstart",      "renderpresets",      "matlib",     "preview",
        "sound",     "vpost",          "fonts",         "help",               "expression", "photometric",
        "proxies",   "renderoutput",   "renderassets",  "animations",         "downloads",  "web",
        "userplugcfg"};
    for (const char* f : folders)
        if (name == f) return new_string(host_folder() + "\\" + f);
    throw RuntimeError("getDir: no such folder: ", which);
}

// The platform's settings file, beside the host.
Value* getMAXIniFile_cf(Value** arg_list, int count) {
    check_arg_count(getMAXIniFile, 0, count);
    return new_string(host_folder() + "\\3dsmax.ini");
}

// cui.getDir: the folder of the interface's files.
Value* cui_getDir_cf(Value** arg_list, int count) {
    // The macro turns its first argument into text for the message, which is why a dotted script
    // name works here although no such C++ object exists. The same holds for the other dotted
    // names in this file.
    check_arg_count(cui.getDir, 0, count);
    return new_string(host_folder() + "\\ui");
}

// pathConfig.getCurrentProjectFolder: no project is set here, so the
// host's own folder.
Value* getCurrentProjectFolder_cf(Value** arg_list, int count) {
    check_arg_count(pathConfig.getCurrentProjectFolder, 0, count);
    return new_string(host_folder());
}

// ---- script files ----

std::string current_script() {
    // source belongs to the calling thread and is switched by SourceSwitch; it is null when no
    // text is being run, which gives an empty name.
    const std::string* source = interp_thread().source;
    return source ? *source : std::string();
}

Value* getThisScriptFilename_cf(Value** arg_list, int count) {
    check_arg_count(getThisScriptFilename, 0, count);
    return new_string(current_script());
}

// A relative name is looked for beside the running script first.
std::string script_path(const std::string& name) {
    bool relative = name.size() < 2 || (name[1] != ':' && name[0] != '\\' && name[0] != '/');
    if (relative) {
        std::string current = current_script();
        // With no running script the folder is empty and this is the name itself. When nothing
        // exists there, the name is returned unchanged and the system resolves it against the
        // current directory.
        std::string beside = current.substr(0, name_start(current)) + name;
        if (GetFileAttributesA(beside.c_str()) != INVALID_FILE_ATTRIBUTES) return beside;
    }
    return name;
}

// The common body of fileIn and include: finds the file, reads it whole, compiles it and gives
// back the value of running it. The two differ in the name used in the error and in how they check
// their arguments.
Value* run_file(const char* fn, Value* name) {
    std::string path = script_path(name->to_string());
    // Binary mode keeps the bytes as they are; the carriage returns of Windows line ends are
    // skipped as blanks by the lexer.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw RuntimeError(std::string(fn) + ": cannot open the file: ", name);
    std::stringstream text;
    text << in.rdbuf();
    // The frame must be open before the first root_in_frame. Parser, stream and code are each
    // rooted as soon as they are made, since the steps that follow can allocate and so start a
    // collection.
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    // Takes the resolved path, not the name as the script wrote it, and has to be set before
    // compile runs.
    parser->source_name = path;
    auto* stream = root_in_frame(new (GC_IN_HEAP) StringStream(text.str().c_str()));
    Value* code = root_in_frame(parser->compile(static_cast<StringStream*>(stream)));
    return code->eval();
}

Value* fileIn_cf(Value** arg_list, int count) {
    positional(arg_list, count, "fileIn", 1, 1);
    return run_file("fileIn", arg_list[0]);
}

Value* include_cf(Value** arg_list, int count) {
    check_arg_count(include, 1, count);
    return run_file("include", arg_list[0]);
}

// ---- file streams ----

ValueMetaClass FileStream_class("FileStream", &CharStream_class);

// A script value that owns a C file. file_ is null once the stream is closed, and the methods go
// by that: closing again does nothing, reading through file() raises an error, and writing or
// flushing is silently skipped.
class FileStream : public CharStream {
public:
    FileStream(FILE* file, std::string path) : CharStream(&FileStream_class), file_(file), path_(std::move(path)) {}
    ~FileStream() override { close(); }

    void close() {
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }
    // Gives the open file for reading and positioning. fn is the script function's name for the
    // message; the pointer stays owned by the stream and must not be closed by the caller.
    FILE* file(const char* fn) {
        if (!file_) throw RuntimeError(std::string(fn) + ": the file is closed: ", this);
        return file_;
    }

    void sprin1(CharStream* s) override { s->printf("<File:%s>", path_.c_str()); }

protected:
    void write_locked(const char* text, size_t length) override {
        if (file_) std::fwrite(text, 1, length, file_);
    }
    void flush_locked() override {
        if (file_) std::fflush(file_);
    }

private:
    FILE* file_;
    std::string path_;
};

FileStream* file_arg(const char* fn, Value* v) {
    // The tag has to be exactly that of FileStream, which is what makes the cast below valid.
    if (v->tag != &FileStream_class) throw TypeError(fn, v, &FileStream_class);
    return static_cast<FileStream*>(v);
}

// Hands the opened file to a new FileStream, which closes it later. A file that cannot be opened
// is no error but undefined, so scripts test the result.
Value* open_stream(const std::string& path, const char* mode) {
    FILE* f = std::fopen(path.c_str(), mode);
    return f ? new (GC_IN_HEAP) FileStream(f, path) : undefined;
}

// openFile name mode:"r" (also "w", "a", "r+", "w+", "a+"); undefined when it cannot open.
Value* openFile_cf(Value** arg_list, int count) {
    positional(arg_list, count, "openFile", 1, 1);
    Value* mode_arg = key_arg(mode);
    std::string mode = mode_arg == unsupplied ? "r" : mode_arg->to_string();
    static const char* const modes[] = {"r", "w", "a", "r+", "w+", "a+", "rt", "wt", "at"};
    // Checked against the list before use, so an unknown mode becomes a script error and does not
    // reach fopen.
    if (std::find_if(std::begin(modes), std::end(modes), [&](const char* m) { return mode == m; }) == std::end(modes))
        throw RuntimeError("openFile: unknown mode: ", new_string(mode));
    // The added b turns off line end translation, "r+" becoming "r+b", so that positions count
    // bytes as they stand in the file.
    return open_stream(arg_list[0]->to_string(), (mode + "b").c_str());
}

Value* createFile_cf(Value** arg_list, int count) {
    check_arg_count(createFile, 1, count);
    // Mode w empties a file that exists already.
    return open_stream(arg_list[0]->to_string(), "wb");
}

Value* close_cf(Value** arg_list, int count) {
    check_arg_count(close, 1, count);
    file_arg("close", arg_list[0])->close();
    return ok;
}

// Reading a file stream or a string stream a character at a time.
class Reader {
public:
    // Sets exactly one of text_ and file_, and the other methods choose by text_. Values of
    // another type and closed files raise an error here. The read position lives in the stream
    // itself, so a Reader made for one call goes on where the last one stopped.
    Reader(const char* fn, Value* v) {
        if (v->tag == &StringStream_class)
            text_ = static_cast<StringStream*>(v);
        else
            file_ = file_arg(fn, v)->file(fn);
    }

    // Returns an int so that a negative value can mark the end, apart from the bytes 0 to 255 that
    // fgetc gives.
    int get() { return text_ ? text_->read_char() : std::fgetc(file_); }
    int peek() {
        if (text_) return text_->peek_char();
        int c = std::fgetc(file_);
        // The character goes back into the file so that the next get sees it again; at the end
        // there is nothing to put back.
        if (c != EOF) std::ungetc(c, file_);
        return c;
    }
    long tell() { return text_ ? static_cast<long>(text_->read_position()) : std::ftell(file_); }
    // A negative position is raised to 0. With to_end set, position is ignored.
    void seek(long position, bool to_end) {
        if (text_)
            text_->seek(to_end ? text_->length() : static_cast<size_t>(std::max(position, 0L)));
        else
            std::fseek(file_, to_end ? 0 : std::max(position, 0L), to_end ? SEEK_END : SEEK_SET);
    }
    bool at_end() { return peek() < 0; }

    // Up to (not including) a character of stops, which is taken too.
    std::string until(const std::string& stops) {
        std::string out;
        // The end is tested before the cast to char, as a negative end mark would otherwise turn
        // into an ordinary character. The end of the stream stops the reading just as a stop
        // character does.
        for (int c = get(); c >= 0 && stops.find(static_cast<char>(c)) == std::string::npos; c = get())
            out += static_cast<char>(c);
        return out;
    }

private:
    StringStream* text_ = nullptr;
    FILE* file_ = nullptr;
};

Value* readLine_cf(Value** arg_list, int count) {
    check_arg_count(readLine, 1, count);
    Reader r("readLine", arg_list[0]);
    // Without this test the end of the file would look like an empty line. A last line without a
    // newline is still returned.
    if (r.at_end()) throw RuntimeError("readLine: end of file");
    std::string line = r.until("\n");
    // Files are read in binary, so a Windows line end leaves its carriage return here: "a\r\n" has
    // to give "a".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return new_string(line);
}

Value* eof_cf(Value** arg_list, int count) {
    check_arg_count(eof, 1, count);
    return bool_result(Reader("eof", arg_list[0]).at_end());
}

Value* readChar_cf(Value** arg_list, int count) {
    check_arg_count(readChar, 1, count);
    int c = Reader("readChar", arg_list[0]).get();
    if (c < 0) throw RuntimeError("readChar: end of file");
    char ch = static_cast<char>(c);
    // ch is a lone character without a terminator, so the length has to be passed.
    return new (GC_IN_HEAP) String(&ch, 1);
}

Value* readChars_cf(Value** arg_list, int count) {
    check_arg_count(readChars, 2, count);
    Reader r("readChars", arg_list[0]);
    int wanted = arg_list[1]->to_int();
    std::string out;
    // The length is tested before the read, so no character beyond the wanted ones is taken.
    // Running out gives a shorter string, not an error as in readChar, and a count of 0 or less
    // gives an empty one.
    for (int c; static_cast<int>(out.size()) < wanted && (c = r.get()) >= 0;) out += static_cast<char>(c);
    return new_string(out);
}

// Up to the next of the delimiter characters, which is skipped.
Value* readDelimitedString_cf(Value** arg_list, int count) {
    check_arg_count(readDelimitedString, 2, count);
    Reader r("readDelimitedString", arg_list[0]);
    return new_string(r.until(arg_list[1]->to_string()));
}

// Past the next occurrence of the text: ok, or undefined (at the end) when none.
Value* skipToString_cf(Value** arg_list, int count) {
    check_arg_count(skipToString, 2, count);
    Reader r("skipToString", arg_list[0]);
    std::string wanted = arg_list[1]->to_string(), window;
    // An empty text counts as found at once, and the stream does not move.
    if (wanted.empty()) return ok;
    for (int c = r.get(); c >= 0; c = r.get()) {
        window += static_cast<char>(c);
        // window holds the last characters read, as many as wanted has. Looking for "aab" in
        // "aaab", it is "aaa" after three reads; the b makes "aaab", the first a is dropped and
        // the match is found, which a search restarted from nothing would miss.
        if (window.size() > wanted.size()) window.erase(0, 1);
        if (window == wanted) return ok;
    }
    return undefined;
}

// readValue stream: the next value written as script text (a number, a
// "string", a #name, a [point], a #(array)), read up to and with the blank,
// comma, semicolon or line end after it and evaluated as execute would.
Value* readValue_cf(Value** arg_list, int count) {
    check_arg_count(readValue, 1, count);
    Reader r("readValue", arg_list[0]);
    while (r.peek() >= 0 && std::isspace(r.peek())) r.get();
    if (r.at_end()) throw RuntimeError("readValue: no value before the end of the stream");
    std::string text;
    int depth = 0;
    bool quoted = false;
    for (int c = r.peek(); c >= 0; c = r.peek()) {
        // Peeks before taking, so the delimiter is not part of the text. Blanks and commas inside
        // brackets or quotes do not end the value: from "#(1, 2) 5" this collects "#(1, 2)" and
        // the next call starts at 5.
        if (!quoted && depth == 0 && (std::isspace(c) || c == ',' || c == ';')) break;
        text += static_cast<char>(r.get());
        if (c == '"' && (text.size() < 2 || text[text.size() - 2] != '\\')) quoted = !quoted;
        // Brackets inside a string are text and must not change the depth, or the end of the value
        // would be missed.
        if (!quoted && (c == '[' || c == '(')) depth++;
        if (!quoted && (c == ']' || c == ')')) depth--;
    }
    // At the end of the stream there is no delimiter, and this read changes nothing.
    r.get();  // the delimiter ends this value
    return execute_text(text.c_str());
}

Value* skipToNextLine_cf(Value** arg_list, int count) {
    check_arg_count(skipToNextLine, 1, count);
    // Reads the rest of the line and drops it, its newline included. At the end of the stream it
    // does nothing and raises no error.
    Reader("skipToNextLine", arg_list[0]).until("\n");
    return ok;
}

Value* filePos_cf(Value** arg_list, int count) {
    check_arg_count(filePos, 1, count);
    return Integer::intern(static_cast<int>(Reader("filePos", arg_list[0]).tell()));
}

// seek stream position (0-based), or #eof.
Value* seek_cf(Value** arg_list, int count) {
    check_arg_count(seek, 2, count);
    Reader r("seek", arg_list[0]);
    // Compares pointers, which relies on equal names being one interned object. to_int below is
    // then called just for a real position and not for #eof.
    bool to_end = arg_list[1] == Name::intern("eof");
    r.seek(to_end ? 0 : arg_list[1]->to_int(), to_end);
    return ok;
}

// ---- INI settings ----

std::vector<std::string> null_separated(const std::vector<char>& buffer, DWORD length) {
    std::vector<std::string> out;
    // The buffer holds strings one after the other, each with its terminator: "ab\0cd\0" gives ab
    // from index 0 and cd from index 3, and ends at 6. An empty string ends the list early.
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
    int n = positional(arg_list, count, "getINISetting", 1, 3);
    std::string file = arg_list[0]->to_string();
    std::string section = n > 1 ? arg_list[1]->to_string() : "";
    std::string key = n > 2 ? arg_list[2]->to_string() : "";
    std::vector<char> buffer(32768);
    // A null section asks Windows for the list of sections and a null key for the keys of a
    // section, so the number of arguments chooses the kind of answer. An empty string would be
    // taken as a name, hence the tests of n.
    DWORD length = GetPrivateProfileStringA(n > 1 ? section.c_str() : nullptr, n > 2 ? key.c_str() : nullptr, "",
                                            buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    // A single value comes back as a string; the two lists come back as arrays, which
    // hasINISetting_cf depends on.
    if (n > 2) return new_string(std::string(buffer.data(), length));
    return Array::of_strings(null_separated(buffer, length));
}

Value* setINISetting_cf(Value** arg_list, int count) {
    check_arg_count(setINISetting, 4, count);
    std::string file = arg_list[0]->to_string(), section = arg_list[1]->to_string();
    std::string key = arg_list[2]->to_string(), value = arg_list[3]->to_string();
    return bool_result(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str()) != 0);
}

// hasINISetting file section [key]: whether the section, or its key, is there.
Value* hasINISetting_cf(Value** arg_list, int count) {
    int n = positional(arg_list, count, "hasINISetting", 2, 3);
    // Passes one argument count less than would fetch the thing itself, to get the list it should
    // be in: with file, section and key the count 2 lists the section's keys, with file and
    // section the count 1 lists the sections. The last argument is then the name to look for.
    Value* listing = getINISetting_cf(arg_list, n == 3 ? 2 : 1);
    std::string wanted = arg_list[n - 1]->to_string();
    // The cast holds because counts of 1 and 2 make getINISetting_cf return an array. Case is
    // ignored, as Windows does when it looks up INI names.
    for (Value* name : static_cast<Array*>(listing)->data)
        if (_stricmp(name->to_string(), wanted.c_str()) == 0) return true_value;
    return false_value;
}

// delIniSetting file section [key]: the key, or the whole section, removed.
Value* delIniSetting_cf(Value** arg_list, int count) {
    int n = positional(arg_list, count, "delIniSetting", 2, 3);
    std::string file = arg_list[0]->to_string(), section = arg_list[1]->to_string();
    std::string key = n > 2 ? arg_list[2]->to_string() : "";
    // A null value tells Windows to remove the key, and a null key to remove the whole section, so
    // leaving out the third argument deletes more.
    return bool_result(WritePrivateProfileStringA(section.c_str(), n > 2 ? key.c_str() : nullptr, nullptr,
                                                  file.c_str()) != 0);
}

// maxVersion(): #(release, API version, SDK revision) of the host.
Value* maxVersion_cf(Value** arg_list, int count) {
    check_arg_count(maxVersion, 0, count);
    ScopedAllocFrame frame;  // 6000 is no shared integer: making it may collect
    auto* result = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array));
    // The version word is taken apart from the top: the high 16 bits, then 8, then the low 8. A
    // word of 0x17700A0B would give #(6000, 10, 11).
    result->append(Integer::intern(static_cast<int>(MAX_API_VERSION_WORD >> 16)));
    result->append(Integer::intern(static_cast<int>((MAX_API_VERSION_WORD >> 8) & 0xFF)));
    result->append(Integer::intern(static_cast<int>(MAX_API_VERSION_WORD & 0xFF)));
    return result;
}

// ---- message boxes ----

// Boxes are written to the listener; a question takes this answer.
Value* query_answer = true_value;

Value* query_answer_get() { return query_answer; }
Value* query_answer_set(Value* v) {
    // Admitting just Booleans lets yesNoCancelBox_cf compare the answer with true_value by
    // pointer.
    if (v->tag != &Boolean_class) throw TypeError("uitest.queryAnswer", v, &Boolean_class);
    query_answer = v;
    return v;
}

// Takes the caller's whole argument list because key_arg needs it to find title:. Callers check
// first that there is one positional argument, since arg_list[0] is read without a test.
void write_box(const char* kind, Value** arg_list, int count) {
    std::string text = arg_list[0]->to_string();
    Value* title = key_arg(title);
    std::string caption = title == unsupplied ? "MAXScript" : title->to_string();
    CharStream* out = the_listener();
    // Both strings are made before this, so the lock covers just the printing and the flush, and
    // the line is not mixed with another thread's output.
    CharStream::Lock lock(out);
    out->printf("-- %s \"%s\": %s\n", kind, caption.c_str(), text.c_str());
    out->flush();
}

Value* messageBox_cf(Value** arg_list, int count) {
    positional(arg_list, count, "messageBox", 1, 1);
    write_box("messageBox", arg_list, count);
    return ok;
}

Value* queryBox_cf(Value** arg_list, int count) {
    positional(arg_list, count, "queryBox", 1, 1);
    write_box("queryBox", arg_list, count);
    // Comes from uitest.queryAnswer, so a script under test can choose the answer before it asks.
    return query_answer;
}

Value* yesNoCancelBox_cf(Value** arg_list, int count) {
    positional(arg_list, count, "yesNoCancelBox", 1, 1);
    write_box("yesNoCancelBox", arg_list, count);
    // Gives #yes or #no after the same setting; #cancel does not occur.
    return Name::intern(query_answer == true_value ? "yes" : "no");
}

// File choosers would wait for a user: the listener says which was
// asked for, and the answer is the user's cancel.
Value* file_chooser(const char* fn, Value** arg_list, int count) {
    // Only the caption is read. The other arguments are neither used nor counted, so calls with
    // any set of keywords get the same answer.
    Value* caption = key_arg(caption);
    CharStream* out = the_listener();
    CharStream::Lock lock(out);
    out->printf("-- %s \"%s\": no chooser in this host, answered as cancelled\n", fn,
                caption == unsupplied ? "" : caption->to_string());
    out->flush();
    // undefined is what a script sees after a cancel, so its own cancel branch runs.
    return undefined;
}

Value* getOpenFileName_cf(Value** arg_list, int count) { return file_chooser("getOpenFileName", arg_list, count); }
Value* getSaveFileName_cf(Value** arg_list, int count) { return file_chooser("getSaveFileName", arg_list, count); }
Value* getSavePath_cf(Value** arg_list, int count) { return file_chooser("getSavePath", arg_list, count); }

// `max modify mode`, `max select all` and the other menu and toolbar
// commands act on the platform's own interface, which this host lacks.
Value* max_command_cf(Value**, int) {
    throw RuntimeError("max: the platform's menu and toolbar commands (max modify mode, max select all, ...) "
                       "are not available in this host");
}

// The progress bar of long operations: never cancelled here.
Value* progressStart_cf(Value** arg_list, int count) {
    check_arg_count(progressStart, 1, count);
    return true_value;
}

Value* progressUpdate_cf(Value** arg_list, int count) {
    check_arg_count(progressUpdate, 1, count);
    // The result is dropped; the call is made for the error it raises when the argument is no
    // number.
    arg_list[0]->to_float();
    return true_value;
}

Value* progressEnd_cf(Value** arg_list, int count) {
    check_arg_count(progressEnd, 0, count);
    return ok;
}

Value* getProgressCancel_cf(Value** arg_list, int count) {
    check_arg_count(getProgressCancel, 0, count);
    return false_value;
}

// keyboard.shiftPressed and friends: the keys' state now.
Value* key_down(int key) { return bool_result((GetAsyncKeyState(key) & 0x8000) != 0); }
// These getters take no arguments and ask Windows each time they are called. key_down tests the
// high bit alone, which says that the key is down now.
Value* shift_pressed() { return key_down(VK_SHIFT); }
Value* control_pressed() { return key_down(VK_CONTROL); }
// VK_MENU is the Windows name for the Alt key.
Value* alt_pressed() { return key_down(VK_MENU); }
Value* esc_pressed() { return key_down(VK_ESCAPE); }

// ---- sysInfo and systemTools ----

template <DWORD (*get)(char*, DWORD)>
Value* system_text() {
    char text[MAX_PATH + 1] = "";
    DWORD n = get(text, sizeof text);
    // get must return the length without the terminator, and 0 on failure. The folder functions
    // return the size they would need when the buffer is too small; such a count is not below the
    // buffer's size and gives an empty text.
    std::string t(text, n < sizeof text ? n : 0);
    // Drops a trailing separator but leaves a drive root whole: "C:\Temp\" becomes "C:\Temp",
    // while "C:\" has three characters and stays.
    if (t.size() > 3 && (t.back() == '\\' || t.back() == '/')) t.pop_back();
    return new_string(t);
}

// These small functions give the Windows calls the one shape system_text needs. GetUserNameA
// counts the terminator in the size it writes back, so 1 is taken off; GetComputerNameA does not
// count it.
DWORD user_name(char* text, DWORD size) { return GetUserNameA(text, &size) ? size - 1 : 0; }
DWORD computer_name(char* text, DWORD size) { return GetComputerNameA(text, &size) ? size : 0; }
// Windows takes the size first here and in GetTempPathA, unlike in the two folder calls below, so
// the arguments change places.
DWORD current_folder(char* text, DWORD size) { return GetCurrentDirectoryA(size, text); }
DWORD temp_folder(char* text, DWORD size) { return GetTempPathA(size, text); }
DWORD windows_folder(char* text, DWORD size) { return GetWindowsDirectoryA(text, size); }
DWORD system_folder(char* text, DWORD size) { return GetSystemDirectoryA(text, size); }

Value* getScreenWidth_cf(Value** arg_list, int count) {
    check_arg_count(systemTools.getScreenWidth, 0, count);
    // The width in pixels of the primary monitor, not of the whole desktop.
    return Integer::intern(GetSystemMetrics(SM_CXSCREEN));
}

Value* getScreenHeight_cf(Value** arg_list, int count) {
    check_arg_count(systemTools.getScreenHeight, 0, count);
    return Integer::intern(GetSystemMetrics(SM_CYSCREEN));
}

// colorMan.getColor #name: the host's user-interface colour as a point3
// of 0..1 channels; names it does not tell apart give the background.
Value* getColor_cf(Value** arg_list, int count) {
    check_arg_count(colorMan.getColor, 1, count);
    Value* which = arg_list[0];
    if (which->tag != &Name_class) throw TypeError("colorMan.getColor", which, &Name_class);
    struct Named {
        const char* name;
        int id;
    };
    static const Named ids[] = {{"background", COLOR_ID_BACKGROUND}, {"text", COLOR_ID_TEXT},
                                {"windowText", COLOR_ID_TEXT},       {"light", COLOR_ID_LIGHT_EDGE},
                                {"shadow", COLOR_ID_DARK_EDGE},      {"hilight", COLOR_ID_HIGHLIGHT},
                                {"highlight", COLOR_ID_HIGHLIGHT}};
    // The starting value is the answer for a name that the loop does not find, so an unknown name
    // raises no error.
    int id = COLOR_ID_BACKGROUND;
    for (const Named& n : ids)
        if (which == Name::intern(n.name)) id = n.id;
    COLORREF c = GetColorManager()->GetColor(id);
    // Divides each byte by 255, so that 0 and 255 become exactly 0 and 1; a point3 is returned and
    // not a colour value.
    return new (GC_IN_HEAP) Point3Value(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f);
}

// The listener here is the runner's output, which keeps what it printed.
Value* clearListener_cf(Value** arg_list, int count) {
    check_arg_count(clearListener, 0, count);
    return ok;
}

// ---- numbers and copies ----

std::mt19937& generator() {
    // One generator serves all random calls and starts from a fixed seed, so a script gets the
    // same numbers in each run of the host until it calls seed.
    static std::mt19937 g(12345);
    return g;
}

// random a b: a whole number when both are, else a float, both ends included.
float random_between(float a, float b) {
    // The ends may come in either order, but the distribution requires the lower one first.
    return std::uniform_real_distribution<float>(std::min(a, b), std::max(a, b))(generator());
}

Value* random_cf(Value** arg_list, int count) {
    check_arg_count(random, 2, count);
    Value* a = arg_list[0];
    Value* b = arg_list[1];
    if (a->tag == &Integer_class && b->tag == &Integer_class) {
        // uniform_int_distribution includes both ends, and here too they are put in order: random
        // 5 1 draws from 1 to 5.
        int lo = std::min(a->to_int(), b->to_int()), hi = std::max(a->to_int(), b->to_int());
        return Integer::intern(std::uniform_int_distribution<int>(lo, hi)(generator()));
    }
    // Two different types go this way as well, so random 1 2.5 gives a float. Points and colours
    // are handled below only when both values are of the same type.
    if (a->tag != b->tag || (a->tag != &Point3_class && a->tag != &Color_class))
        return Float::intern(random_between(a->to_float(), b->to_float()));
    // random black white, random [0,0,0] [1,1,1]: each component on its own.
    if (a->tag == &Color_class) {
        // Draws for r, g and b alone; the new colour takes nothing else from the two given.
        auto *c = static_cast<ColorValue*>(a), *d = static_cast<ColorValue*>(b);
        return new (GC_IN_HEAP)
            ColorValue(random_between(c->r, d->r), random_between(c->g, d->g), random_between(c->b, d->b));
    }
    Point3 p = a->to_point3(), q = b->to_point3();
    return new (GC_IN_HEAP) Point3Value(random_between(p.x, q.x), random_between(p.y, q.y), random_between(p.z, q.z));
}

Value* seed_cf(Value** arg_list, int count) {
    check_arg_count(seed, 1, count);
    // The same seed gives the same sequence again. A negative number is accepted and wraps to a
    // large unsigned one.
    generator().seed(static_cast<unsigned>(arg_list[0]->to_int()));
    return ok;
}

// A new array (of the same elements), string or bit array; other values
// are given back as they are.
Value* copy_cf(Value** arg_list, int count) {
    positional(arg_list, count, "copy", 1, 1);
    Value* v = arg_list[0];
    if (v->tag == &Array_class) {
        auto* a = new (GC_IN_HEAP) Array(static_cast<Array*>(v)->size());
        // Copies the list of element pointers, not the elements: appending to the copy leaves the
        // original alone, but a nested array is shared by both.
        a->data = static_cast<Array*>(v)->data;
        return a;
    }
    if (v->tag == &String_class) return new_string(static_cast<String*>(v)->text);
    if (v->tag == &BitArray_class) {
        auto* b = new (GC_IN_HEAP) BitArray;
        b->bits = static_cast<BitArray*>(v)->bits;
        return b;
    }
    // For these values the result is the same object, so a change made to it in place shows
    // through both names.
    return v;
}

// Each Primitive ties a script name to its C++ function when it is constructed, which for these
// objects happens during static initialisation. A function above without such an object cannot be
// reached from scripts under its name.
Primitive filterString_p("filterString", filterString_cf);
Primitive matchPattern_p("matchPattern", matchPattern_cf);
Primitive substituteString_p("substituteString", substituteString_cf);
Primitive getFilenamePath_p("getFilenamePath", getFilenamePath_cf);
Primitive getFilenameFile_p("getFilenameFile", getFilenameFile_cf);
Primitive getFilenameType_p("getFilenameType", getFilenameType_cf);
Primitive getFiles_p("getFiles", getFiles_cf);
Primitive getDirectories_p("getDirectories", getDirectories_cf);
Primitive trimLeft_p("trimLeft", trimLeft_cf);
Primitive trimRight_p("trimRight", trimRight_cf);
Primitive toUpper_p("toUpper", toUpper_cf);
Primitive toLower_p("toLower", toLower_cf);
Primitive replace_p("replace", replace_cf);
Primitive stricmp_p("stricmp", stricmp_cf);
Primitive formattedPrint_p("formattedPrint", formattedPrint_cf);
// The middle string names the struct the function is reached through, here colorMan.getColor. It
// also lets getDir exist both on its own and in cui.
Primitive getColor_p("getColor", "colorMan", getColor_cf);
Primitive getScreenWidth_p("getScreenWidth", "systemTools", getScreenWidth_cf);
Primitive getScreenHeight_p("getScreenHeight", "systemTools", getScreenHeight_cf);
Primitive filenameFromPath_p("filenameFromPath", filenameFromPath_cf);
Primitive doesFileExist_p("doesFileExist", doesFileExist_cf);
Primitive deleteFile_p("deleteFile", deleteFile_cf);
Primitive makeDir_p("makeDir", makeDir_cf);
Primitive getDir_p("getDir", getDir_cf);
Primitive getMAXIniFile_p("getMAXIniFile", getMAXIniFile_cf);
Primitive cui_getDir_p("getDir", "cui", cui_getDir_cf);
Primitive getCurrentProjectFolder_p("getCurrentProjectFolder", "pathConfig", getCurrentProjectFolder_cf);
Primitive getThisScriptFilename_p("getThisScriptFilename", getThisScriptFilename_cf);
Primitive fileIn_p("fileIn", fileIn_cf);
Primitive include_p("include", include_cf);
Primitive openFile_p("openFile", openFile_cf);
Primitive createFile_p("createFile", createFile_cf);
Primitive close_p("close", close_cf);
Primitive readLine_p("readLine", readLine_cf);
Primitive eof_p("eof", eof_cf);
Primitive readChar_p("readChar", readChar_cf);
Primitive readChars_p("readChars", readChars_cf);
Primitive readDelimitedString_p("readDelimitedString", readDelimitedString_cf);
Primitive skipToString_p("skipToString", skipToString_cf);
Primitive readValue_p("readValue", readValue_cf);
Primitive skipToNextLine_p("skipToNextLine", skipToNextLine_cf);
Primitive filePos_p("filePos", filePos_cf);
Primitive seek_p("seek", seek_cf);
Primitive getINISetting_p("getINISetting", getINISetting_cf);
Primitive setINISetting_p("setINISetting", setINISetting_cf);
Primitive hasINISetting_p("hasINISetting", hasINISetting_cf);
Primitive delIniSetting_p("delIniSetting", delIniSetting_cf);
Primitive maxVersion_p("maxVersion", maxVersion_cf);
Primitive copyFile_p("copyFile", copyFile_cf);
Primitive renameFile_p("renameFile", renameFile_cf);
Primitive getFileSize_p("getFileSize", getFileSize_cf);
Primitive getFileModDate_p("getFileModDate", getFileModDate_cf);
Primitive messageBox_p("messageBox", messageBox_cf);
Primitive queryBox_p("queryBox", queryBox_cf);
Primitive yesNoCancelBox_p("yesNoCancelBox", yesNoCancelBox_cf);
Primitive clearListener_p("clearListener", clearListener_cf);
Primitive random_p("random", random_cf);
Primitive seed_p("seed", seed_cf);
Primitive copy_p("copy", copy_cf);

// Change handlers (when ... do) never fire in this host; removing them
// has nothing to undo.
Value* deleteAllChangeHandlers_cf(Value** arg_list, int count) {
    // Keywords may come along, as positional does not count them; a positional argument is an
    // error.
    positional(arg_list, count, "deleteAllChangeHandlers", 0, 0);
    return ok;
}

Value* deleteChangeHandler_cf(Value** arg_list, int count) {
    check_arg_count(deleteChangeHandler, 1, count);
    return ok;
}

Primitive deleteAllChangeHandlers_p("deleteAllChangeHandlers", deleteAllChangeHandlers_cf);
Primitive deleteChangeHandler_p("deleteChangeHandler", deleteChangeHandler_cf);
Primitive getOpenFileName_p("getOpenFileName", getOpenFileName_cf);
Primitive getSaveFileName_p("getSaveFileName", getSaveFileName_cf);
Primitive getSavePath_p("getSavePath", getSavePath_cf);
Primitive max_command_p("max", max_command_cf);
Primitive progressStart_p("progressStart", progressStart_cf);
Primitive progressUpdate_p("progressUpdate", progressUpdate_cf);
Primitive progressEnd_p("progressEnd", progressEnd_cf);
Primitive getProgressCancel_p("getProgressCancel", getProgressCancel_cf);

// The constant exists so that its initialiser runs during static initialisation and defines the
// globals that need more than a Primitive.
const bool query_answer_defined = [] {
    // This one has a setter. The entries below pass null in its place, so scripts are given
    // nothing to assign them with; their values are worked out by the getter.
    define_struct_global("queryAnswer", "uitest", query_answer_get, query_answer_set);
    define_struct_global("shiftPressed", "keyboard", shift_pressed, nullptr);
    define_struct_global("controlPressed", "keyboard", control_pressed, nullptr);
    define_struct_global("altPressed", "keyboard", alt_pressed, nullptr);
    define_struct_global("escPressed", "keyboard", esc_pressed, nullptr);
    define_struct_global("username", "sysInfo", system_text<user_name>, nullptr);
    define_struct_global("computername", "sysInfo", system_text<computer_name>, nullptr);
    define_struct_global("currentdir", "sysInfo", system_text<current_folder>, nullptr);
    define_struct_global("tempdir", "sysInfo", system_text<temp_folder>, nullptr);
    define_struct_global("windowsdir", "sysInfo", system_text<windows_folder>, nullptr);
    define_struct_global("systemdir", "sysInfo", system_text<system_folder>, nullptr);
    set_global(Name::intern("listener"), the_listener());
    // The size older scripts raise for their data; this collector grows by itself.
    set_global(Name::intern("heapSize"), Integer::intern(0));
    // The scene file: none is open in this host.
    set_global(Name::intern("maxFilePath"), new (GC_PERMANENT) String(""));
    set_global(Name::intern("maxFileName"), new (GC_PERMANENT) String(""));
    return true;
}();

}  // namespace

// Stands outside the unnamed namespace so that other parts of the host can use the same rules as
// matchPattern. matches works on C strings, so text and pattern each end at their first null
// character.
bool wildcard_match(const std::string& text, const std::string& pattern, bool ignore_case) {
    return matches(text.c_str(), pattern.c_str(), ignore_case);
}
