// The "DragCtrl" window driven by mouse messages: what it notifies, in
// which order, where it is meanwhile, and what it leaves on the screen.

#include "splitter_fixture.h"

#include <algorithm>

using namespace splitter_test;

namespace {

TEST_F(SplitterTest, ADragNotifiesTheParentAndThenTheListener) {
    RecordingListener listener;
    // With a listener set, each code arrives twice, first at the parent and then at the listener,
    // so one move and one release make four entries.
    drag->SetListener(&listener);
    RECT start = place_of(splitter);
    press(5, 5);
    move(20, 8);
    release(40, 12);
    const std::vector<Notification> expected = {{Notification::parent, DCN_DRAGGING},
                                                {Notification::listener, DCN_DRAGGING},
                                                {Notification::parent, DCN_DRAGDONE},
                                                {Notification::listener, DCN_DRAGDONE}};
    // This has to be an assertion that stops the test, because entries 0 and 2 are indexed below
    // and a shorter log would be read past its end.
    ASSERT_EQ(notifications(), expected);
    for (const Notification& n : notifications()) {
        if (n.source == Notification::parent) {
            EXPECT_EQ(n.id, splitter_id);
            EXPECT_EQ(n.sender, splitter);
        } else {
            EXPECT_EQ(n.id, 0);  // the extra argument
        }
    }
    // Outline mode: in place while dragging, holding the capture; moved and
    // let go when done.
    EXPECT_TRUE(same_rect(notifications()[0].place, start));
    EXPECT_EQ(notifications()[0].capture, splitter);
    // Entry 2 is the parent's DCN_DRAGDONE. By then the window has moved by the release point less
    // the grab point, 40 - 5 = 35 and 12 - 5 = 7, and the capture is already released, so a
    // handler sees the final state.
    EXPECT_TRUE(same_rect(notifications()[2].place, shifted(start, 35, 7)));
    EXPECT_EQ(notifications()[2].capture, nullptr);
}

TEST_F(SplitterTest, TheDirectionDecidesTheOffset) {
    struct Case {
        DWORD flags;
        POINT released;
        int dx, dy;
    };
    const Case cases[] = {
        {DRAG_VERT, {40, 12}, 0, 7},
        {DRAG_HORZ, {40, 12}, 35, 0},
        {DRAG_VERT | DRAG_HORZ, {40, 12}, 35, 7},
        {0, {40, 12}, 0, 0},  // nothing moves, yet the drag notifies
        {DRAG_VERT | DRAG_HORZ | DRAG_BORDER, {-20, -30}, -25, -35},
        {DRAG_VERT | DRAG_HORZ, {5, 5}, 0, 0},
    };
    // The splitter isn't put back between cases. Each one starts where the last ended, which is
    // why the start is read again and the log cleared every time.
    for (const Case& c : cases) {
        notifications().clear();
        drag->SetFlags(c.flags);
        RECT start = place_of(splitter);
        press(5, 5);
        // The release carries the only position after the press, so the drop must use the
        // release's own coordinates. For {-20, -30} that is -20 - 5 = -25 and -30 - 5 = -35.
        release(c.released.x, c.released.y);
        EXPECT_TRUE(same_rect(place_of(splitter), shifted(start, c.dx, c.dy))) << c.flags;
        // No move came between press and release: no dragging.
        EXPECT_EQ(codes(), std::vector<int>{DCN_DRAGDONE}) << c.flags;
    }
}

TEST_F(SplitterTest, RealTimeModeFollowsEveryMove) {
    drag->SetFlags(DRAG_HORZ);
    drag->SetRealtime(true);
    RECT start = place_of(splitter);
    press(5, 5);
    // The grab point stays under the pointer: each move is 10 to the right.
    for (int i = 0; i < 3; i++) move(15, 9);
    // Client coordinates travel with the window, so x = 5 is the grab point again and the release
    // adds nothing to the 3 * 10 = 30 already moved. The 9 - 5 = 4 downwards in each move is
    // dropped because only DRAG_HORZ is set.
    release(5, 5);
    ASSERT_EQ(codes(), (std::vector<int>{DCN_DRAGGING, DCN_DRAGGING, DCN_DRAGGING, DCN_DRAGDONE}));
    // The place recorded with each DCN_DRAGGING already includes that move: 10, then 20, then 30.
    // In real-time mode the window moves before it notifies.
    for (int i = 0; i < 3; i++) EXPECT_TRUE(same_rect(notifications()[i].place, shifted(start, 10 * (i + 1), 0)));
    EXPECT_TRUE(same_rect(place_of(splitter), shifted(start, 30, 0)));
}

// Differences between two captures of the parent, which must all lie in
// rect and alternate there pixel by pixel, along rows and down columns
// (the checkerboard).
void expect_checkerboard(const std::vector<DWORD>& before, const std::vector<DWORD>& now, RECT rect, int width) {
    // One index serves both captures, so their sizes must agree. A failed ASSERT here leaves only
    // this helper, and the calling test goes on.
    ASSERT_EQ(before.size(), now.size());
    int inverted = 0;
    for (size_t i = 0; i < now.size(); i++) {
        // The captures hold rows of `width` pixels, so width must be the client width of the
        // captured window or every x and y comes out wrong.
        int x = static_cast<int>(i) % width, y = static_cast<int>(i) / width;
        bool differs = before[i] != now[i];
        POINT p{x, y};
        if (!PtInRect(&rect, p)) {
            ASSERT_FALSE(differs) << "outside the outline at " << x << "," << y;
            continue;
        }
        if (differs) {
            inverted++;
            // An inverted pixel has its 24 colour bits flipped, so white 0xFFFFFF becomes
            // 0x000000. The mask drops the top byte, which the inversion would otherwise set.
            EXPECT_EQ(now[i], ~before[i] & 0xFFFFFF) << x << "," << y;
        }
        // The right and bottom edges of a RECT are exclusive. The last column and row have no
        // neighbour inside the outline to alternate with, and are left out of the comparison.
        if (x + 1 < rect.right) {
            EXPECT_NE(differs, before[i + 1] != now[i + 1]) << x << "," << y;
        }
        if (y + 1 < rect.bottom) {
            EXPECT_NE(differs, before[i + width] != now[i + width]) << x << "," << y;
        }
    }
    // Exactly half holds for an even number of pixels: 60 * 20 gives 600 and 60 * 10 gives 300. An
    // outline with an odd number could have one more or one fewer.
    EXPECT_EQ(inverted, (rect.right - rect.left) * (rect.bottom - rect.top) / 2);
}

TEST_F(SplitterTest, AnOutlineFollowsTheMouseAndGoesWithTheDrag) {
    RECT client{};
    GetClientRect(parent, &client);
    RECT start = place_of(splitter);
    std::vector<DWORD> before = client_pixels(parent);
    press(5, 5);
    move(35, 25);  // the outline at (80, 60), clear of the splitter
    expect_checkerboard(before, client_pixels(parent), shifted(start, 30, 20), client.right);
    // In outline mode the window stays put, so offsets still count from the press: 125 - 5 = 120
    // and 105 - 5 = 100, not from the previous move.
    move(125, 105);  // one outline only: the first is gone
    expect_checkerboard(before, client_pixels(parent), shifted(start, 120, 100), client.right);
    EXPECT_TRUE(same_rect(place_of(splitter), start));
    release(5, 5);  // back where it started: the screen is as it was
    EXPECT_EQ(client_pixels(parent), before);
}

TEST_F(SplitterTest, AnOutlineIsDrawnOnTheClipWindowOnly) {
    HWND clip = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE, 0, 100, 300, 100, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    drag->SetClipWindow(clip);
    RECT client{};
    GetClientRect(parent, &client);
    // Taken after the clip window exists, so that its own look is part of the baseline and only
    // the outline can differ.
    std::vector<DWORD> before = client_pixels(parent);
    press(5, 5);
    // At (60, 90) of the parent, half over the clip window: only that half shows.
    move(15, 55);
    // The offset is (10, 50), which puts the outline on rows 90 to 109. The clip window begins at
    // row 100, so ten rows of 60 pixels remain.
    expect_checkerboard(before, client_pixels(parent), RECT{60, 100, 120, 110}, client.right);
    release(5, 5);
    EXPECT_EQ(client_pixels(parent), before);
}

TEST_F(SplitterTest, AnOutlineIsErasedWhereItWasDrawn) {
    // The clip window changes mid-drag: the old outline still goes.
    HWND other = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE, 0, 100, 300, 100, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    std::vector<DWORD> before = client_pixels(parent);
    press(5, 5);
    move(35, 25);
    // The first outline was drawn before this clip window was set. Erasing it through the current
    // setting would invert other pixels and leave the old ones on the screen.
    drag->SetClipWindow(other);
    // The next outline lies at (90, 120), wholly inside the new clip window, whose rows are 100 to
    // 199.
    move(45, 85);
    drag->SetRealtime(true);  // switched on mid-drag: the outline still goes
    RECT start = place_of(splitter);
    move(25, 5);              // the splitter moves away from where the outline was drawn
    // The window has followed the pointer by 25 - 5 = 20, so client (5, 5) is the grab point again
    // and the release moves it no further.
    release(5, 5);
    RECT moved = place_of(splitter);
    ASSERT_TRUE(same_rect(moved, shifted(start, 20, 0)));
    std::vector<DWORD> after = client_pixels(parent);
    RECT client{};
    GetClientRect(parent, &client);
    for (size_t i = 0; i < after.size(); i++) {
        POINT p{static_cast<LONG>(i) % client.right, static_cast<LONG>(i) / client.right};
        // The splitter's old and new places differ rightly, since it left one and covers the
        // other. Every other pixel must match the first capture.
        if (PtInRect(&start, p) || PtInRect(&moved, p)) continue;
        ASSERT_EQ(after[i], before[i]) << p.x << "," << p.y;
    }
}

TEST_F(SplitterTest, AClipWindowDestroyedMidDragTakesItsOutlineAlong) {
    HWND clip = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE, 0, 100, 300, 100, parent, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    drag->SetClipWindow(clip);
    press(5, 5);
    move(35, 85);
    // The outline at (80, 120) was drawn on this window and disappears with it. The drag goes on
    // with a clip window handle that is no longer valid: it must still notify, but neither erase
    // nor draw elsewhere.
    DestroyWindow(clip);
    move(45, 95);
    release(45, 95);
    EXPECT_EQ(codes(), (std::vector<int>{DCN_DRAGGING, DCN_DRAGGING, DCN_DRAGDONE}));
    EXPECT_EQ(GetCapture(), nullptr);
    // Nothing was drawn on the parent meanwhile: it shows its own white.
    std::vector<DWORD> after = client_pixels(parent);
    RECT moved = place_of(splitter);
    for (size_t i = 0; i < after.size(); i++) {
        // The 300 is the parent's client width, written out here. It has to agree with the size of
        // the captured window for the rows to line up.
        POINT p{static_cast<LONG>(i % 300), static_cast<LONG>(i / 300)};
        if (PtInRect(&moved, p)) continue;
        ASSERT_EQ(after[i], 0xFFFFFFu) << p.x << "," << p.y;
    }
}

TEST_F(SplitterTest, ADoubleClickEndsTheFirstClickThenReports) {
    press(5, 5);
    release(5, 5);
    // Windows sends a double-click as down, up, double-click, up, with WM_LBUTTONDBLCLK in place
    // of the second down. It starts no drag, so the last release reports nothing.
    SendMessageA(splitter, WM_LBUTTONDBLCLK, MK_LBUTTON, at(5, 5));
    release(5, 5);
    EXPECT_EQ(codes(), (std::vector<int>{DCN_DRAGDONE, DCN_DBLCLK}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SplitterTest, MovesShowTheDirectionCursor) {
    struct Case {
        DWORD flags;
        LPCSTR cursor;
    };
    const Case cases[] = {{DRAG_VERT | DRAG_HORZ | DRAG_HANDLES, IDC_SIZEALL},
                          {DRAG_HORZ, IDC_SIZEWE},
                          {DRAG_VERT | DRAG_BORDER, IDC_SIZENS},
                          {0, IDC_IBEAM}};  // left as it was
    for (const Case& c : cases) {
        drag->SetFlags(c.flags);
        // A known cursor is set before every case, so one left by the previous case can't pass for
        // the right one, and flags of 0 can be seen to change nothing.
        SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
        move(5, 5);
        // LoadCursorA returns the same shared handle for a system cursor each time, so comparing
        // handles is enough.
        EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, c.cursor)) << c.flags;
    }
    EXPECT_TRUE(notifications().empty());  // moves without a drag notify nothing
}

TEST_F(SplitterTest, LosingTheCaptureEndsTheDrag) {
    HWND other = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    press(5, 5);
    move(20, 5);
    // SetCapture sends WM_CAPTURECHANGED to the window that loses the mouse, and that message ends
    // the drag here without a button release.
    SetCapture(other);
    EXPECT_EQ(codes(), (std::vector<int>{DCN_DRAGGING, DCN_DRAGDONE}));
    EXPECT_EQ(GetCapture(), other);  // the new owner keeps it
    release(5, 5);
    // The drag is already over, so neither the late release nor the loss of focus may report a
    // second DCN_DRAGDONE.
    SendMessageA(splitter, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(codes().size(), 2u);
    ReleaseCapture();
}

TEST_F(SplitterTest, LosingTheFocusWhileIdleDoesNothing) {
    RECT start = place_of(splitter);
    // Both messages end a running drag. With none running they must not notify, and the release
    // after them must not move the window.
    SendMessageA(splitter, WM_KILLFOCUS, 0, 0);
    SendMessageA(splitter, WM_CAPTURECHANGED, 0, 0);
    release(40, 12);
    EXPECT_TRUE(notifications().empty());
    EXPECT_TRUE(same_rect(place_of(splitter), start));
}

// Destroys the splitter from inside the listener's own call when the chosen code arrives; other
// codes are only recorded.
class DestroyingListener : public RecordingListener {
public:
    explicit DestroyingListener(int code) : code(code) {}
    void OnDragNotify(int notified, int extra) override {
        // Recording comes first: the line below takes the window from the entry just added, and
        // the entry must be made while that window still exists.
        RecordingListener::OnDragNotify(notified, extra);
        if (notified == code) DestroyWindow(notifications().back().sender);
    }
    int code;
};

// A handler that closes the splitter's rollout destroys the window inside
// its own notification. Destroying a focused window takes its focus, which
// ends the drag as any loss of focus does.
TEST_F(SplitterTest, AWindowDestroyedByAHandlerIsLeftAlone) {
    struct Case {
        const char* who;
        int code;
        bool by_listener;
    };
    const Case cases[] = {{"parent on dragging", DCN_DRAGGING, false},
                          {"parent on dragdone", DCN_DRAGDONE, false},
                          {"parent on double-click", DCN_DBLCLK, false},
                          {"listener on dragging", DCN_DRAGGING, true}};
    for (const Case& c : cases) {
        notifications().clear();
        // Every case ends with its splitter destroyed, so each one makes its own and fetches the
        // control that belongs to it.
        splitter = make_splitter(50, 40, 60, 20);
        drag = drag_ctrl_of(splitter);
        DestroyingListener destroyer(c.code);
        if (c.by_listener) {
            drag->SetListener(&destroyer);
        } else {
            on_notification() = [&](HWND sender, int code) {
                if (code == c.code) DestroyWindow(sender);
            };
        }
        press(5, 5);
        if (c.code == DCN_DBLCLK) {
            release(5, 5);
            SendMessageA(splitter, WM_LBUTTONDBLCLK, MK_LBUTTON, at(5, 5));
        } else {
            move(20, 8);
            // The two dragging cases have lost their window during the move. Only the DCN_DRAGDONE
            // case gets as far as this release.
            if (IsWindow(splitter)) release(30, 10);
        }
        // The handler refers to this round's case, so it is removed before the round ends and
        // can't act on the next splitter.
        on_notification() = nullptr;
        EXPECT_FALSE(IsWindow(splitter)) << c.who;
        EXPECT_EQ(GetCapture(), nullptr) << c.who;
        ASSERT_FALSE(notifications().empty());
        // Nothing came from a window that was gone.
        for (const Notification& n : notifications()) EXPECT_TRUE(n.sender_alive) << c.who;
        // A window destroyed during DCN_DRAGGING loses its focus while the drag is on, so
        // DCN_DRAGDONE still reaches the parent last. At a double-click no drag is on, and
        // DCN_DBLCLK stays the last code.
        EXPECT_EQ(codes(Notification::parent).back(), c.code == DCN_DBLCLK ? DCN_DBLCLK : DCN_DRAGDONE) << c.who;
    }
}

TEST_F(SplitterTest, ExtremePositionsMoveAsFarAsTheyGo) {
    drag->SetRealtime(true);
    // Mouse messages carry signed 16-bit coordinates, and these are their limits. The offset to
    // the next move is -65535 across and 65535 down, which no longer fits in 16 bits.
    press(32767, -32768);
    move(-32768, 32767);
    release(0, 0);
    EXPECT_EQ(codes(), (std::vector<int>{DCN_DRAGGING, DCN_DRAGDONE}));
    drag->SetRealtime(false);
    press(-32768, -32768);
    move(32767, 32767);
    release(32767, 32767);
    EXPECT_TRUE(IsWindow(splitter));
    // Two codes from each drag. Where the window lands isn't checked, only that it survives and
    // that each drag ends once.
    EXPECT_EQ(codes().size(), 4u);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(SplitterTest, SettingsOfTheLookRepaintAndTheOthersDoNot) {
    struct Case {
        const char* what;
        std::function<void(IDragCtrl*)> set;
        bool repaints;
    };
    RecordingListener listener;
    const Case cases[] = {
        {"flags", [](IDragCtrl* d) { d->SetFlags(DRAG_HORZ); }, true},
        {"colour", [](IDragCtrl* d) { d->SetColor(RGB(1, 2, 3)); }, true},
        {"border colour 1", [](IDragCtrl* d) { d->SetBorderColor1(RGB(1, 2, 3)); }, true},
        {"border colour 2", [](IDragCtrl* d) { d->SetBorderColor2(RGB(1, 2, 3)); }, true},
        {"realtime", [](IDragCtrl* d) { d->SetRealtime(true); }, false},
        {"clip window", [this](IDragCtrl* d) { d->SetClipWindow(parent); }, false},
        {"listener", [&](IDragCtrl* d) { d->SetListener(&listener); }, false},
    };
    for (const Case& c : cases) {
        // Empties the update region first, so that whatever is found in it afterwards comes from
        // the one setting under test.
        UpdateWindow(splitter);
        c.set(drag);
        // With no rectangle and no erasing, GetUpdateRect only tells whether anything waits to be
        // painted and leaves the region as it is.
        EXPECT_EQ(GetUpdateRect(splitter, nullptr, FALSE) != FALSE, c.repaints) << c.what;
    }
    EXPECT_EQ(drag->GetFlags(), static_cast<DWORD>(DRAG_HORZ));
    EXPECT_EQ(drag->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(drag->GetBorderColor2(), RGB(1, 2, 3));
    EXPECT_TRUE(drag->GetRealtime());
    EXPECT_EQ(drag->GetClipWindow(), parent);
    EXPECT_EQ(drag->GetListener(), &listener);
    EXPECT_EQ(drag->GetHwnd(), splitter);
}

TEST_F(SplitterTest, ANewWindowStartsFromTheSystemColours) {
    EXPECT_EQ(drag->GetFlags(), static_cast<DWORD>(DRAG_VERT | DRAG_HORZ));
    EXPECT_EQ(drag->GetColor(), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(drag->GetBorderColor1(), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(drag->GetBorderColor2(), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_FALSE(drag->GetRealtime());
    EXPECT_EQ(drag->GetClipWindow(), nullptr);
    EXPECT_EQ(drag->GetListener(), nullptr);
    char name[32] = "";
    GetClassNameA(splitter, name, sizeof name);
    EXPECT_STREQ(name, "DragCtrl");
    // CS_DBLCLKS is needed for Windows to send WM_LBUTTONDBLCLK at all; without it a second click
    // arrives as another plain press.
    EXPECT_EQ(GetClassLongPtrA(splitter, GCL_STYLE), static_cast<ULONG_PTR>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    // A class cursor would be put back by the default handling of WM_SETCURSOR whenever the mouse
    // moves, against the direction cursor the window sets itself.
    EXPECT_EQ(GetClassLongPtrA(splitter, GCLP_HCURSOR), 0u);
    EXPECT_EQ(GetClassLongPtrA(splitter, GCLP_HBRBACKGROUND), 0u);
}

WNDPROC splitter_procedure = nullptr;
// Starts as true, so the test also fails if WM_NCDESTROY never gets to the procedure below.
bool property_left_at_the_end = true;

// A window that never hears of its loss of focus or capture: its drag is
// still on when it is destroyed. Looks for the property once the window's
// own procedure has seen WM_NCDESTROY.
LRESULT CALLBACK deaf_to_focus(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_KILLFOCUS || message == WM_CAPTURECHANGED) return 0;
    LRESULT result = CallWindowProcA(splitter_procedure, window, message, wParam, lParam);
    // WM_NCDESTROY is the last message a window gets, and its handle is still valid here, so this
    // is the last chance to look for the property.
    if (message == WM_NCDESTROY) property_left_at_the_end = GetPropA(window, drag_ctrl_property) != nullptr;
    return result;
}

TEST_F(SplitterTest, AWindowDestroyedMidDragLetsGoOfTheMouseAndTheScreen) {
    splitter_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(splitter, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(deaf_to_focus)));
    press(5, 5);
    move(20, 80);
    // Makes sure the drag is really on before the window is destroyed; otherwise the checks below
    // would pass without testing anything.
    ASSERT_EQ(GetCapture(), splitter);
    DestroyWindow(splitter);
    EXPECT_FALSE(property_left_at_the_end);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(codes(), std::vector<int>{DCN_DRAGGING});  // abandoned, not ended
    // The outline went too; the parent shows only its own white.
    std::vector<DWORD> after = client_pixels(parent);
    // Every pixel equals the first one, so neither an outline nor a trace of the splitter is left.
    EXPECT_EQ(std::count(after.begin(), after.end(), after[0]), static_cast<long>(after.size()));
    HWND again = make_splitter(0, 0, 10, 10);
    ASSERT_NE(drag_ctrl_of(again), nullptr);
    EXPECT_EQ(drag_ctrl_of(again)->GetHwnd(), again);
}

}  // namespace
