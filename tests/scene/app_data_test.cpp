// saveAppData and loadAppData against files written and read here, byte
// for byte: arbitrary bytes, every byte value, and a 64 MB file.

#include "tests/windows/module_calls.h"

#include "max/scene.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const Class_ID module_class(0x04D64858, 0x16D1751D);
constexpr SClass_ID module_superclass = 0x1020;

void write_file(const char* path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string chunk_bytes(INode* node, DWORD sub_id) {
    AppDataChunk* chunk = node->GetAppDataChunk(module_class, module_superclass, sub_id);
    if (!chunk) return "(no chunk)";
    return std::string(static_cast<const char*>(chunk->data), chunk->length);
}

class AppDataFiles : public ::testing::Test {
protected:
    void SetUp() override {
        rivuvovi_module();
        node = CreateDummyNode("files", {0, 0, 0});
        value = new (GC_IN_HEAP) MAXNode(node);
        protect_value(value);
    }
    void TearDown() override {
        unprotect_value(value);
        DeleteNode(node);
        for (const char* f : {"raw_in.bin", "raw_out.bin"}) std::remove(f);
    }

    Value* load(DWORD sub_id, const char* path) {
        return call("loadAppData", {value, integer(static_cast<int>(sub_id)), text(path)});
    }
    Value* save(DWORD sub_id, const char* path) {
        return call("saveAppData", {value, integer(static_cast<int>(sub_id)), text(path)});
    }

    INode* node = nullptr;
    Value* value = nullptr;
};

TEST_F(AppDataFiles, FilesLoadAndSaveByteForByte) {
    std::string every_byte;
    for (int i = 0; i < 256; i++) every_byte += static_cast<char>(i);
    const std::string cases[] = {
        std::string("\x00\x01\x7F\x80\xFF\r\n\x1A\x00\n", 10),  // CR LF, end of file marks, NULs
        every_byte,
        std::string(),
    };
    for (const std::string& bytes : cases) {
        write_file("raw_in.bin", bytes);
        EXPECT_EQ(load(3, "raw_in.bin"), true_value);
        EXPECT_EQ(chunk_bytes(node, 3), bytes);
        EXPECT_EQ(save(3, "raw_out.bin"), true_value);
        EXPECT_EQ(read_file("raw_out.bin"), bytes);
    }
    EXPECT_EQ(node->AppDataChunkCount(), 1);
}

TEST_F(AppDataFiles, A64MegabyteFileLoadsAndSavesBackIdentical) {
    std::string bytes(64u << 20, '\0');
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    write_file("raw_in.bin", bytes);
    EXPECT_EQ(load(0xFFFFFFFF, "raw_in.bin"), true_value);
    AppDataChunk* chunk = node->GetAppDataChunk(module_class, module_superclass, 0xFFFFFFFF);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->length, bytes.size());
    EXPECT_EQ(save(0xFFFFFFFF, "raw_out.bin"), true_value);
    EXPECT_TRUE(read_file("raw_out.bin") == bytes);
}

// A file of the given length that takes no disk space.
void make_sparse_file(const char* path, LONGLONG length) {
    HANDLE f = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    at.QuadPart = length;
    EXPECT_TRUE(SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && SetEndOfFile(f));
    CloseHandle(f);
}

// Files whose length does not fit the runtime's file position (over 2 GB),
// or whose block cannot be allocated in the address space, add nothing.
// A 64-bit address space holds a block of 2 GB - 1, so there that file
// would be read whole: gigabytes of memory for one test among many.
TEST_F(AppDataFiles, FilesTooLargeToMeasureOrHoldAddNothing) {
    node->AddAppDataChunk(module_class, module_superclass, 5, 0, nullptr);
    std::vector<LONGLONG> lengths = {3LL << 30};
    if (sizeof(void*) == 4) lengths.push_back(0x7FFFFFFFLL);
    for (LONGLONG length : lengths) {
        make_sparse_file("raw_in.bin", length);
        EXPECT_EQ(load(5, "raw_in.bin"), false_value) << length;
        EXPECT_EQ(load(6, "raw_in.bin"), false_value) << length;
        EXPECT_EQ(node->AppDataChunkCount(), 1);
        EXPECT_EQ(chunk_bytes(node, 5).size(), 0u);  // a failure never prints gigabytes
    }
}

}  // namespace
