// Images of controls from script bitmaps and image files.

#include "control_images.h"

#include "maxscript/bitmaps.h"

namespace {

// Turns a script bitmap, or an image file named by a string, into a device-dependent GDI bitmap
// for a control. Either source goes through a 24-bit DIB, and button_image then cuts one image out
// of a strip of equal widths. Failure at any step comes back as null rather than an exception, and
// the handle wrappers free what was made so far.
struct LocalBlockDeleter {
    void operator()(void* block) const { LocalFree(block); }
};

struct BitmapDeleter {
    void operator()(Bitmap* bm) const { bm->DeleteThis(); }
};

GdiObject<HBITMAP> from_host_bitmap(const Bitmap& bm) {
    std::unique_ptr<BITMAPINFO, LocalBlockDeleter> dib(bm.ToDib(24));
    if (!dib) return nullptr;
    WindowDC screen(nullptr);
    // A 24-bit DIB has no colour table, so the pixels begin right after the header.
    const BYTE* bits = reinterpret_cast<const BYTE*>(dib.get()) + dib->bmiHeader.biSize;
    return GdiObject<HBITMAP>(CreateDIBitmap(screen.get(), &dib->bmiHeader, CBM_INIT, bits, dib.get(), DIB_RGB_COLORS));
}

// The part of source from left, width by its full height.
GdiObject<HBITMAP> cropped(HBITMAP source, int left, int width) {
    BITMAP info{};
    if (!GetObjectA(source, sizeof info, &info) || width <= 0) return nullptr;
    WindowDC screen(nullptr);
    GdiObject<HBITMAP> part(CreateCompatibleBitmap(screen.get(), width, info.bmHeight));
    MemoryDC from(CreateCompatibleDC(screen.get())), to(CreateCompatibleDC(screen.get()));
    if (!part || !from || !to) return nullptr;
    // Both selections are undone before their DCs go, because locals are destroyed in reverse
    // order.
    ScopedSelect select_from(from.get(), source);
    ScopedSelect select_to(to.get(), part.get());
    BitBlt(to.get(), 0, 0, width, info.bmHeight, from.get(), left, 0, SRCCOPY);
    return part;
}

}  // namespace

GdiObject<HBITMAP> bitmap_of_value(Value* image) {
    if (image->tag == &MAXBitMap_class) return from_host_bitmap(*static_cast<MAXBitMap*>(image)->bm);
    if (image->tag != &String_class) return nullptr;
    BitmapInfo bi;
    bi.SetName(image->to_string());
    std::unique_ptr<Bitmap, BitmapDeleter> loaded(TheManager->Load(&bi));
    return loaded ? from_host_bitmap(*loaded) : nullptr;
}

GdiObject<HBITMAP> button_image(Array* images) {
    if (images->size() < 4) return nullptr;
    GdiObject<HBITMAP> strip = bitmap_of_value(images->data[0]);
    Value* count_value = images->data[2];
    Value* index_value = images->data[3];
    if (!strip || count_value->tag != &Integer_class || index_value->tag != &Integer_class) return nullptr;
    int count = count_value->to_int(), index = index_value->to_int();
    BITMAP info{};
    if (count < 1 || index < 1 || index > count || !GetObjectA(strip.get(), sizeof info, &info)) return nullptr;
    // With a strip 64 wide, count 4 and index 3, width is 16 and the cut starts at 32. A count
    // above the strip's width gives width 0, which cropped turns into null.
    int width = info.bmWidth / count;
    return cropped(strip.get(), (index - 1) * width, width);
}
