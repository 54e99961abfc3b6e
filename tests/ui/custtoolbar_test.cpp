// The host's custom toolbar window and its interfaces, as a toolbar
// control drives them.

#include "ui_fixture.h"

#include "max/maxapi.h"

#include "gdi_handles.h"
#include "tests/window_handles.h"

#include <gtest/gtest.h>

namespace {

// Each colour marks one image index, so a single sampled pixel tells which of the four images a
// button drew.
const COLORREF red = RGB(220, 0, 0), blue = RGB(0, 0, 220), green = RGB(0, 200, 0), yellow = RGB(230, 230, 0);

// The fields not set here stay zero, so a separator has id 0 and no images. It is the visible flag
// that gives it room in the row: a test that clears it expects the next tool to move up.
ToolItem separator(int width) {
    ToolItem t{};
    t.kind = CTB_SEPARATOR;
    t.width = width;
    t.height = 16;
    t.orientation = CTB_ALL_ORIENTATIONS;
    t.visible = 1;
    return t;
}

// Images: up 0, down 1, up disabled 2, down disabled 3.
ToolItem button(int kind, int id) {
    // Visible stays 0 here, unlike in separator(), and the layout tests still expect the full 22
    // by 20 rectangle, so a button takes its room whatever that flag says.
    ToolItem t{};
    t.kind = kind;
    t.id = id;
    t.width = 22;
    t.height = 20;
    t.orientation = CTB_ALL_ORIENTATIONS;
    t.image_up = 0;
    t.image_down = 1;
    t.image_up_disabled = 2;
    t.image_down_disabled = 3;
    t.image_width = 16;
    t.image_height = 15;
    return t;
}

// Four 16x15 cells of one colour each, in the order of the image indices.
HIMAGELIST make_images() {
    // The list is made without a mask flag, which is why ImageList_Add below gets no mask bitmap
    // and whole cells are drawn.
    HIMAGELIST list = ImageList_Create(16, 15, ILC_COLOR24, 4, 1);
    WindowDC screen(nullptr);
    GdiObject<HBITMAP> strip(CreateCompatibleBitmap(screen.get(), 64, 15));
    MemoryDC dc(CreateCompatibleDC(screen.get()));
    {
        // The inner scope ends the selection before ImageList_Add reads the strip, as a bitmap
        // should not be selected into a device context during that call.
        ScopedSelect select(dc.get(), strip.get());
        COLORREF cells[] = {red, blue, green, yellow};
        for (int i = 0; i < 4; i++) {
            GdiObject<HBRUSH> brush(CreateSolidBrush(cells[i]));
            // The right and bottom edges are exclusive in FillRect: cell 2 covers columns 32 to
            // 47, and the next one starts at 48 without a gap.
            RECT r{i * 16, 0, i * 16 + 16, 15};
            FillRect(dc.get(), &r, brush.get());
        }
    }
    // The 64 pixel strip is cut by the list's cell width into four images, 64 / 16. The pixels are
    // copied, so the strip can go when this function returns, while the caller has to destroy the
    // list.
    ImageList_Add(list, strip.get(), nullptr);
    return list;
}

class CustToolbarTest : public testing::Test {
protected:
    void SetUp() override {
        // The test's own instance: the class must be found from any module.
        parent = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        // The 200 by 30 size is relied on elsewhere: pixel() makes its canvas that large, and the
        // border test reads row 29 as the last one.
        window = CreateWindowExA(0, "CustToolbar", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 200, 30, parent,
                                 reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        toolbar.reset(GetICustToolbar(window));
        ASSERT_NE(toolbar, nullptr);
    }
    // The toolbar view is given back first. A test that makes an image list has to store it in the
    // images member, as it is destroyed here; for the other tests the handle is null and the call
    // does nothing. Destroying the parent also destroys the toolbar window if the test has not
    // done so.
    void TearDown() override {
        toolbar.reset();
        ImageList_Destroy(images);
        DestroyWindow(parent);
    }

    CustButtonRef button_of(int id) { return CustButtonRef(toolbar->GetICustButton(id)); }

    // The index counts separators and hidden tools too. If there is no such tool, the test is
    // marked failed but goes on with an all-zero rectangle.
    RECT rect_of(int index) {
        RECT r{};
        EXPECT_TRUE(toolbar->GetItemRect(index, &r));
        return r;
    }

    // The colour the toolbar paints at a client point.
    COLORREF pixel(int x, int y) {
        // The parent is never shown, so nothing can be read from the screen; the toolbar is asked
        // to paint into a bitmap instead. Each call paints afresh and therefore sees the current
        // state. The canvas has to be compatible with the screen, as a new memory context holds
        // only a single monochrome pixel.
        WindowDC screen(nullptr);
        GdiObject<HBITMAP> canvas(CreateCompatibleBitmap(screen.get(), 200, 30));
        MemoryDC dc(CreateCompatibleDC(screen.get()));
        ScopedSelect select(dc.get(), canvas.get());
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
        return GetPixel(dc.get(), x, y);
    }

    // For a 22 by 20 button the centre is at (11, 10), well inside a centred 16 by 15 image, so
    // this reads the image if one is drawn and the button's background otherwise.
    COLORREF centre_pixel(int index) {
        RECT r = rect_of(index);
        return pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    // The messages go straight to the window procedure and are handled before SendMessageA
    // returns, so the result can be checked at once and the real mouse plays no part. The offset
    // moves only the release, which lets a test press on a tool and let go elsewhere.
    void click(int index, POINT release_offset = {0, 0}) {
        RECT r = rect_of(index);
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x + release_offset.x, y + release_offset.y));
    }

