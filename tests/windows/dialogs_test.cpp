// dialogs.*, windows.*, controls.setBackgroundColor and releaseCapture on
// real windows held in Integer handles.

#include "module_calls.h"
#include "rollout_fixture.h"

#include "maxscript/bitmaps.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A window destroyed at the end of the test.
class TestWindow {
public:
    // The window stays hidden unless the style has WS_VISIBLE. For a child, x and y are relative
    // to the parent's client area; for other windows they are screen coordinates.
    TestWindow(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
               const char* title = "rivuvovi test")
        : window_(CreateWindowExA(0, cls, title, style, x, y, w, h, parent, nullptr, GetModuleHandleA(nullptr),
                                  nullptr)) {}
    ~TestWindow() {
        // Destroying a parent destroys its children too, so the window may already be gone when
        // its owner gets here.
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    // A copy would destroy the same window a second time. top_level can still return a TestWindow
    // by value, because the object is built directly in the caller's variable.
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND get() const { return window_; }
    Value* value() const { return handle(window_); }

private:
    HWND window_;
};

// Hidden: hiding a shown top-level window makes Wine wait for the display.
TestWindow top_level() { return TestWindow("STATIC", WS_OVERLAPPEDWINDOW, 100, 80, 300, 200); }

TEST(DialogFunctions, SetAlphaKeepsTheLowEightBits) {
    TestWindow w = top_level();
    struct Case {
        int given;
        BYTE alpha;
    };
    // 256 is 0x100, whose low eight bits are 0, and -1 has all bits set, which leaves 255. Values
    // out of range wrap instead of being clamped or refused.
    for (Case c : {Case{256, 0}, Case{128, 128}, Case{-1, 255}, Case{255, 255}}) {
        EXPECT_EQ(call("dialogs.setAlpha", {w.value(), integer(c.given)}), ok);
        EXPECT_TRUE(GetWindowLongA(w.get(), GWL_EXSTYLE) & WS_EX_LAYERED);
        // Alpha starts at 1, which no case expects, so the 0 of the first case must really have
        // been read from the window.
        COLORREF key = 1;
        BYTE alpha = 1;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(w.get(), &key, &alpha, &flags));
        EXPECT_EQ(alpha, c.alpha) << c.given;
        // The flags must be LWA_ALPHA alone: setting the alpha must not switch on a colour key.
        EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
    }
}

TEST(DialogFunctions, ColourKeysReachTheLayeredWindow) {
    struct Case {
        const char* function;
        std::vector<Value*> values;
        COLORREF key;
        BYTE alpha;
        DWORD flags;
    };
    const Case cases[] = {
        {"dialogs.setColorKey", {colour(255, 0, 255)}, RGB(255, 0, 255), 0, LWA_COLORKEY},
        {"dialogs.setAlphaAndColorKey", {integer(200), colour(0, 255, 0)}, RGB(0, 255, 0), 200,
         LWA_COLORKEY | LWA_ALPHA},
    };
    for (const Case& c : cases) {
        // A new window for each case, so that attributes set by one function cannot be taken for
        // the work of the other.
        TestWindow w = top_level();
        std::vector<Value*> args{w.value()};
        // The window handle comes first, then the function's own arguments in the order of the
        // case.
        args.insert(args.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(call(c.function, args), ok);
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(w.get(), &key, &alpha, &flags));
        EXPECT_EQ(key, c.key) << c.function;
        EXPECT_EQ(flags, c.flags) << c.function;
        // Without LWA_ALPHA the window's alpha has no effect, so the 0 in the setColorKey case
        // only fills the field and is not compared.
        if (c.flags & LWA_ALPHA) {
            EXPECT_EQ(alpha, c.alpha);
        }
    }
}

TEST(DialogFunctions, SetClipChildrenSwitchesTheStyle) {
    TestWindow w = top_level();
    EXPECT_EQ(call("dialogs.setClipChildren", {w.value(), true_value}), ok);
    EXPECT_TRUE(GetWindowLongA(w.get(), GWL_STYLE) & WS_CLIPCHILDREN);
    // Run on the window that has just been given the style, so this shows the bit being cleared
    // and not merely absent.
    EXPECT_EQ(call("dialogs.setClipChildren", {w.value(), false_value}), ok);
    EXPECT_FALSE(GetWindowLongA(w.get(), GWL_STYLE) & WS_CLIPCHILDREN);
}

TEST(DialogFunctions, GetStateTellsMinimizedFirst) {
    TestWindow w = top_level();
    EXPECT_EQ(call("dialogs.getState", {w.value()}), name("restored"));
    ShowWindow(w.get(), SW_MAXIMIZE);
    EXPECT_EQ(call("dialogs.getState", {w.value()}), name("maximized"));
    // Minimized straight from the maximized state: the answer must be the present state, not the
    // one the window would return to.
    ShowWindow(w.get(), SW_MINIMIZE);
    EXPECT_EQ(call("dialogs.getState", {w.value()}), name("minimized"));
}

