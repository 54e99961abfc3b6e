// Library functions on file names and files: the parts of a name, whether
// a file is there, copying, renaming, deleting, sizes and dates, folders
// and what a wildcard names, and the host's own folders (getDir).

#include "arguments.h"
#include "library_support.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/values.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace {

// Gives scripts the parts of file names, basic file operations, wildcard listings and the host's
// folder paths. The name functions work on the text alone and never touch the disk; they share
// name_start and type_start, so the path, file and type parts of a name join up to the whole
// again. The file operations call the Windows API and mostly report failure as false, 0, an empty
// string or an empty array rather than throwing. The folder functions build their paths from the
// location of the running executable.
size_t type_start(const std::string& path) {
    size_t dot = path.rfind('.');
    // A dot before the name belongs to a folder: in "C:\a.b\file" the dot is at 4 and the name
    // starts at 7, so there is no type. Returning the size then makes the type part empty and lets
    // the file part run to the end.
    return dot == std::string::npos || dot < name_start(path) ? path.size() : dot;
}

Value* getFilenamePath_cf(Value** arg_list, int count) {
    check_arg_count(getFilenamePath, 1, count);
    std::string path = arg_list[0]->to_string();
    // The separator before the name stays on the path.
    return new_string(path.substr(0, name_start(path)));
}

Value* getFilenameFile_cf(Value** arg_list, int count) {
    check_arg_count(getFilenameFile, 1, count);
    std::string path = arg_list[0]->to_string();
    size_t start = name_start(path);
    // type_start is never below start, so the length cannot wrap. For "C:\a\b.max" start is 5 and
    // the type begins at 6, giving "b".
    return new_string(path.substr(start, type_start(path) - start));
}

Value* getFilenameType_cf(Value** arg_list, int count) {
    check_arg_count(getFilenameType, 1, count);
    std::string path = arg_list[0]->to_string();
    // The dot is included, as in ".max". A substr at the very end of the string is valid and gives
    // "".
    return new_string(path.substr(type_start(path)));
}

Value* filenameFromPath_cf(Value** arg_list, int count) {
    check_arg_count(filenameFromPath, 1, count);
    std::string path = arg_list[0]->to_string();
    return new_string(path.substr(name_start(path)));
}

Value* doesFileExist_cf(Value** arg_list, int count) {
    check_arg_count(doesFileExist, 1, count);
    // Folders have attributes too, so an existing folder also answers true.
    return bool_result(GetFileAttributesA(arg_list[0]->to_string()) != INVALID_FILE_ATTRIBUTES);
}

Value* deleteFile_cf(Value** arg_list, int count) {
    check_arg_count(deleteFile, 1, count);
    // DeleteFileA does not remove folders; those give false, as does a missing or read-only file.
    return bool_result(DeleteFileA(arg_list[0]->to_string()) != 0);
}

// copyFile from to: false when `to` exists already or `from` cannot be read.
Value* copyFile_cf(Value** arg_list, int count) {
    check_arg_count(copyFile, 2, count);
    std::string from = arg_list[0]->to_string(), to = arg_list[1]->to_string();
    // TRUE tells CopyFileA to fail rather than overwrite an existing target.
    return bool_result(CopyFileA(from.c_str(), to.c_str(), TRUE) != 0);
}

Value* renameFile_cf(Value** arg_list, int count) {
    check_arg_count(renameFile, 2, count);
    std::string from = arg_list[0]->to_string(), to = arg_list[1]->to_string();
    // The new name may lie in another folder, which moves the file. An existing target is not
    // replaced; the result is then false.
    return bool_result(MoveFileA(from.c_str(), to.c_str()) != 0);
}

// The size in bytes, 0 when there is no such file.
Value* getFileSize_cf(Value** arg_list, int count) {
    check_arg_count(getFileSize, 1, count);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // An empty file also gives 0, so only doesFileExist tells the two apart.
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
    // The stored time is UTC, so it is shifted to local time before being split into fields.
    // FileTimeToLocalFileTime applies the daylight-saving setting in force now, not the one on the
    // file's date.
    if (!GetFileAttributesExA(arg_list[0]->to_string(), GetFileExInfoStandard, &data) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t))
        return new_string("");
    char text[32];
    // Fields are padded with zeros and the month comes first, so these strings do not sort by date
    // across years.
    std::snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u:%02u", t.wMonth, t.wDay, t.wYear, t.wHour, t.wMinute,
                  t.wSecond);
    return new_string(text);
}

