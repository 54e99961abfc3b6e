// What a CoolButton paints: each visual state's colours, the exact pixels
// of its raised and sunken borders, where the text goes, the disabled text
// drawn twice, and the image each state shows.

#include "button_fixture.h"

#include "max/maxapi.h"

#include <functional>
#include <iterator>

namespace {

// The size of the buttons that border_pixel and expect_state assume. The rollout texts below spell
// it out again as width:100 height:24, so a change here must be made there too.
constexpr int W = 100, H = 24;
// All eleven colours differ, so box_of can pick out one drawing step, such as the text of a single
// state, by its colour alone. Two equal values would merge two steps into one box.
const COLORREF back = RGB(10, 20, 30), over_back = RGB(40, 50, 60), down_back = RGB(70, 80, 90),
               disabled_back = RGB(100, 110, 120), border1 = RGB(200, 0, 0), border2 = RGB(0, 0, 200),
               text = RGB(250, 250, 0), over_text = RGB(0, 250, 250), down_text = RGB(250, 0, 250),
               disabled1 = RGB(255, 128, 0), disabled2 = RGB(0, 255, 128);

// The same eleven colours as script arguments; each must equal its constant above. The text ends
// with a space so that more arguments can follow it.
const char colours[] =
    "backColor:(color 10 20 30) backColorOver:(color 40 50 60) backColorDown:(color 70 80 90) "
    "backColorDisabled:(color 100 110 120) borderColor1:(color 200 0 0) borderColor2:(color 0 0 200) "
    "textColor:(color 250 250 0) textColorOver:(color 0 250 250) textColorDown:(color 250 0 250) "
    "textColorDisabled1:(color 255 128 0) textColorDisabled2:(color 0 255 128) ";

// A rollout of the given items (one a line), opened as a dialog.
void open(const std::string& rollout_name, const std::string& items) {
    // The text runs at file level, so the rollout's name stays known to later run calls:
    // window_of("states.push") depends on it.
    run("rollout " + rollout_name + " \"" + rollout_name + "\" width:240 (" + items + ")");
    run("createDialog " + rollout_name + " pos:[40,40]");
}

// Window handles taken with window_of are dead after this, so a test closes its dialog last.
void close(const std::string& rollout_name) { run("destroyDialog " + rollout_name); }

// Raised has borderColor1 at the left and top and borderColor2 at the right and bottom; sunken
// swaps the two.
enum class Border { none, raised, sunken };

// The colour each perimeter pixel must have.
COLORREF border_pixel(Border border, int x, int y, COLORREF fill) {
    // Without a border the background fill reaches the edge. The function is meant for perimeter
    // pixels only: with a border, an inner pixel would get the second colour.
    if (border == Border::none) return fill;
    COLORREF first = border == Border::raised ? border1 : border2;
    COLORREF second = border == Border::raised ? border2 : border1;
    // The order of the tests settles the corners. On a raised 100 x 24 button, (0, 23) is border1
    // through the column test and (98, 0) through the row test, while (99, 0) falls through to
    // border2.
    if (x == 0) return first;                  // left column, bottom-left corner too
    if (y == 0 && x <= W - 2) return first;   // top row up to right - 2
    return second;                             // right column and bottom row from left + 1
}

// Compares the whole perimeter and two inner corners exactly, but of the text only that its colour
// occurs; where the text lies is left to the placement tests.
void expect_state(HWND b, COLORREF fill, Border border, COLORREF ink) {
    Pixels p(b);
    // Pixels::at does no range check, so a wrong size has to end the helper before the loops index
    // by W and H.
    ASSERT_EQ(p.width, W);
    ASSERT_EQ(p.height, H);
    for (int x = 0; x < W; x++)
        for (int y : {0, H - 1}) EXPECT_EQ(colour_text(p.at(x, y)), colour_text(border_pixel(border, x, y, fill))) << x << "," << y;
    // The corners were covered by the row loop, so this one starts at 1 and stops at H - 2.
    for (int y = 1; y < H - 1; y++)
        for (int x : {0, W - 1}) EXPECT_EQ(colour_text(p.at(x, y)), colour_text(border_pixel(border, x, y, fill))) << x << "," << y;
    // One step in from two opposite corners the fill must already show, which holds the border to
    // a thickness of one pixel there.
    EXPECT_EQ(colour_text(p.at(1, 1)), colour_text(fill));
    EXPECT_EQ(colour_text(p.at(W - 2, H - 2)), colour_text(fill));
    // box_of leaves right at -1 when no pixel has the colour, so a value above 0 means that some
    // ink was found.
    EXPECT_GT(p.box_of(ink).right, 0) << "no text in " << colour_text(ink);
}

// Each row brings its button into a state, checks it and then undoes it, so several rows can share
// one button.
TEST(CoolButtonPaint, EachVisualStateHasItsColoursAndBorder) {
    open("states", std::string("CoolButton push \"Push\" width:100 height:24 ") + colours +
                       "\nCoolButton framed \"Framed\" width:100 height:24 alwaysDrawBorder:true " + colours +
                       "\nCoolButton toggle \"Toggle\" width:100 height:24 checkButton:true " + colours);
    HWND push = window_of("states.push"), framed = window_of("states.framed"), toggle = window_of("states.toggle");
    struct Row {
        const char* state;
        HWND button;
        // A plain function pointer, because the loop compares it with press and
        // press_and_drag_out, which std::function does not allow. The lambdas convert to it since
        // they capture nothing.
        void (*reach)(HWND);
        COLORREF fill;
        Border border;
        COLORREF ink;
    } table[] = {
        {"normal", push, leave, back, Border::none, text},
        {"normal, border always", framed, leave, back, Border::raised, text},
        {"over", push, hover, over_back, Border::raised, over_text},
        {"down", push, press, down_back, Border::sunken, down_text},
        {"pressed outside", push, press_and_drag_out, back, Border::none, text},
        {"pressed outside, border always", framed, press_and_drag_out, back, Border::raised, text},
        {"disabled", push, [](HWND b) { EnableWindow(b, FALSE); }, disabled_back, Border::none, disabled1},
        {"checked", toggle, [](HWND b) { press(b); release(b); }, down_back, Border::sunken, down_text},
        {"checked under the pointer", toggle, hover, down_back, Border::sunken, down_text},
    };
    // The order of the rows matters for toggle: "checked" clicks it, and "checked under the
    // pointer" only hovers, relying on the check that nothing here takes away.
    for (Row& row : table) {
        SCOPED_TRACE(row.state);
        row.reach(row.button);
        expect_state(row.button, row.fill, row.border, row.ink);
        // These two helpers leave the mouse button down. The "checked" row has already released it
        // inside its own lambda.
        if (row.reach == press || row.reach == press_and_drag_out) release(row.button);
        // Ends hovering and then disabling, so that the next row with this button starts from the
        // normal state.
        leave(row.button);
        EnableWindow(row.button, TRUE);
    }
    close("states");
}

// Where the fixed font puts the ink of text whose cell starts at (x, y),
// drawn on a bitmap of the button's size (width x height).
RECT reference_ink(const char* s, int x, int y, int width = W, int height = H) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made for the screen DC, since a new memory DC holds a monochrome bitmap and would give a
    // monochrome canvas.
    HBITMAP canvas = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old_bitmap = SelectObject(dc, canvas);
    HGDIOBJ old_font = SelectObject(dc, GetFixedFont());
    RECT all{0, 0, width, height};
    // A new bitmap's contents are undefined, and stray white pixels would count as ink.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // In the default opaque mode the text's cell would be filled with the default white
    // background, and the box would measure the cell instead of the ink.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, x, y, s, static_cast<int>(std::strlen(s)));
    // Starts inside out, so the first white pixel sets all four sides, and without ink right stays
    // -1. Right and bottom are exclusive, as in Pixels::box_of, so the two boxes compare directly.
    RECT box{width, height, -1, -1};
    for (int py = 0; py < height; py++)
        for (int px = 0; px < width; px++)
            if (GetPixel(dc, px, py) == RGB(255, 255, 255)) {
                // The LONG argument is needed because RECT's fields are LONG and px is int, from
                // which std::min could not deduce one type.
                box.left = std::min<LONG>(box.left, px);
                box.top = std::min<LONG>(box.top, py);
                box.right = std::max<LONG>(box.right, px + 1);
                box.bottom = std::max<LONG>(box.bottom, py + 1);
            }
    // The canvas must be out of the DC before DeleteObject, which fails on a bitmap that is still
    // selected.
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(canvas);
    DeleteDC(dc);
    return box;
}