TEST(DialogFunctions, SetSizeOfAChildKeepsItWhereItIsInItsParent) {
    TestWindow parent = top_level();
    // The border makes the outer rectangle larger than the client area, so the test can tell which
    // of the two setSize sets.
    TestWindow child("STATIC", WS_CHILD | WS_VISIBLE | WS_BORDER, 30, 40, 50, 20, parent.get());
    RECT before;
    GetWindowRect(child.get(), &before);
    EXPECT_EQ(call("dialogs.setSize", {child.value(), point(80, 30)}), ok);
    RECT after, client;
    GetWindowRect(child.get(), &after);
    GetClientRect(child.get(), &client);
    // Both rectangles are in screen coordinates, while a child is positioned relative to its
    // parent. Passing one for the other would move the child by the parent's offset, and that
    // would show here.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    // The 80 by 30 asked for is the client area. With a border of one pixel the outer window is 82
    // by 32.
    EXPECT_EQ(client.right, 80);
    EXPECT_EQ(client.bottom, 30);
}

TEST(DialogFunctions, ReleaseCaptureReleasesTheMouse) {
    TestWindow w = top_level();
    // Mouse capture belongs to a thread, and GetCapture reports only the calling thread's window,
    // so the capture is set, released and checked from the test's own thread.
    SetCapture(w.get());
    ASSERT_EQ(GetCapture(), w.get());
    EXPECT_EQ(call("releaseCapture", {}), ok);
    EXPECT_EQ(GetCapture(), nullptr);
}

std::vector<HWND> children_top_down(HWND parent) {
    std::vector<HWND> order;
    // GW_CHILD gives the child at the top of the Z order and GW_HWNDNEXT the one below it, so the
    // list runs from front to back. It is empty for a parent without children.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) order.push_back(sign_extended(c));
    return order;
}

TEST(DialogFunctions, SetParentMakesAPopupAChildAboveAndSinksStyledButtons) {
    TestWindow parent("STATIC", WS_OVERLAPPEDWINDOW, 50, 50, 400, 300);
    TestWindow group("BUTTON", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 150, 100, parent.get());
    TestWindow check("BUTTON", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20, 30, 100, 20, parent.get());
    // The push button has the same window class as the group box and the check box but must not
    // sink, so the class alone does not decide; the button's style counts too.
    TestWindow push("BUTTON", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 60, 100, 20, parent.get());
    TestWindow label("STATIC", WS_CHILD | WS_VISIBLE, 200, 10, 100, 20, parent.get());
    TestWindow popup("STATIC", WS_POPUP | WS_CAPTION, 120, 140, 100, 80);
    // The order is read from the system, so the expectation below does not rely on where new
    // children are placed.
    std::vector<HWND> before = children_top_down(parent.get());
    RECT popup_before;
    GetWindowRect(popup.get(), &popup_before);

    EXPECT_EQ(call("dialogs.setParent", {popup.value(), parent.value()}), ok);

    LONG style = GetWindowLongA(popup.get(), GWL_STYLE);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_EQ(sign_extended(GetParent(popup.get())), parent.get());
    RECT popup_after;
    GetWindowRect(popup.get(), &popup_after);
    // The popup must stay where it was on the screen, although its position now counts from the
    // parent's client area. Had 120, 140 been kept as they were, the parent at 50, 50 would have
    // moved it to 170, 190 plus the frame and caption.
    EXPECT_EQ(popup_after.left, popup_before.left);
    EXPECT_EQ(popup_after.top, popup_before.top);
    EXPECT_EQ(popup_after.right - popup_after.left, popup_before.right - popup_before.left);

    // The popup on top, then the others in their old order, with the group
    // box and the check box (in theirs) at the bottom.
    std::vector<HWND> expected{popup.get()};
    // If the old order is group, check, push, label, the two loops give popup, push, label, group,
    // check.
    for (HWND h : before)
        if (h != group.get() && h != check.get()) expected.push_back(h);
    for (HWND h : before)
        if (h == group.get() || h == check.get()) expected.push_back(h);
    EXPECT_EQ(children_top_down(parent.get()), expected);
    // This covers the popup as well as the children that were there before. With the style,
    // overlapping siblings do not paint over each other.
    for (HWND h : children_top_down(parent.get())) EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_CLIPSIBLINGS);
}

TEST(DialogFunctions, SetParentSinksOnlyTheButtonClassItself) {
    // A class whose name sorts like "Button" (a soft hyphen has no weight in
    // linguistic comparisons) but is not the name.
    const char look_alike[] = "Button\xAD";
    WNDCLASSA cls{};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = look_alike;
    ASSERT_TRUE(RegisterClassA(&cls));
    {
        TestWindow parent("STATIC", WS_OVERLAPPEDWINDOW, 50, 50, 400, 300);
        // The style bits are ones that a real button could be sunk for, but on this class they
        // mean something else, so only the class name can keep the window in place.
        TestWindow styled(look_alike, WS_CHILD | WS_VISIBLE | 7, 10, 10, 50, 20, parent.get());
        TestWindow label("STATIC", WS_CHILD | WS_VISIBLE, 10, 40, 50, 20, parent.get());
        TestWindow popup("STATIC", WS_POPUP, 120, 140, 100, 80);
        std::vector<HWND> before = children_top_down(parent.get());
        ASSERT_NE(before.back(), styled.get());  // else sinking would not show
        EXPECT_EQ(call("dialogs.setParent", {popup.value(), parent.value()}), ok);
        // Nothing sinks here, so the whole old order follows the popup unchanged.
        std::vector<HWND> expected{popup.get()};
        expected.insert(expected.end(), before.begin(), before.end());
        EXPECT_EQ(children_top_down(parent.get()), expected);
    }
    // A class cannot be unregistered while a window of it exists, which is why the windows live in
    // the inner block and are destroyed before this.
    UnregisterClassA(look_alike, GetModuleHandleA(nullptr));
}

