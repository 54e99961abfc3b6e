// The splitter and the real pointer: the cursor confinement of a drag, and
// a drag that ends where the pointer is when the focus goes. The pointer
// and the confinement are the display's, so this runs alone.

#include "splitter_fixture.h"

using namespace splitter_test;

namespace {

RECT clip_rect() {
    RECT r{};
    GetClipCursor(&r);
    return r;
}

POINT screen_point(HWND window, int x, int y) {
    POINT p{x, y};
    MapWindowPoints(window, nullptr, &p, 1);
    return p;
}

class SplitterInputTest : public SplitterTest {
protected:
    void SetUp() override {
        SplitterTest::SetUp();
        ClipCursor(nullptr);
        free_cursor = clip_rect();
        // The system confines the cursor only for the foreground window's process.
        SetForegroundWindow(parent);
        clip = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE, 20, 100, 200, 80, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        drag->SetClipWindow(clip);
    }

    // The clip window's client area on the screen.
    RECT clip_area() const {
        RECT r{};
        GetClientRect(clip, &r);
        MapWindowPoints(clip, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    RECT free_cursor{};
    HWND clip = nullptr;
};

TEST_F(SplitterInputTest, ADragConfinesTheCursorToTheClipWindowUntilItEnds) {
    RECT area = clip_area();
    press(5, 5);
    EXPECT_TRUE(same_rect(clip_rect(), area));
    // Fixed at the press: moving the clip window changes nothing.
    MoveWindow(clip, 0, 0, 100, 50, TRUE);
    move(20, 8);
    EXPECT_TRUE(same_rect(clip_rect(), area));
    release(20, 8);
    EXPECT_TRUE(same_rect(clip_rect(), free_cursor));
}

TEST_F(SplitterInputTest, TheCursorIsFreedHoweverTheDragEnds) {
    struct Case {
        const char* how;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"release after the clip window was taken away",
         [this] {
             drag->SetClipWindow(nullptr);
             release(20, 8);
         }},
        {"focus lost", [this] { SetFocus(parent); }},
        {"capture taken by another window",
         [this] {
             SetCapture(clip);
             ReleaseCapture();
         }},
        {"capture released", [] { ReleaseCapture(); }},
        {"window destroyed", [this] { DestroyWindow(splitter); }},
    };
    for (const Case& c : cases) {
        if (!IsWindow(splitter)) {
            splitter = make_splitter(50, 40, 60, 20);
            drag = drag_ctrl_of(splitter);
        }
        drag->SetClipWindow(clip);
        notifications().clear();
        press(5, 5);
        ASSERT_TRUE(same_rect(clip_rect(), clip_area())) << c.how;
        c.end();
        EXPECT_TRUE(same_rect(clip_rect(), free_cursor)) << c.how;
        EXPECT_EQ(codes(), std::vector<int>{DCN_DRAGDONE}) << c.how;
    }
}

TEST_F(SplitterInputTest, LosingTheFocusEndsTheDragWhereThePointerIs) {
    drag->SetClipWindow(nullptr);
    RECT start = place_of(splitter);
    POINT grab = screen_point(splitter, 5, 5);
    SetCursorPos(grab.x, grab.y);
    press(5, 5);
    SetCursorPos(grab.x + 20, grab.y + 3);
    SetFocus(parent);
    EXPECT_EQ(codes(), std::vector<int>{DCN_DRAGDONE});
    EXPECT_TRUE(same_rect(place_of(splitter), shifted(start, 20, 3)));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SplitterInputTest, AClipWindowThatIsGoneConfinesNothing) {
    DestroyWindow(clip);
    RECT start = place_of(splitter);
    press(5, 5);
    EXPECT_TRUE(same_rect(clip_rect(), free_cursor));
    move(15, 5);  // the outline has no window to go on
    release(15, 5);
    EXPECT_EQ(codes(), (std::vector<int>{DCN_DRAGGING, DCN_DRAGDONE}));
    EXPECT_TRUE(same_rect(place_of(splitter), shifted(start, 10, 0)));
}

WNDPROC static_procedure = nullptr;
HWND doomed_splitter = nullptr;

// A window whose loss of focus closes the splitter, as a handler that
// closes the rollout would.
LRESULT CALLBACK closes_on_focus_loss(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KILLFOCUS && IsWindow(doomed_splitter)) DestroyWindow(doomed_splitter);
    return CallWindowProcA(static_procedure, window, message, wParam, lParam);
}

TEST_F(SplitterInputTest, APressWhoseFocusChangeClosesTheSplitterTouchesNothing) {
    static_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(clip, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(closes_on_focus_loss)));
    doomed_splitter = splitter;
    SetFocus(clip);
    ASSERT_EQ(GetFocus(), clip);
    press(5, 5);
    EXPECT_FALSE(IsWindow(splitter));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(same_rect(clip_rect(), free_cursor));
    // At most the end of the drag, told while the window still was one.
    EXPECT_LE(notifications().size(), 1u);
    for (const Notification& n : notifications()) EXPECT_TRUE(n.sender_alive && n.code == DCN_DRAGDONE);
}

}  // namespace