// The size of the text's cell, which the layout sums use; the ink inside it is usually smaller and
// comes from reference_ink.
SIZE fixed_extent(const char* s) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, GetFixedFont());
    SIZE size{};
    GetTextExtentPoint32A(screen, s, static_cast<int>(std::strlen(s)), &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return size;
}

void expect_box(RECT actual, RECT wanted) {
    // Without this check two boxes without ink, both {100, 24, -1, -1}, would compare equal and
    // the test would pass with no text drawn.
    ASSERT_LT(wanted.left, wanted.right) << "the reference drew no ink";
    EXPECT_EQ(actual.left, wanted.left);
    EXPECT_EQ(actual.top, wanted.top);
    EXPECT_EQ(actual.right, wanted.right);
    EXPECT_EQ(actual.bottom, wanted.bottom);
}

RECT shifted(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

TEST(CoolButtonPaint, TextGoesWhereAlignmentPaddingAndOffsetsSay) {
    open("placed", std::string("CoolButton right \"Ab\" width:100 height:24 horizontalAlignment:#align_right "
                               "verticalAlignment:#align_bottom textPadding:[4,3] ") +
                       colours +
                       "\nCoolButton left \"Ab\" width:100 height:24 horizontalAlignment:#left verticalAlignment:#top "
                       "textPadding:[6.9,2.5] textOffset:[1,2] " +
                       colours +
                       "\nCoolButton centred \"Ab\" width:100 height:24 textPadding:[30,30] checkButton:true "
                       "checked:true textOffset:[1,1] textDownOffset:[3,2] " +
                       colours);
    SIZE ext = fixed_extent("Ab");
    HWND right = window_of("placed.right");
    leave(right);
    RECT ink = Pixels(right).box_of(text);
    // From the right and bottom edges the padding [4,3] counts inwards, so the cell starts at x =
    // 100 - width - 4 and y = 24 - height - 3.
    expect_box(ink, reference_ink("Ab", W - ext.cx - 4, H - ext.cy - 3));
    // The text's cell ends 4 pixels before the right edge: its ink no later.
    EXPECT_LE(ink.right, W - 4);

    HWND left = window_of("placed.left");
    leave(left);
    // Padding [6.9,2.5] becomes (6, 2) and the offset [1,2] brings the cell to (7, 4). Rounding
    // the padding to the nearest number would put it at x = 8.
    expect_box(Pixels(left).box_of(text), reference_ink("Ab", 6 + 1, 2 + 2));  // each step truncated

    // Centred text ignores the padding; the down state adds its offset.
    HWND centred = window_of("placed.centred");
    // This button is checked, so it stays in the down state with the pointer away, and its text is
    // looked for in down_text.
    leave(centred);
    // The half is taken first and both offsets are added to it: 1 + 3 to the right and 1 + 2 down.
    expect_box(Pixels(centred).box_of(down_text), reference_ink("Ab", (W - ext.cx) / 2 + 1 + 3, (H - ext.cy) / 2 + 1 + 2));

    // A new text is drawn at once, in the same place rules.
    run("placed.right.text = \"Abcd\"");
    // Only the width is measured again. The height of "Ab" still holds, because the cell height
    // comes from the font. The longer text starts further left and ends at the same padding.
    expect_box(Pixels(right).box_of(text), reference_ink("Abcd", W - fixed_extent("Abcd").cx - 4, H - ext.cy - 3));
    close("placed");
}

// The down offset belongs to the down state only: pressed with the pointer
// outside, the text stays where the normal state draws it.
TEST(CoolButtonPaint, PressedOutsideDrawsTheTextWithoutTheDownOffset) {
    open("dragged", std::string("CoolButton b \"Ab\" width:100 height:24 textOffset:[2,1] textDownOffset:[3,2] ") +
                        colours);
    HWND b = window_of("dragged.b");
    SIZE ext = fixed_extent("Ab");
    // textOffset [2,1] applies in every state, so it is part of the normal place; only [3,2] is
    // added while the button is down.
    RECT normal = reference_ink("Ab", (W - ext.cx) / 2 + 2, (H - ext.cy) / 2 + 1);
    leave(b);
    expect_box(Pixels(b).box_of(text), normal);
    press(b);
    expect_box(Pixels(b).box_of(down_text), shifted(normal, 3, 2));
    // Sent directly, since press_and_drag_out would send a second button-down to a button that is
    // already pressed.
    SendMessageA(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, -5));
    expect_box(Pixels(b).box_of(text), normal);
    release(b);
    close("dragged");
}

