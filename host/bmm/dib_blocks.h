// Packed-DIB layout and the LocalAlloc blocks that hold them.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>

struct LocalFreer {
    void operator()(void* block) const { LocalFree(block); }
};
using LocalBlock = std::unique_ptr<void, LocalFreer>;


// Bytes in one DIB row: rows are padded to whole 32-bit words.
inline size_t dib_stride(int width, int depth) { return (static_cast<size_t>(width) * depth + 31) / 32 * 4; }

// The header of a bottom-up BI_RGB DIB without a colour table.
inline BITMAPINFOHEADER dib_header(int width, int height, int depth, size_t image_size) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(depth);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(image_size);
    return h;
}
