// Host bitmaps, their descriptions, and the packed-DIB forms they travel in.

#include "bmm/bitmap.h"

#include "dib_blocks.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

// ---- BitmapInfo ----

BitmapInfo::BitmapInfo() = default;
BitmapInfo::BitmapInfo(const char* name) : name_(name ? name : "") {}

// ---- Bitmap ----

Bitmap::Bitmap(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, BMM_Color_32{0, 0, 0, 255}) {}

Bitmap* Bitmap::Make(int width, int height) {
    try {
        return new Bitmap(width, height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::length_error&) {
        return nullptr;
    }
}

WORD Bitmap::Width() const { return HasStorage() ? static_cast<WORD>(width_) : 0; }
WORD Bitmap::Height() const { return HasStorage() ? static_cast<WORD>(height_) : 0; }

namespace {

bool span_inside(int x, int y, int count, int width, int height) {
    return x >= 0 && y >= 0 && y < height && count >= 0 && count <= width - x;
}

}  // namespace

bool Bitmap::GetPixels(int x, int y, int count, BMM_Color_32* out) const {
    if (!span_inside(x, y, count, width_, height_)) return false;
    std::copy_n(&pixels_[static_cast<size_t>(y) * width_ + x], count, out);
    return true;
}

bool Bitmap::PutPixels(int x, int y, int count, const BMM_Color_32* in) {
    if (!span_inside(x, y, count, width_, height_)) return false;
    std::copy_n(in, count, &pixels_[static_cast<size_t>(y) * width_ + x]);
    return true;
}

void Bitmap::Fill(BMM_Color_32 colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

PBITMAPINFO Bitmap::ToDib(int depth, UWORD*, BOOL) const {
    if (depth != 24 && depth != 32) return nullptr;
    size_t stride = dib_stride(width_, depth);
    size_t image_size = stride * height_;
    LocalBlock block(LocalAlloc(LMEM_FIXED, sizeof(BITMAPINFOHEADER) + image_size));
    if (!block) return nullptr;
    auto* header = static_cast<BITMAPINFOHEADER*>(block.get());
    *header = dib_header(width_, height_, depth, image_size);
    BYTE* rows = reinterpret_cast<BYTE*>(header + 1);
    for (int y = 0; y < height_; y++) {
        // DIB rows run bottom-up.
        BYTE* out = rows + stride * (height_ - 1 - y);
        const BMM_Color_32* in = &pixels_[static_cast<size_t>(y) * width_];
        if (depth == 32) {
            std::memcpy(out, in, static_cast<size_t>(width_) * sizeof(BMM_Color_32));
            continue;
        }
        for (int x = 0; x < width_; x++, out += 3) {
            out[0] = in[x].b;
            out[1] = in[x].g;
            out[2] = in[x].r;
        }
        std::memset(out, 0, stride - static_cast<size_t>(width_) * 3);
    }
    return static_cast<PBITMAPINFO>(block.release());
}

void Bitmap::DeleteThis() { delete this; }

// ---- BitmapManager ----

namespace {

BitmapManager the_manager;

bool size_fits(int width, int height) { return width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF; }

}  // namespace

BitmapManager* TheManager = &the_manager;

Bitmap* BitmapManager::Create(BitmapInfo* bi) {
    if (!bi || !size_fits(bi->Width(), bi->Height())) return nullptr;
    return Bitmap::Make(bi->Width(), bi->Height());
}

Bitmap* BitmapManager::Create(const BITMAPINFO* dib) {
    if (!dib) return nullptr;
    const BITMAPINFOHEADER& h = dib->bmiHeader;
    int depth = h.biBitCount;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || (depth != 24 && depth != 32))
        return nullptr;
    int width = h.biWidth;
    bool top_down = h.biHeight < 0;
    int height = top_down ? -h.biHeight : h.biHeight;
    if (!size_fits(width, height)) return nullptr;
    size_t stride = dib_stride(width, depth);
    const BYTE* rows = reinterpret_cast<const BYTE*>(dib) + h.biSize + h.biClrUsed * sizeof(RGBQUAD);

    Bitmap* bm = Bitmap::Make(width, height);
    if (!bm) return nullptr;
    for (int y = 0; y < height; y++) {
        const BYTE* in = rows + stride * (top_down ? y : height - 1 - y);
        BMM_Color_32* out = &bm->pixels_[static_cast<size_t>(y) * width];
        int step = depth / 8;
        for (int x = 0; x < width; x++, in += step) out[x] = BMM_Color_32{in[0], in[1], in[2], 255};
    }
    return bm;
}