// Centring divides what is left over by two and drops the remainder, at
// every parity of the sizes; text taller than the button starts above it
// by the truncated half.
TEST(CoolButtonPaint, CentredTextSitsWhereTheIntegerHalfPutsIt) {
    SIZE ext = fixed_extent("Ab");
    // The last two sizes are built from the cell itself. One pixel to spare gives 1 / 2 = 0, so
    // the text starts at 0. A height three pixels short gives -3 / 2 = -1, as C++ truncates
    // towards zero; rounding down would give -2.
    struct Size {
        int width, height;
    } sizes[] = {{101, 25}, {100, 25}, {101, 24}, {99, 23}, {ext.cx + 1, ext.cy + 1}, {ext.cx + 2, ext.cy - 3}};
    std::string items;
    for (size_t i = 0; i < std::size(sizes); i++)
        items += "CoolButton b" + std::to_string(i) + " \"Ab\" width:" + std::to_string(sizes[i].width) +
                 " height:" + std::to_string(sizes[i].height) + " " + colours + "\n";
    open("centred", items);
    for (size_t i = 0; i < std::size(sizes); i++) {
        const Size& s = sizes[i];
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        HWND b = window_of("centred.b" + std::to_string(i));
        leave(b);
        Pixels p(b);
        ASSERT_EQ(p.width, s.width);
        ASSERT_EQ(p.height, s.height);
        // The reference canvas has the button's own size, so text that sticks out is cut off at
        // the same edges in both drawings.
        expect_box(p.box_of(text), reference_ink("Ab", (s.width - ext.cx) / 2, (s.height - ext.cy) / 2, s.width, s.height));
    }
    close("centred");
}

