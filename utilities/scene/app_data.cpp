// saveAppData and loadAppData: one app data chunk of a scene object to and
// from a file that holds the chunk's bytes and nothing else.

#include "scene_functions.h"

#include "max/scene.h"
#include "maxscript/maxscript.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The module's fixed address of its chunks; scripts choose the sub id.
const Class_ID app_data_class(0x04D64858, 0x16D1751D);
constexpr SClass_ID app_data_superclass = 0x1020;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

struct BlockFreer {
    void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<void, BlockFreer>;

struct Arguments {
    ReferenceTarget* object;
    DWORD sub_id;
    std::string file_name;
};

// Counted and converted in order, before any file is touched.
Arguments arguments(const char* function, Value** arg_list, int count) {
    if (count != 3) throw ArgCountError(function, 3, count);
    ReferenceTarget* object = arg_list[0]->to_reftarg();
    auto sub_id = static_cast<DWORD>(arg_list[1]->to_int());
    return {object, sub_id, arg_list[2]->to_string()};
}

// Every byte written, flushed and the file closed cleanly. A full disk
// shows in the write or in the flush of the last buffer; the flush is
// asked for on its own, as not every runtime's fclose reports it.
bool write_all(File file, const void* data, DWORD length) {
    bool written = std::fwrite(data, 1, length, file.get()) == length && std::fflush(file.get()) == 0;
    return std::fclose(file.release()) == 0 && written;
}

// The length of an open file, or -1 when it cannot be taken; the file is
// left at its start.
long file_length(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return length;
}

}  // namespace

Value* saveAppData_cf(Value** arg_list, int count) {
    Arguments args = arguments("saveAppData", arg_list, count);
    AppDataChunk* chunk = args.object->GetAppDataChunk(app_data_class, app_data_superclass, args.sub_id);
    if (!chunk) return false_value;
    File file(std::fopen(args.file_name.c_str(), "wb"));
    if (!file) return false_value;
    return bool_result(write_all(std::move(file), chunk->data, chunk->length));
}

// A file that cannot be measured, allocated or read whole adds nothing,
// nor does one that goes on past its measured length: a file whose length
// the system does not know (those of /proc measure 0) or that never ends
// (/dev/zero). The chunk replaces one held under the same ids (the host's
// rule), so a later saveAppData writes what was just loaded.
Value* loadAppData_cf(Value** arg_list, int count) {
    Arguments args = arguments("loadAppData", arg_list, count);
    File file(std::fopen(args.file_name.c_str(), "rb"));
    if (!file) return false_value;
    long length = file_length(file.get());
    if (length < 0) return false_value;
    // The chunk's block comes from malloc: the host frees it with free.
    // An empty file still gets a block, so that null means failure.
    Block block(std::malloc(length > 0 ? static_cast<size_t>(length) : 1));
    if (!block) return false_value;
    if (std::fread(block.get(), 1, static_cast<size_t>(length), file.get()) != static_cast<size_t>(length))
        return false_value;
    char beyond;
    if (std::fread(&beyond, 1, 1, file.get()) != 0 || std::ferror(file.get())) return false_value;
    file.reset();
    args.object->AddAppDataChunk(app_data_class, app_data_superclass, args.sub_id, static_cast<DWORD>(length),
                                 block.release());
    return true_value;
}
