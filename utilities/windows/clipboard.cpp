// clipboard.set and clipboard.get: text as CF_TEXT, pictures as a 24-bit
// CF_DIB. Blocks are prepared before the clipboard is opened, so it is held
// open only for the hand-over; a clipboard held by another window gives up
// at once.

#include "window_functions.h"

#include "host_windows.h"

#include "frame/interned_name.h"
#include "frame/scoped_gdi.h"

#include "maxscript/bitmaps.h"
#include "maxscript/maxscript.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

const InternedName text_format{"text"};

class GlobalLockScope {
public:
    explicit GlobalLockScope(HGLOBAL block) : block_(block), address_(block ? GlobalLock(block) : nullptr) {}
    ~GlobalLockScope() {
        if (address_) GlobalUnlock(block_);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    void* data() const { return address_; }
    const char* text() const { return static_cast<const char*>(address_); }
    size_t size() const { return GlobalSize(block_); }

private:
    HGLOBAL block_;
    void* address_;
};

// A movable block holding a copy of the bytes; null when it cannot be had.
ScopedGlobal movable_copy(const void* bytes, size_t size) {
    ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!block) return block;
    {
        GlobalLockScope target(block.get());
        if (!target.data()) return nullptr;
        std::memcpy(target.data(), bytes, size);
    }
    return block;
}

class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) : open_(OpenClipboard(owner)) {}
    ~OpenClipboardScope() {
        if (open_) CloseClipboard();
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    bool is_open() const { return open_; }

private:
    bool open_;
};


// The picture as a 24-bit packed DIB in a movable block: the header, then
// the rows bottom-up, each padded to 4 bytes (what Bitmap::ToDib makes).
// The pixels are converted straight into the block: one copy of the
// picture, not a DIB first and a copy of it after.
ScopedGlobal picture_block(MAXBitMap* bitmap) {
    const Bitmap* bm = bitmap->bm;
    int width = bm->Width(), height = bm->Height();
    if (width == 0 || height == 0) return nullptr;
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    ScopedGlobal block(GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * height));
    if (!block) return block;
    GlobalLockScope target(block.get());
    if (!target.data()) return nullptr;
    auto* header = static_cast<BITMAPINFOHEADER*>(target.data());
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;  // bottom-up
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biCompression = BI_RGB;
    header->biSizeImage = static_cast<DWORD>(stride * height);
    BYTE* rows = reinterpret_cast<BYTE*>(header + 1);
    std::vector<BMM_Color_32> row(width);
    for (int y = 0; y < height; y++) {
        if (!bm->GetPixels(0, y, width, row.data())) return nullptr;
        BYTE* out = rows + stride * (height - 1 - y);
        for (const BMM_Color_32& p : row) {
            *out++ = p.b;
            *out++ = p.g;
            *out++ = p.r;
        }
        std::memset(out, 0, stride - static_cast<size_t>(width) * 3);
    }
    return block;
}

ScopedGlobal text_block(String* text) { return movable_copy(text->text.c_str(), text->text.size() + 1); }

}  // namespace

Value* clipboard_set_cf(Value** arg_list, int count) {
    check_arg_count(clipboard.set, 1, count);
    Value* content = arg_list[0];
    ScopedGlobal block;
    UINT format;
    if (content->tag == &MAXBitMap_class) {
        block = picture_block(static_cast<MAXBitMap*>(content));
        format = CF_DIB;
    } else if (content->tag == &String_class) {
        block = text_block(static_cast<String*>(content));
        format = CF_TEXT;
    } else {
        return undefined;
    }
    if (!block) return undefined;
    OpenClipboardScope clipboard(host_main_window());
    if (!clipboard.is_open()) return undefined;
    EmptyClipboard();
    if (!SetClipboardData(format, block.get())) return undefined;
    block.release();  // the clipboard owns it now
    return ok;
}

Value* clipboard_get_cf(Value** arg_list, int count) {
    check_arg_count(clipboard.get, 1, count);
    Value* format = arg_list[0];
    // Only text is read back; #bitmap and every other format give undefined.
    if (format != text_format) return undefined;
    OpenClipboardScope clipboard(host_main_window());
    if (!clipboard.is_open()) return undefined;
    GlobalLockScope block(GetClipboardData(CF_TEXT));
    if (!block.text()) return undefined;
    // Another program may have put a block without its terminating NUL.
    return new (GC_IN_HEAP) String(block.text(), strnlen(block.text(), block.size()));
}