// The disabled state comes before every other: a checked check button that
// is disabled shows the disabled colours, not the down ones.
TEST(CoolButtonPaint, ACheckedButtonThatIsDisabledPaintsInTheDisabledColours) {
    open("checked_off", std::string("CoolButton b \"Ab\" width:100 height:24 checkButton:true checked:true enabled:false ") +
                            colours);
    HWND b = window_of("checked_off.b");
    expect_state(b, disabled_back, Border::none, disabled1);
    Pixels p(b);
    EXPECT_GT(p.box_of(disabled2).right, 0);
    // A right side of -1 means that not a single pixel has the colour, so no trace of the down
    // state is left.
    EXPECT_EQ(p.box_of(down_back).right, -1);
    EXPECT_EQ(p.box_of(down_text).right, -1);
    // Without the down offset: the disabled text's two drawings around (x, y).
    SIZE ext = fixed_extent("Ab");
    expect_box(p.box_of(disabled1), shifted(reference_ink("Ab", (W - ext.cx) / 2, (H - ext.cy) / 2), -1, -1));
    close("checked_off");
}

TEST(CoolButtonPaint, DisabledTextIsDrawnTwiceTheSecondTimeUpAndLeft) {
    open("greyed", std::string("CoolButton b \"Ab\" width:100 height:24 enabled:false ") + colours);
    HWND b = window_of("greyed.b");
    SIZE ext = fixed_extent("Ab");
    // The place of the first drawing, in disabled2. The second, in disabled1, lies one pixel up
    // and left and on top, so its ink is whole and its full box can be compared.
    RECT at_xy = reference_ink("Ab", (W - ext.cx) / 2, (H - ext.cy) / 2);
    Pixels p(b);
    expect_box(p.box_of(disabled1), shifted(at_xy, -1, -1));
    RECT under = p.box_of(disabled2);  // partly covered by the second drawing
    // Only these two sides are certain to be visible: the upper drawing ends one pixel before
    // them, but it may hide ink at the left and top.
    EXPECT_EQ(under.right, at_xy.right);
    EXPECT_EQ(under.bottom, at_xy.bottom);
    EXPECT_EQ(colour_text(p.at(1, 1)), colour_text(disabled_back));
    close("greyed");
}

// A strip of n 16 x 16 images, image i filled with colours[i].
void make_strip(const char* var, const std::vector<const char*>& image_colours) {
    std::string script = std::string(var) + " = bitmap " + std::to_string(16 * image_colours.size()) + " 16\n";
    // Each image is written row by row from x = 16 * i; image 2 fills columns 32 to 47.
    for (size_t i = 0; i < image_colours.size(); i++)
        script += "for y = 0 to 15 do setPixels " + std::string(var) + " [" + std::to_string(16 * i) +
                  ",y] (for x = 1 to 16 collect " + image_colours[i] + ")\n";
    // The name on the last line makes the bitmap the script's value, which run protects from the
    // collector.
    run(script + var);
}

