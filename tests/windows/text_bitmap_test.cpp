// generateTextBitmap's pixels and placement, and the twips conversions.

#include "module_calls.h"

#include "maxscript/bitmaps.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

const COLORREF ink = RGB(255, 255, 255);
const COLORREF paper = RGB(0, 0, 128);

struct TextArgs {
    std::string text = "a\nb";
    std::string face = "Tahoma";
    int font_height = 10;
    int width = 100, height = 50;
    Value* horizontal = Name::intern("left");
    Value* vertical = Name::intern("top");
    Value* ignored[4] = {Float::intern(1.0f), Float::intern(2.0f), Integer::intern(3), Integer::intern(4)};

    std::vector<Value*> list() const {
        return {text_value(text), text_value(face), integer(font_height), ColorValue::intern(ink),
                ColorValue::intern(paper), ignored[0], ignored[1], integer(width), integer(height), horizontal,
                vertical, ignored[2], ignored[3]};
    }
    static Value* text_value(const std::string& s) { return new (GC_IN_HEAP) String(s.c_str()); }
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
    for (int y = a.font_height + 1; y < drawn.height; y++)  // below the only line
        for (int x = 0; x < drawn.width; x++) ASSERT_EQ(drawn.at(x, y), paper) << x << "," << y;
}

TEST(GenerateTextBitmap, VerticalPlacementMovesTheLinesByTheRule) {
    TextArgs a;  // two lines, font height 10, canvas 100 x 50
    int top = render(a).first_inked_row();
    struct Case {
        const char* vertical;
        int offset;
    };
    for (Case c : {Case{"vcenter", 15}, Case{"bottom", 30}, Case{"top", 0}, Case{"left", 0}}) {
        a.vertical = name(c.vertical);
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
    for (int y = 0; y + 7 < a.height; y++)
        for (int x = 0; x < a.width; x++) ASSERT_EQ(centred.at(x, y), at_top.at(x, y + 7)) << x << "," << y;
}

TEST(GenerateTextBitmap, HorizontalAlignmentTakesOnlyItsNames) {
    TextArgs a;
    a.text = "ab";
    int left = render(a).first_inked_column();
    a.horizontal = name("right");
    EXPECT_GT(render(a).first_inked_column(), 60);
    a.horizontal = name("center");
    int centre = render(a).first_inked_column();
    EXPECT_GT(centre, left + 20);
    EXPECT_LT(centre, 60);
    for (Value* not_a_code : {TextArgs::text_value("right"), name("top"), integer(2)}) {
        a.horizontal = not_a_code;
        EXPECT_EQ(render(a).first_inked_column(), left) << printed_form(not_a_code);
    }
}

TEST(GenerateTextBitmap, ArgumentsSixSevenTwelveAndThirteenChangeNothing) {
    TextArgs a;
    Picture reference = render(a);
    a.ignored[0] = real(-100.5f);
    a.ignored[1] = integer(7);
    a.ignored[2] = integer(-9999);
    a.ignored[3] = real(3.7f);
    EXPECT_TRUE(render(a) == reference);
    for (int i = 0; i < 4; i++) {
        TextArgs bad;
        bad.ignored[i] = TextArgs::text_value("x");
        std::vector<Value*> args = bad.list();
        EXPECT_NE(error_of([&] { call("generateTextBitmap", args); }).find("Unable to convert"), std::string::npos);
    }
}

TEST(GenerateTextBitmap, CountAndCanvasErrorsNameTheFunction) {
    std::vector<Value*> twelve = TextArgs().list();
    twelve.pop_back();
    EXPECT_EQ(error_of([&] { call("generateTextBitmap", twelve); }),
              "-- Argument count error: generateTextBitmap wanted 13, got 12");
    struct Case {
        int width, height;
    };
    for (Case c : {Case{0, 10}, Case{10, 0}, Case{-5, 10}, Case{10, -1}, Case{70000, 10}, Case{40000, 40000}}) {
        TextArgs a;
        a.width = c.width;
        a.height = c.height;
        std::vector<Value*> args = a.list();
        std::string e = error_of([&] { call("generateTextBitmap", args); });
        EXPECT_NE(e.find("generateTextBitmap"), std::string::npos) << e;
        EXPECT_NE(e.find(std::to_string(c.width) + "x" + std::to_string(c.height)), std::string::npos) << e;
    }
}

TEST(GenerateTextBitmap, LongFaceNamesAreCutToTheFontsField) {
    TextArgs a;
    a.face = std::string(31, 'q');
    Picture cut = render(a);
    a.face = std::string(31, 'q') + std::string(200, 'z');
    EXPECT_TRUE(render(a) == cut);
}

// ---- twips ----

Point2 twips_call(const char* f, std::vector<Value*> args) { return point_of(call(f, args)); }

TEST(Twips, ConvertAt96PixelsPerInchKeepingFractions) {
    struct Case {
        const char* function;
        float x, y, want_x, want_y;
    };
    for (Case c : {Case{"pixelsToTwips", 96, 48, 1440, 720}, Case{"twipsToPixels", 1440, 720, 96, 48},
                   Case{"twipsToPixels", 100, 100, 6.6666665f, 6.6666665f},
                   Case{"pixelsToTwips", 1, 1, 15, 15}}) {
        Point2 p = twips_call(c.function, {point(c.x, c.y)});
        EXPECT_FLOAT_EQ(p.x, c.want_x) << c.function;
        EXPECT_FLOAT_EQ(p.y, c.want_y) << c.function;
    }
}

TEST(Twips, KeywordsAreAllowedAndParentMayGiveNoWindow) {
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (Value* parent : {undefined, handle(w), integer(12345), text("x")}) {
        Point2 p = twips_call("pixelsToTwips", {point(96, 48), keyarg_marker, name("parent"), parent});
        EXPECT_FLOAT_EQ(p.x, 1440) << printed_form(parent);
        EXPECT_FLOAT_EQ(p.y, 720) << printed_form(parent);
    }
    DestroyWindow(w);
    Point2 p = twips_call("twipsToPixels", {point(1440, 720), keyarg_marker, name("other"), integer(1)});
    EXPECT_FLOAT_EQ(p.x, 96);
}

TEST(Twips, CountErrorsCountThePositionalArguments) {
    struct Case {
        std::vector<Value*> args;
        int got;
    };
    const Case cases[] = {
        {{}, 0},
        {{point(1, 1), point(2, 2)}, 2},
        {{keyarg_marker, name("parent"), undefined}, 0},
        {{point(1, 1), point(2, 2), keyarg_marker, name("parent"), undefined}, 2},
    };
    for (const char* f : {"pixelsToTwips", "twipsToPixels"}) {
        std::string error_name = std::string(f) == "pixelsToTwips" ? "PixelsToTwips" : "TwipsToPixels";
        for (const Case& c : cases) {
            std::vector<Value*> args = c.args;
            EXPECT_EQ(error_of([&] { call(f, args); }),
                      "-- Argument count error: " + error_name + " wanted 1, got " + std::to_string(c.got));
        }
    }
    EXPECT_NE(error_of([&] { call("pixelsToTwips", {text("x")}); }), "");
}

}  // namespace
