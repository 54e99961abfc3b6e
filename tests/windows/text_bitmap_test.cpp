// generateTextBitmap's pixels and placement.

#include "module_calls.h"

#include "maxscript/bitmaps.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Renders text through the module's script function and checks the returned bitmap pixel by pixel.
// Each test changes a few TextArgs defaults and hands them to render, which copies the bitmap into
// a Picture. Placement is read from the first row or column that differs from the paper, or by
// comparing two renders, so little depends on glyph shapes.
const COLORREF ink = RGB(255, 255, 255);
const COLORREF paper = RGB(0, 0, 128);

struct TextArgs {
    std::string text = "a\nb";
    std::string face = "Tahoma";
    int font_height = 10;
    int width = 100, height = 50;
    Value* horizontal = Name::intern("left");
    Value* vertical = Name::intern("top");
    Value* ignored[4] = {real(1.0f), real(2.0f), integer(3), integer(4)};

    // Arguments are positional: the four extra values go in as two pairs, before the width and
    // after the vertical placement.
    std::vector<Value*> list() const {
        return {text_value(text), text_value(face), integer(font_height), kept(ColorValue::intern(ink)),
                kept(ColorValue::intern(paper)), ignored[0], ignored[1], integer(width), integer(height), horizontal,
                vertical, ignored[2], ignored[3]};
    }
    // The leading :: is needed because the member text hides the helper function of that name.
    static Value* text_value(const std::string& s) { return ::text(s.c_str()); }
};

// The picture's pixels as COLORREFs, row by row from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[y * width + x]; }
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && pixels == o.pixels; }
    // First row (or column) holding a pixel other than the paper; the
    // picture's height (or width) when there is none.
    int first_inked(bool rows) const {
        // With rows false the roles swap: i is a column, scanned downwards by j.
        int outer = rows ? height : width, inner = rows ? width : height;
        for (int i = 0; i < outer; i++)
            for (int j = 0; j < inner; j++)
                if ((rows ? at(j, i) : at(i, j)) != paper) return i;
        return outer;
    }
    int first_inked_row() const { return first_inked(true); }
    int first_inked_column() const { return first_inked(false); }
};

Picture render(const TextArgs& a) {
    std::vector<Value*> args = a.list();
    Value* v = call("generateTextBitmap", args);
    EXPECT_EQ(v->tag, &MAXBitMap_class);
    Bitmap* bm = static_cast<MAXBitMap*>(v)->bm;
    Picture p{bm->Width(), bm->Height(), {}};
    std::vector<BMM_Color_32> row(p.width);
    for (int y = 0; y < p.height; y++) {
        bm->GetPixels(0, y, p.width, row.data());
        // Alpha is dropped, so pixels compare with the paper by colour alone.
        for (BMM_Color_32 c : row) p.pixels.push_back(RGB(c.r, c.g, c.b));
    }
    return p;
}

TEST(GenerateTextBitmap, TheCanvasHasItsSizeAndThePaperWhereNoGlyphIs) {
    TextArgs a;
    a.text = "";
    a.width = 37;
    a.height = 21;
    Picture blank = render(a);
    EXPECT_EQ(blank.width, 37);
    EXPECT_EQ(blank.height, 21);
    for (COLORREF c : blank.pixels) ASSERT_EQ(c, paper);
    a.text = "Wg";
    Picture drawn = render(a);
    EXPECT_LT(drawn.first_inked_row(), drawn.height);
    // One row of slack follows the line: rows 11 to 20 must be paper.
    for (int y = a.font_height + 1; y < drawn.height; y++)  // below the only line
        for (int x = 0; x < drawn.width; x++) ASSERT_EQ(drawn.at(x, y), paper) << x << "," << y;
}

TEST(GenerateTextBitmap, VerticalPlacementMovesTheLinesByTheRule) {
    TextArgs a;  // two lines, font height 10, canvas 100 x 50
    int top = render(a).first_inked_row();
    // Two lines of 10 leave 50 - 20 = 30 rows free: vcenter takes half, bottom all. As a vertical
    // placement, left acts like top.
    struct Case {
        const char* vertical;
        int offset;
    };
    for (Case c : {Case{"vcenter", 15}, Case{"bottom", 30}, Case{"top", 0}, Case{"left", 0}}) {
        a.vertical = name(c.vertical);
        // Subtracting the top render's row cancels the blank rows above the glyph itself.
        EXPECT_EQ(render(a).first_inked_row() - top, c.offset) << c.vertical;
    }
}

TEST(GenerateTextBitmap, CentringHalvesTowardMinusInfinity) {
    // Three lines of 11 on a canvas 20 high: the top is -13 halved, -7.
    TextArgs a;
    a.text = "a\nb\nc";
    a.font_height = 11;
    a.height = 20;
    Picture at_top = render(a);
    a.vertical = name("vcenter");
    Picture centred = render(a);
    // Centred row 0 matches top row 7, and y ends at 12, the last row with a partner. Halving
    // toward zero would shift by 6 instead.
    for (int y = 0; y + 7 < a.height; y++)
        for (int x = 0; x < a.width; x++) ASSERT_EQ(centred.at(x, y), at_top.at(x, y + 7)) << x << "," << y;
}

TEST(GenerateTextBitmap, HorizontalAlignmentPlacesTheLines) {
    TextArgs a;
    a.text = "ab";
    int left = render(a).first_inked_column();
    a.horizontal = name("right");
    EXPECT_GT(render(a).first_inked_column(), 60);
    a.horizontal = name("center");
    int centre = render(a).first_inked_column();
    EXPECT_GT(centre, left + 20);
    EXPECT_LT(centre, 60);
}

TEST(GenerateTextBitmap, LongFaceNamesAreCutToTheFontsField) {
    TextArgs a;
    // The font's face field holds 32 characters including the terminating zero, so 31 fit and the
    // 200 extra must not change a pixel.
    a.face = std::string(31, 'q');
    Picture cut = render(a);
    a.face = std::string(31, 'q') + std::string(200, 'z');
    EXPECT_TRUE(render(a) == cut);
}

}  // namespace
