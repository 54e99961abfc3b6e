// Script values to window handles, GDI bitmaps and masks.

#include "utilities/windows/value_conversion.h"

#include "rollout_fixture.h"

#include "maxscript/bitmaps.h"
#include "maxscript/maxscript.h"

#include "tests/kept_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how script values become window handles and GDI bitmaps, how handles become Integers
// again, and how a bitmap becomes a one-bit mask. The tests build a value with script_bitmap or
// the rollout helpers, convert it, and inspect the result through Win32 calls. Thread locals are
// set up before the first script value is made, either by the test or by script_bitmap. Bitmaps
// that come back from a conversion belong to the test, which deletes them, while the script value
// remains usable.
Value* script_bitmap(int width, int height, COLORREF fill) {
    init_thread_locals();
    Value* args[] = {kept(Integer::intern(width)), kept(Integer::intern(height)), keyarg_marker, Name::intern("color"),
                     kept(ColorValue::intern(fill))};
    return kept(get_global(Name::intern("bitmap"))->apply(args, 5));
}

TEST(ValueToHwnd, IntegersAreHandlesAndOtherKindsGiveNone) {
    init_thread_locals();
    EXPECT_EQ(value_to_hwnd(Integer::intern(500)), reinterpret_cast<HWND>(500));
    EXPECT_EQ(value_to_hwnd(Integer::intern(0)), nullptr);
    // The Integer is sign-extended, so on 64 bits -1 gives the handle with all 64 bits set, not
    // 0xFFFFFFFF.
    EXPECT_EQ(value_to_hwnd(Integer::intern(-1)), reinterpret_cast<HWND>(-1));
    auto* array = kept(new (GC_IN_HEAP) Array);
    array->append(Integer::intern(500));
    // Several of these carry 500 in another form: a Float, a string, an array element, a
    // coordinate. As an Integer it would be a handle, so a conversion that coerced its argument
    // would show here.
    Value* no_window[] = {kept(Float::intern(500.0f)), undefined, kept(new (GC_IN_HEAP) String("500")),
                          Name::intern("window"), array, kept(new (GC_IN_HEAP) Point2Value(500, 0)),
                          script_bitmap(1, 1, 0)};
    for (Value* v : no_window) EXPECT_EQ(value_to_hwnd(v), nullptr) << printed_form(v);
}

// A handle keeps its low 32 bits in the Integer and comes back sign-extended:
// on 64 bits 0x80000000 and above are the handles 0xFFFFFFFF80000000 and up.
TEST(HandleIntegers, RoundTripAndReadNegativeFrom0x80000000) {
    init_thread_locals();
    // The negative entries are handles with bit 31 set: -0x7FFFFFFF - 1 has the low bits
    // 0x80000000, and -0x7FFEFF9C has 0x80010064. The first is written as a subtraction because
    // 0x80000000 alone is an unsigned literal and would not extend to a negative INT_PTR.
    const struct {
        INT_PTR handle;
        int integer;
    } cases[] = {
        {0, 0}, {0x10064, 0x10064}, {0x7FFFFFFF, 0x7FFFFFFF}, {-0x7FFFFFFF - 1, -0x7FFFFFFF - 1},
        {-0x7FFEFF9C, -0x7FFEFF9C}, {-1, -1},
    };
    for (const auto& c : cases) {
        HWND handle = reinterpret_cast<HWND>(c.handle);
        Value* v = hwnd_to_value(handle);
        ASSERT_EQ(v->tag, &Integer_class);
        EXPECT_EQ(v->to_int(), c.integer) << c.handle;
        // Both ways back are checked, from the plain int and from the Integer value, since they
        // must agree on the sign extension.
        EXPECT_EQ(integer_to_hwnd(c.integer), handle) << c.handle;
        EXPECT_EQ(value_to_hwnd(v), handle) << c.handle;
    }
}

TEST(ValueToHwnd, RolloutsAndTheirControlsGiveWindowsOnlyWhileOpen) {
    init_thread_locals();
    Rollout* ro = make_rollout("conversion_rollout", {{"button", "b", "Press"}, {"checkbox", "c", "Tick"}});
    RolloutControl* b = item_of(ro, "b");
    EXPECT_EQ(value_to_hwnd(ro), nullptr);
    EXPECT_EQ(value_to_hwnd(b), nullptr);  // not open yet
    EXPECT_EQ(value_to_hwnd(loose_control()), nullptr);
    open_rollout_dialog(ro, 200, 100, 10, 10);
    ASSERT_NE(ro->page, nullptr);
    EXPECT_EQ(value_to_hwnd(ro), ro->page);
    for (const char* item : {"b", "c"}) {
        RolloutControl* c = item_of(ro, item);
        HWND w = value_to_hwnd(c);
        // GetDlgItem gives null for an unknown ID, so without this check the next comparison could
        // pass with null on both sides.
        EXPECT_NE(w, nullptr) << item;
        EXPECT_EQ(w, GetDlgItem(ro->page, c->control_ID)) << item;
    }
    close_rollout(ro);
    EXPECT_EQ(value_to_hwnd(ro), nullptr);
    // b was fetched before the dialog opened, so a null here shows that the answer follows the
    // rollout's present state.
    EXPECT_EQ(value_to_hwnd(b), nullptr);  // its rollout is closed
}