    HWND parent = nullptr, window = nullptr;
    HIMAGELIST images = nullptr;
    CustToolbarRef toolbar;
};

// A window procedure is handed no pointer of the test's own, so the procedure to forward to is
// kept at namespace scope.
WNDPROC replaced_proc = nullptr;
LRESULT CALLBACK forwarding_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(replaced_proc, hwnd, message, wParam, lParam);
}

TEST_F(CustToolbarTest, OnlyToolbarWindowsHaveTheInterface) {
    // A subclassed toolbar (as every child of a dialog is) is still one.
    replaced_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(forwarding_proc)));
    // The window's current procedure is now forwarding_proc, so a lookup that recognised toolbars
    // by comparing that procedure would fail here.
    CustToolbarRef again(GetICustToolbar(window));
    EXPECT_NE(again, nullptr);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replaced_proc));
    EXPECT_EQ(GetICustToolbar(parent), nullptr);
    EXPECT_EQ(GetICustToolbar(nullptr), nullptr);
    EXPECT_EQ(toolbar->GetHwnd(), window);
    ReleaseICustToolbar(nullptr);
    ReleaseICustButton(nullptr);
}

TEST_F(CustToolbarTest, ToolsKeepTheirRecordsInOrder) {
    toolbar->AddTool(button(CTB_PUSHBUTTON, 11));
    toolbar->AddTool(separator(8), -1);
    toolbar->AddTool(button(CTB_CHECKBUTTON, 12), 0);   // before the first
    toolbar->AddTool(button(CTB_PUSHBUTTON, 13), 99);   // beyond the end appends
    ASSERT_EQ(toolbar->GetNumItems(), 4);
    // The order grows as 11, then 11 and separator, then 12 in front, then 13 at the end. Position
    // -1 appends, just as 99 does.
    int kinds[] = {CTB_CHECKBUTTON, CTB_PUSHBUTTON, CTB_SEPARATOR, CTB_PUSHBUTTON};
    int ids[] = {12, 11, 0, 13};
    for (int i = 0; i < 4; i++) {
        ToolItem t{};
        ASSERT_TRUE(toolbar->GetItem(i, &t));
        EXPECT_EQ(t.kind, kinds[i]) << i;
        EXPECT_EQ(t.id, ids[i]) << i;
    }
    ToolItem t{};
    EXPECT_FALSE(toolbar->GetItem(4, &t));
    EXPECT_FALSE(toolbar->GetItem(-1, &t));
    ASSERT_TRUE(toolbar->GetItem(2, &t));
    EXPECT_EQ(t.width, 8);
    EXPECT_EQ(t.orientation, CTB_ALL_ORIENTATIONS);
}

