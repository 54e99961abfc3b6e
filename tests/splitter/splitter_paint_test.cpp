// What a "DragCtrl" window paints: the face, the border and the grooves,
// pixel by pixel.

#include "splitter_fixture.h"

using namespace splitter_test;

namespace {

const COLORREF face = RGB(10, 20, 30);
const COLORREF colour1 = RGB(200, 0, 0);
const COLORREF colour2 = RGB(0, 0, 200);

class SplitterPaintTest : public SplitterTest {
public:
    // The splitter as 30 x 20 with the test's colours and flags, painted.
    std::vector<DWORD> painted(DWORD flags, int width = 30, int height = 20) {
        MoveWindow(splitter, 50, 40, width, height, TRUE);
        drag->SetColor(face);
        drag->SetBorderColor1(colour1);
        drag->SetBorderColor2(colour2);
        drag->SetFlags(flags);
        this->width = width;
        return client_pixels(splitter);
    }
    // COLORREF of a pixel of a painted() result.
    COLORREF at(const std::vector<DWORD>& pixels, int x, int y) const {
        DWORD p = pixels[y * width + x];  // 0x00RRGGBB
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int width = 30;
};

TEST_F(SplitterPaintTest, WithoutBorderOrGroovesTheFaceFillsAll) {
    std::vector<DWORD> pixels = painted(DRAG_VERT | DRAG_HORZ);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 30; x++) ASSERT_EQ(at(pixels, x, y), face) << x << "," << y;
}

TEST_F(SplitterPaintTest, TheBorderIsColourOneTopLeftAndColourTwoBottomRight) {
    std::vector<DWORD> pixels = painted(DRAG_VERT | DRAG_BORDER);
    for (int x = 0; x < 29; x++) EXPECT_EQ(at(pixels, x, 0), colour1) << "top " << x;
    for (int y = 0; y < 20; y++) EXPECT_EQ(at(pixels, 0, y), colour1) << "left " << y;
    for (int y = 0; y < 19; y++) EXPECT_EQ(at(pixels, 29, y), colour2) << "right " << y;
    for (int x = 1; x < 30; x++) EXPECT_EQ(at(pixels, x, 19), colour2) << "bottom " << x;
    for (int y = 1; y < 19; y++)
        for (int x = 1; x < 29; x++) ASSERT_EQ(at(pixels, x, y), face) << x << "," << y;
}

// Rows of horizontal grooves starting at each of starts, across [left, right).
void expect_horizontal_grooves(const SplitterPaintTest& t, const std::vector<DWORD>& pixels,
                               std::vector<int> starts, int left, int right, int top, int bottom) {
    for (int y = top; y < bottom; y++) {
        int row = -1;
        for (int s : starts)
            if (y >= s && y < s + 4) row = y - s;
        for (int x = left; x < right; x++) {
            COLORREF want = face;
            if (row == 0) want = x == right - 1 ? colour2 : colour1;
            if (row == 1 && (x == left || x == right - 1)) want = x == left ? colour1 : colour2;
            if (row == 2) want = x == left ? colour1 : colour2;
            ASSERT_EQ(t.at(pixels, x, y), want) << x << "," << y;
        }
    }
}

TEST_F(SplitterPaintTest, GroovesOfAVerticalSplitterStartEveryFourPixels) {
    expect_horizontal_grooves(*this, painted(DRAG_VERT | DRAG_HANDLES), {0, 4, 8, 12, 16}, 0, 30, 0, 20);
}

TEST_F(SplitterPaintTest, ABorderMovesTheGroovesInside) {
    std::vector<DWORD> pixels = painted(DRAG_VERT | DRAG_HANDLES | DRAG_BORDER);
    expect_horizontal_grooves(*this, pixels, {3, 7, 11}, 3, 27, 3, 17);
    EXPECT_EQ(at(pixels, 0, 0), colour1);
    EXPECT_EQ(at(pixels, 29, 19), colour2);
    EXPECT_EQ(at(pixels, 1, 5), face);  // between border and grooves
}

TEST_F(SplitterPaintTest, GroovesOfAHorizontalSplitterRunDownIt) {
    std::vector<DWORD> pixels = painted(DRAG_HORZ | DRAG_HANDLES, 14, 20);
    // Grooves at x = 0, 4, 8 (12 is not below 14 - 3).
    for (int x = 0; x < 14; x++) {
        int column = x < 12 ? x % 4 : -1;
        for (int y = 0; y < 20; y++) {
            COLORREF want = face;
            if (column == 0) want = colour1;
            if (column == 1 && y == 0) want = colour1;
            if (column == 1 && y == 19) want = colour2;
            if (column == 2) want = colour2;
            ASSERT_EQ(at(pixels, x, y), want) << x << "," << y;
        }
    }
}

// Which groove column or row a position along the grooves is in: 0, 1 or
// 2 inside a groove, -1 between grooves or past the last one. Grooves start
// at first, first + 4, ... while the start is below end - 3.
int groove_part(int position, int first, int end) {
    if (position < first) return -1;
    int start = first + (position - first) / 4 * 4;
    int part = position - start;
    return start < end - 3 && part < 3 ? part : -1;
}

// Every size from 10 to 40 across the grooves, with and without a border,
// each pixel checked: the last groove ends 2 pixels or more before the
// edge of its area, and never reaches the border.
TEST_F(SplitterPaintTest, GroovesFillTheirAreaAtEverySize) {
    for (bool border : {false, true})
        for (int size = 10; size <= 40; size++) {
            SCOPED_TRACE((border ? "with border, size " : "size ") + std::to_string(size));
            const DWORD frame = border ? DWORD{DRAG_BORDER} : DWORD{0};
            const int inset = border ? 3 : 0;

            // Moving left and right: grooves run down a bar `size` wide.
            const int height = 20;
            std::vector<DWORD> across = painted(DRAG_HORZ | DRAG_HANDLES | frame, size, height);
            for (int x = inset; x < size - inset; x++) {
                int part = groove_part(x, inset, size - inset);
                for (int y = inset; y < height - inset; y++) {
                    COLORREF want = face;
                    if (part == 0 || (part == 1 && y == inset)) want = colour1;
                    if (part == 2 || (part == 1 && y == height - inset - 1)) want = colour2;
                    ASSERT_EQ(at(across, x, y), want) << "moving sideways at " << x << "," << y;
                }
            }
            if (border) {
                EXPECT_EQ(at(across, 0, 0), colour1);
                EXPECT_EQ(at(across, size - 1, height - 1), colour2);
            }

            // Moving up and down: grooves run across a bar `size` high
            // (painted() sets the width that at() reads).
            std::vector<DWORD> down = painted(DRAG_VERT | DRAG_HANDLES | frame, 30, size);
            std::vector<int> starts;
            for (int y = inset; y < size - inset; y++)
                if (groove_part(y, inset, size - inset) == 0) starts.push_back(y);
            expect_horizontal_grooves(*this, down, starts, inset, 30 - inset, inset, size - inset);
            if (border) {
                EXPECT_EQ(at(down, 0, 0), colour1);
                EXPECT_EQ(at(down, 29, size - 1), colour2);
            }
        }
}

TEST_F(SplitterPaintTest, BothDirectionsCrossTheirGrooves) {
    std::vector<DWORD> pixels = painted(DRAG_VERT | DRAG_HORZ | DRAG_HANDLES, 20, 20);
    struct Case {
        int x, y;
        COLORREF want;
    };
    const Case cases[] = {
        {2, 1, colour2},  // the first vertical groove's right side over a horizontal groove's middle row
        {4, 1, colour1},  // the second vertical groove's left side
        {1, 5, face},     // the middle of both
        {1, 6, colour2},  // a horizontal groove's bottom row inside a vertical groove
        {3, 5, face},     // between vertical grooves, in a horizontal groove's middle row
        {3, 4, colour1},  // a horizontal groove's top row
    };
    for (const Case& c : cases) EXPECT_EQ(at(pixels, c.x, c.y), c.want) << c.x << "," << c.y;
}

}  // namespace