TEST(ValueToHwnd, AFloaterGivesItsOwnWindow) {
    init_thread_locals();
    RolloutFloater* f = make_floater("conversion floater", 220, 300);
    Rollout* ro = make_rollout("floater_page", {{"button", "b", "Press"}});
    Value* args[] = {ro, f};
    get_global(Name::intern("addRollout"))->apply(args, 2);
    ASSERT_NE(f->window, nullptr);
    EXPECT_EQ(value_to_hwnd(f), f->window);
    // The floater's frame and the page of the rollout inside it are separate windows, and each
    // value must lead to its own.
    EXPECT_NE(value_to_hwnd(f), value_to_hwnd(ro));
    f->close();
    EXPECT_EQ(value_to_hwnd(f), nullptr);
}

TEST(ValueToHbitmap, ScriptBitmapGivesItsSizeAndStaysUsable) {
    Value* bm = script_bitmap(64, 16, RGB(0, 0, 255));
    // Starts at -1 so that a size the conversion failed to write cannot pass for a real one.
    SIZE size{-1, -1};
    HBITMAP gdi = value_to_hbitmap(bm, &size);
    ASSERT_NE(gdi, nullptr);
    EXPECT_EQ(size.cx, 64);
    EXPECT_EQ(size.cy, 16);
    BITMAP info{};
    // GetObjectA returns the number of bytes it filled in, 0 on failure, so info is read only
    // after this holds.
    ASSERT_EQ(GetObjectA(gdi, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 64);
    EXPECT_EQ(info.bmHeight, 16);
    // The picture made it across: read a pixel back.
    HDC dc = CreateCompatibleDC(nullptr);
    // A bitmap cannot be deleted while it is selected into a device context. The old object
    // therefore goes back in before the context and the bitmap are deleted.
    HGDIOBJ old = SelectObject(dc, gdi);
    // (63, 15) is the last pixel of a 64 by 16 picture, so a copy cut short in either direction
    // would miss it.
    EXPECT_EQ(GetPixel(dc, 63, 15), RGB(0, 0, 255));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(gdi);
    // The script bitmap still holds its host bitmap.
    ASSERT_NE(static_cast<MAXBitMap*>(bm)->bm, nullptr);
    EXPECT_EQ(static_cast<MAXBitMap*>(bm)->bm->Width(), 64);
    // The size argument may be left out, and a second conversion must work after the first result
    // was deleted.
    HBITMAP again = value_to_hbitmap(bm);
    EXPECT_NE(again, nullptr);
    DeleteObject(again);
}

// The host bitmap loaded for a file name is released before the call
// returns: 10,000 conversions leave none behind.
TEST(ValueToHbitmap, ABitmapLoadedFromAFileNameIsReleased) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "rivuvovi_conversion_release.bmp";
    ASSERT_EQ(static_cast<MAXBitMap*>(script_bitmap(8, 4, RGB(1, 2, 3)))->bm->Save(path.c_str()), BMMRES_SUCCESS);
    Value* file_name = kept(new (GC_IN_HEAP) String(path.c_str()));
    // Counted after script_bitmap made its own host bitmap. That one is kept alive, so it is in
    // both counts and only bitmaps left by the loop could make them differ.
    int live_before = Bitmap::LiveCount();
    for (int i = 0; i < 10000; i++) {
        HBITMAP gdi = value_to_hbitmap(file_name);
        ASSERT_NE(gdi, nullptr) << i;
        // Each result is a new GDI object owned by the caller. Windows limits a process to 10,000
        // of them by default, so keeping them all would make the loop itself fail.
        DeleteObject(gdi);
    }
    EXPECT_EQ(Bitmap::LiveCount(), live_before);
    DeleteFileA(path.c_str());
}

TEST(ValueToHbitmap, OtherValuesGiveNoneAndLeaveTheSizeAlone) {
    init_thread_locals();
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string missing = std::string(folder) + "rivuvovi_no_such_picture.bmp";
    for (Value* v : {Name::intern("picture"), undefined, static_cast<Value*>(kept(Integer::intern(3))),
                     static_cast<Value*>(kept(new (GC_IN_HEAP) String(missing.c_str())))}) {
        // 7 and 9 are arbitrary marks: a failed conversion must not write to the size, not even
        // zeros.
        SIZE size{7, 9};
        EXPECT_EQ(value_to_hbitmap(v, &size), nullptr) << printed_form(v);
        EXPECT_EQ(size.cx, 7);
        EXPECT_EQ(size.cy, 9);
    }
}

