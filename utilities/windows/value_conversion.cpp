// Script values to window handles and GDI bitmaps.

#include "value_conversion.h"

#include "frame/scoped_gdi.h"

#include "maxscript/bitmaps.h"
#include "maxscript/rollouts.h"
#include "maxscript/values.h"

#include <memory>

// The first matching test decides. The handle may be null or stale, since nothing here asks the
// system whether the window still exists.
HWND value_to_hwnd(Value* value) {
    if (value->tag == &Rollout_class) return static_cast<Rollout*>(value)->page;
    if (value->tag == &RolloutFloater_class) return static_cast<RolloutFloater*>(value)->window;
    if (value->is_rolloutcontrol()) return static_cast<RolloutControl*>(value)->control_window();
    if (value->tag == &Integer_class) return integer_to_hwnd(static_cast<Integer*>(value)->value);
    return nullptr;
}

Value* hwnd_to_value(HWND window) {
    return Integer::intern(static_cast<int>(reinterpret_cast<INT_PTR>(window)));  // the low 32 bits
}

// In a 64-bit build -2 becomes 0xFFFFFFFFFFFFFFFE, which hwnd_to_value cuts back to -2, so an
// Integer survives the round trip.
HWND integer_to_hwnd(int handle) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle)); }  // sign-extended

// 0x0000000080001234 and 0xFFFFFFFF80001234 count as one window; so do two nulls.
bool same_window(HWND a, HWND b) {
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(a)) == static_cast<DWORD>(reinterpret_cast<UINT_PTR>(b));
}

int to_window_coordinate(float f) {
    constexpr float limit = 2147483520.0f;  // the largest float below 2^31
    // Negated so that NaN, which fails every comparison, lands here too; f != f then picks it out.
    // Casting NaN or an out-of-range float to int is undefined, so both are settled before a cast:
    // 3e9 gives 2147483520, -2.7 gives -2.
    if (!(f > -limit)) return f != f ? 0 : static_cast<int>(-limit);
    return static_cast<int>(f < limit ? f : limit);
}

namespace {

struct BitmapReleaser {
    void operator()(Bitmap* bm) const { bm->DeleteThis(); }
};
using LoadedBitmap = std::unique_ptr<Bitmap, BitmapReleaser>;

HBITMAP screen_bitmap_from(const Bitmap& bm) {
    ScopedLocalBlock dib(bm.ToDib(24, nullptr, FALSE));
    if (!dib) return nullptr;
    auto* info = static_cast<BITMAPINFO*>(dib.get());
    // A 24-bit DIB has no colour table here, so the pixel rows start right after the header.
    const BYTE* rows = static_cast<const BYTE*>(dib.get()) + sizeof(BITMAPINFOHEADER);
    ScopedWindowDc screen(nullptr);
    return CreateDIBitmap(screen.get(), &info->bmiHeader, CBM_INIT, rows, info, DIB_RGB_COLORS);
}

}  // namespace

HBITMAP value_to_hbitmap(Value* value, SIZE* size) {
    // Owns only a bitmap loaded here from a file, and deletes it on return. A script bitmap's
    // Bitmap is merely borrowed through bm and must not go in here.
    LoadedBitmap loaded;
    Bitmap* bm = nullptr;
    if (value->tag == &String_class) {
        BitmapInfo bi(value->to_string());
        BMMRES status;
        loaded.reset(TheManager->Load(&bi, &status));
        bm = loaded.get();
    } else if (value->tag == &MAXBitMap_class) {
        bm = static_cast<MAXBitMap*>(value)->bm;
    }
    if (!bm) return nullptr;
    HBITMAP result = screen_bitmap_from(*bm);
    if (result && size) *size = SIZE{bm->Width(), bm->Height()};
    return result;
}

HBITMAP make_inverted_bitmap(HBITMAP source) {
    BITMAP info{};
    GetObjectA(source, sizeof info, &info);
    // This context keeps its default white background colour, which decides the pixels that become
    // 0 in the mask.
    ScopedMemoryDc source_dc(CreateCompatibleDC(nullptr));
    ScopedSelect source_selected(source_dc.get(), source);
    // A fresh memory context holds a 1x1 monochrome bitmap, so a bitmap
    // compatible with it is monochrome too.
    ScopedMemoryDc mask_dc(CreateCompatibleDC(source_dc.get()));
    HBITMAP mask = CreateCompatibleBitmap(mask_dc.get(), info.bmWidth, info.bmHeight);
    {
        // The inner scope ends the selection before the mask is returned: a bitmap can be selected
        // into only one context at a time.
        ScopedSelect mask_selected(mask_dc.get(), mask);
        // Colour to monochrome turns the background colour (white) into 1
        // and everything else into 0; NOTSRCCOPY flips that.
        BitBlt(mask_dc.get(), 0, 0, info.bmWidth, info.bmHeight, source_dc.get(), 0, 0, NOTSRCCOPY);
    }
    return mask;
}