TEST_F(CustToolbarTest, ToolsSitLeftToRightAtTheirWidths) {
    toolbar->AddTool(button(CTB_PUSHBUTTON, 1));
    toolbar->AddTool(separator(8));
    toolbar->AddTool(button(CTB_PUSHBUTTON, 2));
    ToolItem hidden = separator(30);
    hidden.visible = 0;
    toolbar->AddTool(hidden);
    toolbar->AddTool(button(CTB_PUSHBUTTON, 3));
    // The hidden separator keeps its place in the numbering, so the third button is index 4.
    // Measured from the first button's left edge, the second starts at 22 + 8 = 30 and the third
    // at 30 + 22 = 52.
    RECT first = rect_of(0), second = rect_of(2), third = rect_of(4);
    EXPECT_EQ(first.right - first.left, 22);
    EXPECT_EQ(first.bottom - first.top, 20);
    EXPECT_EQ(second.left, first.right + 8);
    EXPECT_EQ(third.left, second.right);  // a hidden separator takes no room
    EXPECT_EQ(second.top, first.top);
}

TEST_F(CustToolbarTest, ButtonsAreFoundByTheirIdOnly) {
    toolbar->AddTool(separator(3));
    // This id does not fit in 16 bits, so the lookup has to work with more than the range of a
    // usual control id.
    toolbar->AddTool(button(CTB_PUSHBUTTON, 0x1234567));
    EXPECT_NE(button_of(0x1234567), nullptr);
    EXPECT_EQ(button_of(0), nullptr);  // the separator's id names no button
    EXPECT_EQ(button_of(5), nullptr);
}

TEST_F(CustToolbarTest, AClickFlipsACheckButtonOnly) {
    toolbar->AddTool(button(CTB_PUSHBUTTON, 1));
    toolbar->AddTool(button(CTB_CHECKBUTTON, 2));
    CustButtonRef push = button_of(1), check = button_of(2);
    click(0);
    click(1);
    EXPECT_FALSE(push->IsChecked());
    EXPECT_TRUE(check->IsChecked());
    click(1);
    EXPECT_FALSE(check->IsChecked());
    click(1, {0, 100});  // released elsewhere: no click
    EXPECT_FALSE(check->IsChecked());
    // A press that ends outside the button must still give the mouse capture back, or later mouse
    // input would keep going to the toolbar.
    EXPECT_EQ(GetCapture(), nullptr);
    push->SetCheck(TRUE);
    EXPECT_FALSE(push->IsChecked());
}

TEST_F(CustToolbarTest, ACheckedButtonShowsItsHighlightWhileHighlightingIsOn) {
    toolbar->AddTool(button(CTB_CHECKBUTTON, 2));
    CustButtonRef check = button_of(2);
    EXPECT_FALSE(check->GetCheckHighlight());
    EXPECT_EQ(check->GetHighlightColor(), RGB(0, 0, 0));
    COLORREF background = GetColorManager()->GetColor(COLOR_ID_BACKGROUND);
    check->SetHighlightColor(RGB(10, 200, 30));
    check->SetCheck(TRUE);
    // Being checked and having a colour is not enough: the fill appears only once
    // SetCheckHighlight is on as well. No image list is set, so the centre pixel shows the fill
    // itself.
    EXPECT_EQ(centre_pixel(0), background);
    check->SetCheckHighlight(TRUE);
    EXPECT_EQ(centre_pixel(0), RGB(10, 200, 30));
    check->SetCheck(FALSE);
    EXPECT_EQ(centre_pixel(0), background);
}