TEST(ValueToHbitmap, AFileNameGivesABitmapOfTheFilesSize) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    std::string path = std::string(folder) + "rivuvovi_conversion_test.bmp";
    Value* bm = script_bitmap(12, 5, RGB(10, 200, 30));
    ASSERT_EQ(static_cast<MAXBitMap*>(bm)->bm->Save(path.c_str()), BMMRES_SUCCESS);
    SIZE size{};
    HBITMAP gdi = value_to_hbitmap(kept(new (GC_IN_HEAP) String(path.c_str())), &size);
    // Deleted before the assertion below, which leaves the test when it fails, so the file does
    // not stay in the temporary folder. The bitmap must not depend on the file from here on.
    DeleteFileA(path.c_str());
    ASSERT_NE(gdi, nullptr);
    EXPECT_EQ(size.cx, 12);
    EXPECT_EQ(size.cy, 5);
    DeleteObject(gdi);
}

// The mask's bits, row by row, as 0/1 per pixel.
std::vector<int> mask_bits(HBITMAP mask, int width, int height) {
    BITMAP info{};
    GetObjectA(mask, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    // Rows of a device bitmap are padded to whole 16-bit words, so the stride comes from
    // bmWidthBytes, not from the width. A mask 9 or 10 pixels wide has 2 bytes per row.
    std::vector<BYTE> raw(info.bmWidthBytes * height);
    GetBitmapBits(mask, static_cast<LONG>(raw.size()), raw.data());
    std::vector<int> bits;
    // The leftmost pixel is the highest bit of its byte. For x = 8 the bit is in byte 1, shifted
    // down by 7; for x = 9 it is in the same byte, shifted by 6.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) bits.push_back((raw[y * info.bmWidthBytes + x / 8] >> (7 - x % 8)) & 1);
    return bits;
}

TEST(MakeInvertedBitmap, WhiteGivesZeroBitsAndEveryOtherColourOne) {
    struct Case {
        COLORREF colour;
        int bit;
    };
    // RGB(255, 255, 254) is one step from white and must still give 1: the match is exact, with no
    // tolerance.
    for (Case c : {Case{RGB(255, 255, 255), 0}, Case{RGB(0, 0, 0), 1}, Case{RGB(255, 0, 0), 1},
                   Case{RGB(255, 255, 254), 1}}) {
        SCOPED_TRACE(std::to_string(c.colour));
        HBITMAP source = value_to_hbitmap(script_bitmap(10, 3, c.colour));
        ASSERT_NE(source, nullptr);
        HBITMAP mask = make_inverted_bitmap(source);
        ASSERT_NE(mask, nullptr);
        BITMAP info{};
        GetObjectA(mask, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, 10);
        EXPECT_EQ(info.bmHeight, 3);
        for (int bit : mask_bits(mask, 10, 3)) EXPECT_EQ(bit, c.bit);
        // The source is only read and can still be selected by its owner.
        HDC dc = CreateCompatibleDC(nullptr);
        // SelectObject fails for a bitmap that is still selected into another context, so this
        // shows that make_inverted_bitmap let go of the source. Deleting dc then frees it for
        // DeleteObject.
        EXPECT_NE(SelectObject(dc, source), nullptr);
        DeleteDC(dc);
        DeleteObject(mask);
        DeleteObject(source);
    }
}

TEST(MakeInvertedBitmap, MixedPictureKeepsEachPixelsBit) {
    Value* bm = script_bitmap(9, 2, RGB(255, 255, 255));
    BMM_Color_32 red{0, 0, 255, 255};
    // The two red pixels are neighbours across the row break: (8, 0) ends the first row and is
    // alone in the mask's second byte, and (0, 1) starts the second row.
    static_cast<MAXBitMap*>(bm)->bm->PutPixels(8, 0, 1, &red);
    static_cast<MAXBitMap*>(bm)->bm->PutPixels(0, 1, 1, &red);
    HBITMAP source = value_to_hbitmap(bm);
    HBITMAP mask = make_inverted_bitmap(source);
    std::vector<int> expected(18, 0);
    // Pixel (x, y) is at y * 9 + x, so (8, 0) is entry 8 and (0, 1) is entry 9. A wrong stride or
    // bit order would move one of them.
    expected[8] = expected[9] = 1;
    EXPECT_EQ(mask_bits(mask, 9, 2), expected);
    DeleteObject(mask);
    DeleteObject(source);
}

}  // namespace