TEST(DialogFunctions, SetParentWithoutEitherWindowChangesNothing) {
    TestWindow popup("STATIC", WS_POPUP, 0, 0, 10, 10);
    LONG style = GetWindowLongA(popup.get(), GWL_STYLE);
    // SetParent itself takes a null parent to mean the desktop, so a missing parent has to be
    // noticed before that call.
    EXPECT_EQ(call("dialogs.setParent", {popup.value(), undefined}), undefined);
    EXPECT_EQ(call("dialogs.setParent", {undefined, popup.value()}), undefined);
    // Reparenting changes both the style and the parent, so both are checked: a call that is
    // refused must not leave the popup half changed.
    EXPECT_EQ(GetWindowLongA(popup.get(), GWL_STYLE), style);
    EXPECT_EQ(GetParent(popup.get()), nullptr);
}

}  // namespace

namespace {

TEST(DialogRollouts, SetBackgroundColorInstallsABrushOfTheColourOnTheControlsClass) {
    // A control that has no window gives undefined.
    EXPECT_EQ(call("controls.setBackgroundColor", {loose_control(), colour(1, 2, 3)}), undefined);
    Rollout* ro = make_rollout("coloured_rollout", {{"label", "l", "Text"}});
    RolloutControl* label = item_of(ro, "l");
    open_rollout_dialog(ro, 200, 100, 10, 10);
    HWND w = label->control_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(call("controls.setBackgroundColor", {label, colour(10, 20, 30)}), ok);
    // The background brush belongs to the window class, not to the single window, so it is read
    // from the class through the label's handle.
    auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrA(w, GCLP_HBRBACKGROUND));
    LOGBRUSH described{};
    // A class may also hold a system colour number in place of a brush. GetObjectA fails for that,
    // so the full size shows that a real brush is installed.
    ASSERT_EQ(GetObjectA(brush, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.lbColor, RGB(10, 20, 30));
    close_rollout(ro);
}

// The class's earlier brush is deleted when the module made it, never when
// it did not: 70,000 recolourings leave room for other GDI objects.
TEST(DialogRollouts, SetBackgroundColorDeletesOnlyTheBrushesItMade) {
    Rollout* ro = make_rollout("recoloured_rollout", {{"label", "l", "Text"}});
    open_rollout_dialog(ro, 200, 100, 10, 10);
    HWND w = item_of(ro, "l")->control_window();
    ASSERT_NE(w, nullptr);
    // Stands for a brush that someone else put on the class and still owns.
    HBRUSH own = CreateSolidBrush(RGB(7, 8, 9));
    // Returns the value that was there before, which is put back at the end.
    LONG_PTR before = SetClassLongPtrA(w, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(own));
    Value* red = colour(255, 0, 0);
    EXPECT_EQ(call("controls.setBackgroundColor", {item_of(ro, "l"), red}), ok);
    LOGBRUSH described{};
    // GetObjectA returns 0 for a deleted object, so the full size means that the brush outlived
    // its replacement.
    EXPECT_EQ(GetObjectA(own, sizeof described, &described), static_cast<int>(sizeof described));  // not deleted
    // Each pass replaces a brush the module made. 70,000 is more than the 65,536 GDI handles a
    // Windows session can have, so leaving one behind per call would use them up.
    for (int i = 0; i < 70000; i++) call("controls.setBackgroundColor", {item_of(ro, "l"), red});
    auto last = reinterpret_cast<HBRUSH>(GetClassLongPtrA(w, GCLP_HBRBACKGROUND));
    ASSERT_EQ(GetObjectA(last, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.lbColor, RGB(255, 0, 0));
    std::vector<Value*> text_args = {text("after"), text("Tahoma"), integer(10), red, colour(0, 0, 0),
                                     real(0), real(0), integer(64), integer(32), name("left"), name("top"),
                                     integer(0), integer(0)};
    // Drawing text needs new GDI objects, so a bitmap as the result shows that there is still room
    // for them.
    EXPECT_EQ(call("generateTextBitmap", text_args)->tag, &MAXBitMap_class);
    // The class as it was (the module's last brush stays alive: it is its own).
    SetClassLongPtrA(w, GCLP_HBRBACKGROUND, before);
    close_rollout(ro);
    // The module left this brush alone, so deleting it is up to the test. The class no longer
    // refers to it by now.
    DeleteObject(own);
}

}  // namespace