// makeDir path: true when the folder exists afterwards (its parents too).
Value* makeDir_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "makeDir", 1, 1);
    std::string path = arg_list[0]->to_string();
    // Starting at 3 skips the root of a path like "C:\a\b\c". The separators at 4 and 6 then
    // create "C:\a" and "C:\a\b", parents before children, since CreateDirectoryA makes only one
    // level.
    for (size_t i = path.find_first_of("\\/", 3); i != std::string::npos; i = path.find_first_of("\\/", i + 1))
        CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
    // The results of the creating calls are ignored because they also fail for folders that
    // already exist. What is there afterwards decides, so a plain file of that name gives false.
    DWORD attributes = GetFileAttributesA(path.c_str());
    return bool_result(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

// A search of a folder, closed on every path.
class FileSearch {
public:
    explicit FileSearch(HANDLE search) : search_(search) {}
    ~FileSearch() {
        // A failed search is INVALID_HANDLE_VALUE, not null, and must not be passed to FindClose.
        if (search_ != INVALID_HANDLE_VALUE) FindClose(search_);
    }
    FileSearch(const FileSearch&) = delete;
    FileSearch& operator=(const FileSearch&) = delete;
    HANDLE get() const { return search_; }

private:
    HANDLE search_;
};

// What a wildcard path names, as full paths: the files, or the folders
// (each with a trailing backslash, . and .. left out).
Value* find_files(Value* pattern_value, bool folders) {
    std::string pattern = pattern_value->to_string();
    // FindFirstFileA reports bare names, so the pattern's folder part is kept to put in front:
    // "C:\a\*.max" finding "b.max" gives "C:\a\b.max".
    std::string folder = pattern.substr(0, name_start(pattern));
    std::vector<std::string> paths;
    WIN32_FIND_DATAA found;
    FileSearch search(FindFirstFileA(pattern.c_str(), &found));
    // No match and a folder that does not exist both give an empty array.
    if (search.get() == INVALID_HANDLE_VALUE) return Array::of_strings(paths);
    do {
        std::string name = found.cFileName;
        bool is_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // In a do-while loop, continue goes to the condition, so the next entry is still fetched
        // after a skipped one.
        if (is_folder != folders || name == "." || name == "..") continue;
        paths.push_back(folder + name + (folders ? "\\" : ""));
    } while (FindNextFileA(search.get(), &found));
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

// A null module means the process's executable. Taking one off name_start drops the separator:
// "C:\h\x.exe" gives "C:\h".
std::string host_folder() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p = path;
    return p.substr(0, name_start(p) - 1);
}

// getDir #name: the host's folders, without a trailing backslash.
Value* getDir_cf(Value** arg_list, int count) {
    check_arg_count(getDir, 1, count);
    Value* which = arg_list[0];
    if (which->tag != &Name_class) throw TypeError("getDir", which, &Name_class);
    std::string name = which->to_string();
    // Lowering the name makes the lookup ignore case, so every entry compared below has to be in
    // lower case.
    std::transform(name.begin(), name.end(), name.begin(), lower);
    if (name == "temp") {
        char temp[MAX_PATH] = "";
        DWORD n = GetTempPathA(MAX_PATH, temp);
        std::string t(temp, n);
        // GetTempPathA ends its path with a backslash, which is removed to match the other
        // folders.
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
    // The folder has the same name as the key, directly under the host's folder. The path is only
    // built: it is neither created nor checked for existence.
    for (const char* f : folders)
        if (name == f) return new_string(host_folder() + "\\" + f);
    throw RuntimeError("getDir: no such folder: ", which);
}

// The platform's settings file, beside the host.
Value* getMAXIniFile_cf(Value** arg_list, int count) {
    check_arg_count(getMAXIniFile, 0, count);
    // Returns just the path, whether or not the file exists.
    return new_string(host_folder() + "\\3dsmax.ini");
}

// cui.getDir: the folder of the interface's files.
Value* cui_getDir_cf(Value** arg_list, int count) {
    check_arg_count(cui.getDir, 0, count);
    // The same path that getDir #ui gives.
    return new_string(host_folder() + "\\ui");
}

// pathConfig.getCurrentProjectFolder: no project is set here, so the
// host's own folder.
Value* getCurrentProjectFolder_cf(Value** arg_list, int count) {
    check_arg_count(pathConfig.getCurrentProjectFolder, 0, count);
    return new_string(host_folder());
}

Primitive getFilenamePath_p("getFilenamePath", getFilenamePath_cf);
Primitive getFilenameFile_p("getFilenameFile", getFilenameFile_cf);
Primitive getFilenameType_p("getFilenameType", getFilenameType_cf);
Primitive filenameFromPath_p("filenameFromPath", filenameFromPath_cf);
Primitive getFiles_p("getFiles", getFiles_cf);
Primitive getDirectories_p("getDirectories", getDirectories_cf);
Primitive doesFileExist_p("doesFileExist", doesFileExist_cf);
Primitive deleteFile_p("deleteFile", deleteFile_cf);
Primitive copyFile_p("copyFile", copyFile_cf);
Primitive renameFile_p("renameFile", renameFile_cf);
Primitive getFileSize_p("getFileSize", getFileSize_cf);
Primitive getFileModDate_p("getFileModDate", getFileModDate_cf);
Primitive makeDir_p("makeDir", makeDir_cf);
Primitive getDir_p("getDir", getDir_cf);
Primitive getMAXIniFile_p("getMAXIniFile", getMAXIniFile_cf);
// The extra argument names the struct, which keeps this getDir apart from the global one above.
Primitive cui_getDir_p("getDir", "cui", cui_getDir_cf);
Primitive getCurrentProjectFolder_p("getCurrentProjectFolder", "pathConfig", getCurrentProjectFolder_cf);

}  // namespace