TEST_F(CustToolbarTest, ButtonsDrawTheImageOfTheirState) {
    images = make_images();
    toolbar->SetImage(images);
    toolbar->AddTool(button(CTB_PUSHBUTTON, 1));
    toolbar->AddTool(button(CTB_CHECKBUTTON, 2));
    CustButtonRef check = button_of(2);
    check->SetCheck(TRUE);
    EXPECT_EQ(centre_pixel(0), red);
    EXPECT_EQ(centre_pixel(1), blue);
    // Disabling the window switches both buttons to their disabled images, and the check state
    // still counts: the unchecked one goes from image 0 to 2, the checked one from 1 to 3.
    EnableWindow(window, FALSE);
    EXPECT_EQ(centre_pixel(0), green);
    EXPECT_EQ(centre_pixel(1), yellow);
    toolbar->SetImage(nullptr);
    EXPECT_EQ(centre_pixel(0), GetColorManager()->GetColor(COLOR_ID_BACKGROUND));
}

TEST_F(CustToolbarTest, BordersAreDarkLinesAlongTheEdges) {
    COLORREF dark = GetColorManager()->GetColor(COLOR_ID_DARK_EDGE);
    COLORREF background = GetColorManager()->GetColor(COLOR_ID_BACKGROUND);
    EXPECT_EQ(pixel(150, 0), background);
    EXPECT_EQ(pixel(150, 29), background);
    toolbar->SetTopBorder(TRUE);
    EXPECT_EQ(pixel(150, 0), dark);
    EXPECT_EQ(pixel(150, 29), background);
    toolbar->SetBottomBorder(TRUE);
    // The bottom line is switched on before the top one goes off, so the checks below show that
    // neither setting changes the other.
    toolbar->SetTopBorder(FALSE);
    EXPECT_EQ(pixel(150, 0), background);
    EXPECT_EQ(pixel(150, 29), dark);
}

TEST_F(CustToolbarTest, ExtraRowsTakeTheToolsBeyondTheRightEdge) {
    // Two buttons need 44 of the 60 pixels and a third would reach at least 66, so exactly the
    // third one has to wrap. The height of 50 has room for two rows of 20.
    SetWindowPos(window, nullptr, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER);
    for (int id = 1; id <= 3; id++) toolbar->AddTool(button(CTB_PUSHBUTTON, id));
    EXPECT_EQ(toolbar->GetNumRows(), 1);
    EXPECT_EQ(rect_of(2).top, rect_of(0).top);  // one row: cut off at the edge
    toolbar->SetNumRows(2);
    EXPECT_EQ(rect_of(1).top, rect_of(0).top);
    EXPECT_GE(rect_of(2).top, rect_of(0).bottom);
    EXPECT_EQ(rect_of(2).left, rect_of(0).left);
    // A row count of zero is raised to one while the window lives.
    toolbar->SetNumRows(0);
    EXPECT_EQ(toolbar->GetNumRows(), 1);
}

TEST_F(CustToolbarTest, ViewsOfOneWindowShareItsTools) {
    CustToolbarRef second(GetICustToolbar(window));
    ASSERT_NE(second, nullptr);
    second->AddTool(button(CTB_CHECKBUTTON, 4));
    EXPECT_EQ(toolbar->GetNumItems(), 1);
    // Each button view comes from a different toolbar view, so the check state must be kept with
    // the window's tool and not in the view.
    CustButtonRef a = button_of(4), b(second->GetICustButton(4));
    a->SetCheck(TRUE);
    EXPECT_TRUE(b->IsChecked());
}

