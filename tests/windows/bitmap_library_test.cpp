// The stand-in bitmap library and script bitmaps: DIB layout, DIB import,
// files through the system codecs, and the script functions over them.

#include "maxscript/bitmaps.h"
#include "maxscript/maxscript.h"

#include "tests/kept_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Bitmaps are released through their own DeleteThis, not with delete. unique_ptr skips the call
// for null, so a failed Create or Load can be wrapped as well.
struct BitmapReleaser {
    void operator()(Bitmap* bm) const { bm->DeleteThis(); }
};
using OwnedBitmap = std::unique_ptr<Bitmap, BitmapReleaser>;

// ToDib hands over a LocalAlloc block that the caller must free, and whose size LocalSize can
// tell.
struct LocalFreer {
    void operator()(void* block) const { LocalFree(block); }
};
using OwnedDib = std::unique_ptr<BITMAPINFO, LocalFreer>;

// The casts to WORD cut off anything above 65535; the sizes used here are far below that.
OwnedBitmap blank(int width, int height) {
    BitmapInfo bi;
    bi.SetWidth(static_cast<WORD>(width));
    bi.SetHeight(static_cast<WORD>(height));
    return OwnedBitmap(TheManager->Create(&bi));
}

// A picture in which every pixel differs from its neighbours.
OwnedBitmap gradient(int width, int height) {
    OwnedBitmap bm = blank(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // The casts wrap at 256. In the largest picture, 10 by 10, row 9 gives 270, which
            // becomes 14 and still differs from the 240 of row 8.
            BMM_Color_32 p{BYTE(x * 20), BYTE(y * 30), BYTE(100 + x + y), 255};
            bm->PutPixels(x, y, 1, &p);
        }
    return bm;
}

// A failed read is reported but does not stop the test; the caller then gets a pixel of zeros.
BMM_Color_32 pixel(const Bitmap& bm, int x, int y) {
    BMM_Color_32 p{};
    EXPECT_TRUE(bm.GetPixels(x, y, 1, &p));
    return p;
}