// Script text that make_strip pastes in as it stands. The table in the next test repeats these
// colours as RGB values.
const char* const red = "(color 255 0 0)";
const char* const green = "(color 0 255 0)";
const char* const blue = "(color 0 0 255)";
const char* const yellow = "(color 255 255 0)";
const char* const cyan = "(color 0 255 255)";

TEST(CoolButtonPaint, EachStateShowsItsImage) {
    make_strip("four", {red, green, blue, yellow});
    make_strip("five", {red, green, blue, yellow, cyan});
    // After the strip, the mask and the count come 1-based positions for normal, down, over,
    // pressed outside and disabled. For "every", 5, 4, 3, 2, 1 therefore mean cyan, yellow, blue,
    // green and red.
    open("imaged", "CoolButton two \"\" images:#(four, undefined, 4, 1, 2) "
                   "\nCoolButton every \"\" images:#(five, undefined, 5, 5, 4, 3, 2, 1)"
                   "\nCoolButton third \"\" images:#(four, undefined, 4, 3)");
    HWND two = window_of("imaged.two"), every = window_of("imaged.every"), third = window_of("imaged.third");
    RECT r{};
    GetClientRect(two, &r);
    // With no width or height given, the button takes the size of one image, not that of the
    // 64-pixel strip.
    EXPECT_EQ(r.right, 16);
    EXPECT_EQ(r.bottom, 16);

    struct Row {
        const char* state;
        std::function<void(HWND)> reach;
        // indices 0 1 0 0 0, 4 3 2 1 0, and 2 0 2 2 0: the first number
        // stands for over and pressed outside too
        COLORREF with_two, with_every, with_third;
    } table[] = {
        {"normal", leave, RGB(255, 0, 0), RGB(0, 255, 255), RGB(0, 0, 255)},
        {"down", press, RGB(0, 255, 0), RGB(255, 255, 0), RGB(255, 0, 0)},
        {"over", hover, RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255)},
        {"pressed outside", press_and_drag_out, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
        {"disabled", [](HWND b) { EnableWindow(b, FALSE); }, RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)},
    };
    for (Row& row : table) {
        SCOPED_TRACE(row.state);
        for (auto [b, wanted] :
             {std::pair{two, row.with_two}, std::pair{every, row.with_every}, std::pair{third, row.with_third}}) {
            row.reach(b);
            Pixels p(b);
            // Opposite corners show that the picture begins and ends within one image; a shift
            // sideways would bring in a neighbour's colour or the strip's end.
            EXPECT_EQ(colour_text(p.at(0, 0)), colour_text(wanted));
            EXPECT_EQ(colour_text(p.at(15, 15)), colour_text(wanted));
            // Sent in every row, pressed or not, because it also moves the pointer away.
            release(b);
            EnableWindow(b, TRUE);
        }
    }
    close("imaged");
}

TEST(CoolButtonPaint, WhiteInTheMaskShowsTheRolloutBackground) {
    make_strip("solid", {red});
    // White on the left half: those pixels stay transparent.
    run("mask = bitmap 16 16 color:(color 0 0 0)\n"
        "for y = 0 to 15 do setPixels mask [0,y] (for x = 1 to 8 collect (color 255 255 255))\nmask");
    open("masked", "CoolButton b \"\" images:#(solid, mask, 1)");
    HWND b = window_of("masked.b");
    HWND page = GetParent(b);
    // Read from the dialog as it is painted, so the test does not depend on a particular
    // background colour.
    COLORREF background = Pixels(page).at(2, 2);
    Pixels p(b);
    // The mask is white in columns 0 to 7, so the edge runs between x = 7 and x = 8; the four
    // points test both sides of it and the outer corners.
    EXPECT_EQ(colour_text(p.at(0, 0)), colour_text(background));
    EXPECT_EQ(colour_text(p.at(7, 15)), colour_text(background));
    EXPECT_EQ(colour_text(p.at(8, 0)), colour_text(RGB(255, 0, 0)));
    EXPECT_EQ(colour_text(p.at(15, 15)), colour_text(RGB(255, 0, 0)));

    close("masked");
}

}  // namespace
