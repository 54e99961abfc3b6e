// Host bitmaps, their descriptions, and the packed-DIB forms they travel in.

#include "bmm/bitmap.h"

#include "dib_blocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <new>
#include <stdexcept>

// ---- BitmapInfo ----

BitmapInfo::BitmapInfo() = default;
BitmapInfo::BitmapInfo(const char* name) : name_(name ? name : "") {}

// ---- Bitmap ----

namespace {

// Fresh pages cost more than the pictures drawn into them (faulting in a
// megapixel's pages takes longer than copying it), and scripts make
// bitmaps of one size again and again; so the storage of the last
// released bitmap is kept for the next one that fits it.
class SpareStorage {
public:
    // Hands out the kept block only when it holds count pixels and is not more than about twice as
    // large: a spare of 1000 pixels serves a request for 500 but not one for 499. The real size
    // goes back through capacity, so give() later knows what the block can hold. Pixels are left
    // as they are, so callers must write every one.
    std::unique_ptr<BMM_Color_32[]> take(size_t count, size_t& capacity) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (block_ && capacity_ >= count && capacity_ / 2 <= count) {
                // Zeroing the kept capacity lets the next released block be kept, whatever its
                // size up to the limit.
                capacity = std::exchange(capacity_, 0);
                return std::move(block_);
            }
        }
        capacity = count;
        // Allocation happens outside the lock, so other threads do not wait for it; std::bad_alloc
        // passes through to Bitmap::Make.
        return std::unique_ptr<BMM_Color_32[]>(new BMM_Color_32[count]);
    }

    // Keeps the larger of the two blocks; on a tie the newcomer replaces the old one. A block that
    // is not kept is freed with the parameter.
    void give(std::unique_ptr<BMM_Color_32[]> block, size_t capacity) {
        if (capacity > largest_kept) return;
        std::lock_guard<std::mutex> guard(lock_);
        if (capacity < capacity_) return;
        block_ = std::move(block);
        capacity_ = capacity;
    }

private:
    static constexpr size_t largest_kept = size_t(16) << 20;  // pixels: 64 MB
    std::mutex lock_;
    std::unique_ptr<BMM_Color_32[]> block_;
    size_t capacity_ = 0;
};

SpareStorage& spare_storage() {
    static SpareStorage* spare = new SpareStorage;  // bitmaps may be released at any time before exit
    return *spare;
}

std::atomic<int> live_bitmaps{0};

}  // namespace

// take() runs during member initialisation, so the members it depends on must be declared before
// pixels_. If it throws, the body never runs and neither does the destructor, which keeps the live
// count balanced.
Bitmap::Bitmap(int width, int height)
    : width_(width), height_(height), pixels_(spare_storage().take(PixelCount(), capacity_)) {
    live_bitmaps++;
}

Bitmap::~Bitmap() {
    live_bitmaps--;
    spare_storage().give(std::move(pixels_), capacity_);
}

int Bitmap::LiveCount() { return live_bitmaps; }

// Turns allocation failure into null, so callers test the pointer instead of catching. The pixels
// are still unset here.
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
    // Comparing count with width - x avoids the overflow that x + count could cause. With width 10
    // and x 7, a count of 3 passes and 4 fails.
    return x >= 0 && y >= 0 && y < height && count >= 0 && count <= width - x;
}

}  // namespace

bool Bitmap::GetPixels(int x, int y, int count, BMM_Color_32* out) const {
    if (!span_inside(x, y, count, width_, height_)) return false;
    std::copy_n(Row(y) + x, count, out);
    return true;
}

bool Bitmap::PutPixels(int x, int y, int count, const BMM_Color_32* in) {
    if (!span_inside(x, y, count, width_, height_)) return false;
    std::copy_n(in, count, Row(y) + x);
    return true;
}

void Bitmap::Fill(BMM_Color_32 colour) { std::fill_n(pixels_.get(), PixelCount(), colour); }

// Returns a LocalAlloc block that the caller must free with LocalFree, or null for another depth
// or when memory runs out. A 32-bit copy keeps alpha, a 24-bit one drops it.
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
        const BMM_Color_32* in = Row(y);
        if (depth == 32) {
            std::memcpy(out, in, static_cast<size_t>(width_) * sizeof(BMM_Color_32));
            continue;
        }
        for (int x = 0; x < width_; x++, out += 3) {
            out[0] = in[x].b;
            out[1] = in[x].g;
            out[2] = in[x].r;
        }
        // out now stands just past the last pixel, and LMEM_FIXED memory is not cleared. At width
        // 3 the stride is 12, so 3 padding bytes are zeroed.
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
    Bitmap* bm = Bitmap::Make(bi->Width(), bi->Height());
    if (bm) bm->Fill(BMM_Color_32{0, 0, 0, 255});
    return bm;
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
    // Longer headers are accepted, so the pixels are found from biSize and the colour table's
    // length, not from the size of the structure.
    const BYTE* rows = reinterpret_cast<const BYTE*>(dib) + h.biSize + h.biClrUsed * sizeof(RGBQUAD);

    Bitmap* bm = Bitmap::Make(width, height);
    if (!bm) return nullptr;
    for (int y = 0; y < height; y++) {
        // A negative biHeight means the top row comes first. Otherwise, with height 3, row 0 is
        // read from stored row 2.
        const BYTE* in = rows + stride * (top_down ? y : height - 1 - y);
        BMM_Color_32* out = bm->Row(y);
        if (depth == 32) {
            std::memcpy(out, in, static_cast<size_t>(width) * sizeof(BMM_Color_32));
            // The fourth byte of a BI_RGB pixel carries no defined alpha, so every pixel is made
            // opaque.
            for (int x = 0; x < width; x++) out[x].a = 255;
            continue;
        }
        for (int x = 0; x < width; x++, in += 3) out[x] = BMM_Color_32{in[0], in[1], in[2], 255};
    }
    return bm;
}