// Leaves alpha out, so tests that care about alpha check it separately.
bool same_colour(BMM_Color_32 a, BMM_Color_32 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// GetTempPathA ends the folder with a backslash, so the name can follow directly. The name is the
// same in every run, and the tests delete the file after use.
std::string temp_file(const char* name) {
    char folder[MAX_PATH];
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "rivuvovi_bitmap_test_" + name;
}

TEST(BitmapLibrary, ToDibGivesA24BitBottomUpDibWithPaddedRows) {
    struct Case {
        int width, height;
        DWORD stride;
    };
    // Rows are padded to a multiple of four bytes: 10 pixels take 30 bytes and get 32, 1 takes 3
    // and gets 4, 3 take 9 and get 12, while 4 take 12 and need no padding.
    for (Case c : {Case{10, 10, 32}, Case{1, 1, 4}, Case{3, 2, 12}, Case{4, 3, 12}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        OwnedBitmap bm = gradient(c.width, c.height);
        OwnedDib dib(bm->ToDib(24, nullptr, FALSE));
        ASSERT_TRUE(dib);
        const BITMAPINFOHEADER& h = dib->bmiHeader;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, c.width);
        EXPECT_EQ(h.biHeight, c.height);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(h.biSizeImage, c.stride * c.height);
        // At least, not exactly: the system may round the size of a block up.
        EXPECT_GE(LocalSize(dib.get()), 40 + h.biSizeImage);
        // A 24-bit DIB without compression has no colour table, so the pixels follow the 40-byte
        // header directly.
        const BYTE* rows = reinterpret_cast<const BYTE*>(dib.get()) + 40;
        for (int y = 0; y < c.height; y++) {
            // The bottom row comes first. In the 10 by 10 case the picture's row 0 is the last one
            // stored, at 32 * 9 = 288 bytes.
            const BYTE* row = rows + c.stride * (c.height - 1 - y);
            for (int x = 0; x < c.width; x++) {
                BMM_Color_32 p = pixel(*bm, x, y);
                EXPECT_EQ(row[3 * x], p.b);
                EXPECT_EQ(row[3 * x + 1], p.g);
                EXPECT_EQ(row[3 * x + 2], p.r);
            }
            // Covers the bytes behind the last pixel: 30 and 31 for a width of 10, none for a
            // width of 4.
            for (DWORD pad = 3 * c.width; pad < c.stride; pad++) EXPECT_EQ(row[pad], 0);
        }
    }
}

TEST(BitmapLibrary, ToDibRefusesDepthsItCannotWrite) {
    OwnedBitmap bm = gradient(2, 2);
    EXPECT_EQ(bm->ToDib(16), nullptr);
    EXPECT_EQ(bm->ToDib(8), nullptr);
}

// A packed DIB of the given depth and row order holding the gradient.
std::vector<BYTE> dib_of(const Bitmap& bm, int depth, bool top_down) {
    int w = bm.Width(), h = bm.Height();
    // Rounds the bits of a row up to whole 32-bit units, then turns them into bytes. Width 5 at 24
    // bits: 120 + 31 = 151, divided by 32 is 4, times 4 is 16, for 15 bytes of pixels. The
    // division has to come before the multiplication.
    size_t stride = (w * depth + 31) / 32 * 4;
    // The filler stays in the row padding, so a reader that took padding for pixels would show
    // wrong colours and not a harmless black.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + stride * h, 0xEE);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = w;
    // A negative height marks rows stored from the top down.
    header.biHeight = top_down ? -h : h;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(depth);
    header.biCompression = BI_RGB;
    std::memcpy(block.data(), &header, sizeof header);
    for (int y = 0; y < h; y++) {
        BYTE* row = block.data() + sizeof header + stride * (top_down ? y : h - 1 - y);
        for (int x = 0; x < w; x++) {
            BMM_Color_32 p = pixel(bm, x, y);
            // Byte offset of the pixel: x 2 lies at 6 with 24 bits and at 8 with 32.
            BYTE* out = row + x * depth / 8;
            out[0] = p.b, out[1] = p.g, out[2] = p.r;
            if (depth == 32) out[3] = 0;  // no meaning in BI_RGB
        }
    }
    return block;
}

TEST(BitmapLibrary, CreateFromDibReadsBothRowOrdersAndDepthsAsOpaquePixels) {
    OwnedBitmap source = gradient(5, 3);
    for (int depth : {24, 32})
        for (bool top_down : {false, true}) {
            SCOPED_TRACE(std::to_string(depth) + (top_down ? " top-down" : " bottom-up"));
            std::vector<BYTE> dib = dib_of(*source, depth, top_down);
            OwnedBitmap made(TheManager->Create(reinterpret_cast<BITMAPINFO*>(dib.data())));
            ASSERT_TRUE(made);
            EXPECT_EQ(made->Width(), 5);
            EXPECT_EQ(made->Height(), 3);
            for (int y = 0; y < 3; y++)
                for (int x = 0; x < 5; x++) {
                    BMM_Color_32 p = pixel(*made, x, y);
                    EXPECT_TRUE(same_colour(p, pixel(*source, x, y))) << x << "," << y;
                    // In the 32-bit blocks the fourth byte is 0, so 255 here shows that it was not
                    // taken over as alpha.
                    EXPECT_EQ(p.a, 255);
                }
        }
}

TEST(BitmapLibrary, CreateFromDibRefusesFormatsItDoesNotRead) {
    OwnedBitmap source = gradient(2, 2);
    struct Change {
        const char* what;
        void (*apply)(BITMAPINFOHEADER&);
    };
    // Each change spoils one header field of a DIB that is otherwise readable, so a refusal can be
    // put down to that field.
    const Change changes[] = {
        {"16 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }},
        {"bit fields", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -2; }},
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
    };
    for (const Change& c : changes) {
        std::vector<BYTE> dib = dib_of(*source, 24, false);
        c.apply(*reinterpret_cast<BITMAPINFOHEADER*>(dib.data()));
        EXPECT_EQ(TheManager->Create(reinterpret_cast<BITMAPINFO*>(dib.data())), nullptr) << c.what;
    }
}

TEST(BitmapLibrary, SavedFilesLoadBackWithTheirSizeAndPixels) {
    OwnedBitmap source = gradient(7, 5);
    struct Case {
        const char* file;
        int tolerance;  // JPEG is lossy
    };
    // Save is given nothing but the path, so the file extension has to decide the format. The
    // tolerance is the greatest difference allowed in one channel.
    for (Case c : {Case{"pixels.bmp", 0}, Case{"pixels.png", 0}, Case{"pixels.tif", 0}, Case{"pixels.jpg", 60}}) {
        SCOPED_TRACE(c.file);
        std::string path = temp_file(c.file);
        ASSERT_EQ(source->Save(path.c_str()), BMMRES_SUCCESS);
        BitmapInfo bi(path.c_str());
        // Starts as an error, so the success checked below must have been written by Load.
        BMMRES status = BMMRES_IOERROR;
        OwnedBitmap loaded(TheManager->Load(&bi, &status));
        // Deleted before the checks, so that a failed ASSERT, which leaves the test at once, does
        // not leave the file behind.
        DeleteFileA(path.c_str());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(status, BMMRES_SUCCESS);
        // bi was built from the path alone, so its size and type must have been filled in by Load.
        EXPECT_EQ(bi.Width(), 7);
        EXPECT_EQ(bi.Height(), 5);
        EXPECT_EQ(bi.Type(), BMM_TRUE_24);
        EXPECT_EQ(loaded->Width(), 7);
        EXPECT_EQ(loaded->Height(), 5);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++) {
                BMM_Color_32 a = pixel(*loaded, x, y), b = pixel(*source, x, y);
                EXPECT_NEAR(a.r, b.r, c.tolerance) << x << "," << y;
                EXPECT_NEAR(a.g, b.g, c.tolerance) << x << "," << y;
                EXPECT_NEAR(a.b, b.b, c.tolerance) << x << "," << y;
            }
    }
}