TEST_F(CustToolbarTest, ViewsOutliveTheirWindowHarmlessly) {
    toolbar->AddTool(button(CTB_CHECKBUTTON, 4));
    CustButtonRef check = button_of(4);
    check->SetCheck(TRUE);
    DestroyWindow(window);
    // The count is compared with a starting value taken after the window is gone. Nine view calls
    // follow: three queries, AddTool, SetNumRows, GetNumRows, SetCheckHighlight and two reads of
    // the button. Adding or removing a view call below changes the expected 9.
    int calls = custtoolbar_calls_after_window();
    EXPECT_EQ(toolbar->GetHwnd(), nullptr);
    EXPECT_EQ(toolbar->GetNumItems(), 0);
    EXPECT_EQ(toolbar->GetICustButton(4), nullptr);
    toolbar->AddTool(button(CTB_PUSHBUTTON, 5));
    toolbar->SetNumRows(3);
    // Without a window the answer is 0, a value a living toolbar does not give, as its minimum is
    // 1.
    EXPECT_EQ(toolbar->GetNumRows(), 0);
    check->SetCheckHighlight(TRUE);
    EXPECT_FALSE(check->IsChecked());
    EXPECT_FALSE(check->GetCheckHighlight());
    EXPECT_EQ(custtoolbar_calls_after_window(), calls + 9);  // every one of them counted
    EXPECT_EQ(uitest::call("uitest.toolbarCallsAfterWindow", {})->to_int(), calls + 9);
}

TEST_F(CustToolbarTest, ScriptsReadTheToolsBack) {
    toolbar->AddTool(separator(8));
    toolbar->AddTool(button(CTB_CHECKBUTTON, 2));
    {
        CustButtonRef check = button_of(2);
        check->SetCheckHighlight(TRUE);
        check->SetHighlightColor(RGB(1, 2, 3));
    }
    toolbar->SetNumRows(2);
    Value* handle = uitest::integer(handle_integer(window));
    Value* tools = uitest::call("uitest.toolbarTools", {handle});
    // Scripts count images from one, so the stored indices 0 to 3 read back as 1 to 4, while the
    // separator shows 0 for each image and undefined for the three check button values.
    EXPECT_EQ(printed_form(tools), "#(#(3, 8, 16, 31, 1, 0, 0, 0, 0, undefined, undefined, undefined), "
                                   "#(1, 22, 20, 31, 0, 1, 2, 3, 4, true, (color 1 2 3), false))");
    EXPECT_EQ(uitest::call("uitest.toolbarRows", {handle})->to_int(), 2);
    RECT second = rect_of(1);
    // Tool numbers start at one for scripts, so 2 is the tool at index 1. The answer holds left,
    // top, width and height, not the right and bottom edges of a RECT.
    EXPECT_EQ(printed_form(uitest::call("uitest.toolbarToolRect", {handle, uitest::integer(2)})),
              "#(" + std::to_string(second.left) + ", " + std::to_string(second.top) + ", 22, 20)");
    EXPECT_EQ(uitest::call("uitest.toolbarToolRect", {handle, uitest::integer(3)}), undefined);
    Value* not_a_toolbar = uitest::integer(handle_integer(parent));
    // A window of another class raises an error, whereas a tool number past the end above just
    // gives undefined.
    EXPECT_THROW(uitest::call("uitest.toolbarTools", {not_a_toolbar}), RuntimeError);
}

TEST_F(CustToolbarTest, LiveViewsAreCountedUntilGivenBack) {
    // The fixture's own toolbar view is already in this number, so only the second toolbar view
    // and the button view add to it. Adding a tool creates no view.
    int before = live_custtoolbar_views();
    toolbar->AddTool(button(CTB_PUSHBUTTON, 3));
    CustToolbarRef second(GetICustToolbar(window));
    CustButtonRef push = button_of(3);
    EXPECT_EQ(live_custtoolbar_views(), before + 2);
    EXPECT_EQ(uitest::call("uitest.toolbarViews", {})->to_int(), before + 2);
    DestroyWindow(window);  // a view outliving its window still counts
    EXPECT_EQ(live_custtoolbar_views(), before + 2);
    push.reset();
    second.reset();
    EXPECT_EQ(live_custtoolbar_views(), before);
}

}  // namespace