TEST(BitmapLibrary, LoadReportsMissingAndUnreadableFiles) {
    BitmapInfo missing(temp_file("absent.bmp").c_str());
    // Starts as success so that the error must come from Load. The second part reuses it while it
    // still holds BMMRES_FILENOTFOUND, which the other code has to replace.
    BMMRES status = BMMRES_SUCCESS;
    EXPECT_EQ(TheManager->Load(&missing, &status), nullptr);
    EXPECT_EQ(status, BMMRES_FILENOTFOUND);

    std::string path = temp_file("not_a_picture.png");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    // The file exists and has a picture's extension, but its content cannot be decoded; that must
    // be told apart from a missing file.
    std::fputs("this is text, not a picture", f);
    std::fclose(f);
    BitmapInfo garbage(path.c_str());
    EXPECT_EQ(TheManager->Load(&garbage, &status), nullptr);
    EXPECT_EQ(status, BMMRES_BADFILEHEADER);
    DeleteFileA(path.c_str());
}

TEST(BitmapLibrary, ANewBitmapIsBlackEvenInTheStorageOfAReleasedOne) {
    for (int round = 0; round < 2; round++) {
        OwnedBitmap bm = blank(8, 8);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++) {
                BMM_Color_32 p = pixel(*bm, x, y);
                ASSERT_TRUE(same_colour(p, BMM_Color_32{0, 0, 0, 255}) && p.a == 255) << round;
            }
        // Leaves colours and an alpha that are not those of a new bitmap just before the bitmap is
        // released. If the second round gets the same memory, uncleared pixels show up in its
        // checks.
        bm->Fill(BMM_Color_32{1, 2, 3, 4});
    }
}

TEST(BitmapLibrary, PixelSpansOutsideTheBitmapAreRefused) {
    OwnedBitmap bm = blank(4, 4);
    BMM_Color_32 row[5]{};
    // The longest span that fits: columns 0 to 3 of the last row. The next one starts at 1 with
    // the same length and would reach column 4, one past the edge.
    EXPECT_TRUE(bm->GetPixels(0, 3, 4, row));
    EXPECT_FALSE(bm->GetPixels(1, 0, 4, row));
    EXPECT_FALSE(bm->GetPixels(-1, 0, 1, row));
    EXPECT_FALSE(bm->PutPixels(0, 4, 1, row));
    // A negative count is refused too, although its starting point lies inside the bitmap.
    EXPECT_FALSE(bm->PutPixels(0, 0, -1, row));
}

// ---- script bitmaps: what scripts cannot see ----

Value* call_global(const char* name, std::vector<Value*> args) {
    // Script functions are global values, so they are looked up by name and applied with
    // positional arguments, as a script call would do it.
    Value* fn = get_global(Name::intern(name));
    if (!fn) throw std::runtime_error(std::string("no global ") + name);
    return kept(fn->apply(args.data(), static_cast<int>(args.size())));
}

TEST(ScriptBitmaps, SetPixelsStoresEachColoursAlpha) {
    init_thread_locals();
    Value* bm = call_global("bitmap", {kept(Integer::intern(3)), kept(Integer::intern(2))});
    auto* colours = kept(new (GC_IN_HEAP) Array);
    colours->append(ColorValue::intern(10, 20, 30));
    colours->append(new (GC_IN_HEAP) ColorValue(40, 50, 60, 128));
    // Two colours written from 1, 1 fill columns 1 and 2 of the lower row in the 3 by 2 bitmap.
    // Column 0 and the whole upper row must stay black, which is checked as well.
    EXPECT_EQ(call_global("setPixels", {bm, kept(new (GC_IN_HEAP) Point2Value(1, 1)), colours}), ok);
    Bitmap* host = static_cast<MAXBitMap*>(bm)->bm;
    BMM_Color_32 row[3];
    ASSERT_TRUE(host->GetPixels(0, 1, 3, row));
    EXPECT_TRUE(same_colour(row[0], BMM_Color_32{0, 0, 0, 255}));
    // BMM_Color_32 lists blue first, so the script colour 10, 20, 30 appears here in reverse.
    EXPECT_TRUE(same_colour(row[1], BMM_Color_32{30, 20, 10, 255}));
    EXPECT_TRUE(same_colour(row[2], BMM_Color_32{60, 50, 40, 128}));
    // Needed because same_colour ignores alpha, so the 128 in the line above is not compared
    // there.
    EXPECT_EQ(row[2].a, 128);
    ASSERT_TRUE(host->GetPixels(0, 0, 3, row));
    for (BMM_Color_32 p : row) EXPECT_TRUE(same_colour(p, BMM_Color_32{0, 0, 0, 255}));
}

}  // namespace
