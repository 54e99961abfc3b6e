// dialogs.*, windows.*, controls.setBackgroundColor and releaseCapture on
// real windows held in Integer handles.

#include "module_calls.h"
#include "rollout_fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// A window destroyed at the end of the test.
class TestWindow {
public:
    TestWindow(const char* cls, DWORD style, int x, int y, int w, int h, HWND parent = nullptr,
               const char* title = "rivuvovi test")
        : window_(CreateWindowExA(0, cls, title, style, x, y, w, h, parent, nullptr, GetModuleHandleA(nullptr),
                                  nullptr)) {}
    ~TestWindow() {
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND get() const { return window_; }
    Value* value() const { return handle(window_); }

private:
    HWND window_;
};

// Hidden: hiding a shown top-level window makes Wine wait for the display.
TestWindow top_level() { return TestWindow("STATIC", WS_OVERLAPPEDWINDOW, 100, 80, 300, 200); }

// A window handle that no longer names a window.
Value* stale_handle() {
    HWND w = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(w);
    return handle(w);
}

struct Signature {
    const char* function;    // as called
    const char* error_name;  // as the count error names it
    int arguments;
};

// A value that converts for argument index (after the window).
Value* valid_after_window(const std::string& function, int index) {
    if (function == "dialogs.setParent") return integer(0);
    if (function == "dialogs.setColorKey" || function == "controls.setBackgroundColor")
        return colour(255, 0, 255);
    if (function == "dialogs.setAlphaAndColorKey") return index == 1 ? integer(128) : colour(255, 0, 255);
    if (function == "dialogs.setClipChildren") return true_value;
    if (function == "dialogs.setSize" || function == "windows.mapWindowPoint") return point(10, 10);
    if (function == "dialogs.setTitle") return text("title");
    return integer(128);
}

const Signature signatures[] = {
    {"dialogs.setAlpha", "dialogs.setAlpha", 2},
    {"dialogs.setColorKey", "dialogs.setColorKey", 2},
    {"dialogs.setAlphaAndColorKey", "dialogs.setAlphaAndColorKey", 3},
    {"dialogs.setParent", "dialogs.setParent", 2},
    {"dialogs.setClipChildren", "dialogs.setClipChildren", 2},
    {"dialogs.getState", "dialogs.getState", 1},
    {"dialogs.getPos", "dialogs.GetPos", 1},
    {"dialogs.getSize", "dialogs.getSize", 1},
    {"dialogs.setSize", "dialogs.setSize", 2},
    {"dialogs.getTitle", "dialogs.getTitle", 1},
    {"dialogs.setTitle", "dialogs.setTitle", 2},
    {"windows.getHWnd", "windows.getHWnd", 1},
    {"windows.getWindowRect", "windows.getWindowRect", 1},
    {"windows.mapWindowPoint", "windows.mapWindowPoint", 3},
    {"controls.setBackgroundColor", "controls.setBackgroundColor", 2},
    {"releaseCapture", "releaseCapture", 0},
};

std::vector<Value*> arguments_with_window(const Signature& s, Value* window) {
    std::vector<Value*> args;
    for (int i = 0; i < s.arguments; i++) args.push_back(i == 0 ? window : valid_after_window(s.function, i));
    return args;
}

TEST(DialogFunctions, WrongCountsRaiseTheCountErrorWithItsOwnName) {
    for (const Signature& s : signatures) {
        for (int given : {s.arguments - 1, s.arguments + 1}) {
            if (given < 0) continue;
            std::vector<Value*> args(given, undefined);
            std::string expected = "-- Argument count error: " + std::string(s.error_name) + " wanted " +
                                   std::to_string(s.arguments) + ", got " + std::to_string(given);
            EXPECT_EQ(error_of([&] { call(s.function, args); }), expected);
        }
    }
}

// What each function answers when its window is none.
std::string no_window_result(const std::string& function) {
    if (function == "dialogs.setTitle" || function == "controls.setBackgroundColor") return printed_form(ok);
    if (function == "windows.getHWnd") return "0";
    if (function == "windows.getWindowRect") return "#(0, 0, 0, 0)";
    if (function == "windows.mapWindowPoint") return "[10,10]";
    if (function == "releaseCapture") return printed_form(ok);
    return "undefined";
}

TEST(DialogFunctions, ValuesThatGiveNoWindowGetTheNoWindowResult) {
    auto* array = new (GC_IN_HEAP) Array;
    array->append(integer(5));
    Value* no_window[] = {undefined, text("window"), real(500.0f), name("window"), array, integer(0)};
    for (const Signature& s : signatures) {
        if (s.arguments == 0) continue;
        std::string expected = no_window_result(s.function);
        // setBackgroundColor takes only rollout controls: anything else is undefined.
        if (std::string(s.function) == "controls.setBackgroundColor") expected = "undefined";
        for (Value* v : no_window) {
            std::vector<Value*> args = arguments_with_window(s, v);
            EXPECT_EQ(printed_form(call(s.function, args)), expected) << s.function << " " << printed_form(v);
        }
    }
}

TEST(DialogFunctions, NoWindowStopsBeforeTheOtherArgumentsAreConverted) {
    for (const Signature& s : signatures) {
        if (s.arguments < 2 || std::string(s.function) == "windows.mapWindowPoint") continue;
        std::vector<Value*> args(s.arguments, name("unconvertible"));
        args[0] = undefined;
        if (std::string(s.function) == "dialogs.setParent") continue;  // its second argument is a window too
        EXPECT_EQ(error_of([&] { call(s.function, args); }), "") << s.function;
    }
}

TEST(DialogFunctions, StaleAndHugeHandlesAnswerWithoutCrashing) {
    for (Value* bad : {stale_handle(), integer(0x7FFFFFFF), integer(-5)}) {
        for (const Signature& s : signatures) {
            if (s.arguments == 0) continue;
            std::vector<Value*> args = arguments_with_window(s, bad);
            Value* result = call(s.function, args);
            EXPECT_NE(result, nullptr) << s.function;
        }
    }
}

TEST(DialogFunctions, ConversionErrorsComeOnlyWithARealWindow) {
    TestWindow w = top_level();
    EXPECT_EQ(call("dialogs.setAlpha", {undefined, text("half")}), undefined);
    EXPECT_EQ(error_of([&] { call("dialogs.setAlpha", {w.value(), text("half")}); }),
              "-- Unable to convert: \"half\" to type: Integer");
    EXPECT_NE(error_of([&] { call("dialogs.setSize", {w.value(), integer(3)}); }), "");
    EXPECT_NE(error_of([&] { call("dialogs.setColorKey", {w.value(), integer(3)}); }), "");
    // mapWindowPoint always converts its point.
    EXPECT_NE(error_of([&] { call("windows.mapWindowPoint", {undefined, undefined, text("x")}); }), "");
}

TEST(DialogFunctions, SetAlphaKeepsTheLowEightBits) {
    TestWindow w = top_level();
    struct Case {
        int given;
        BYTE alpha;
    };
    for (Case c : {Case{256, 0}, Case{128, 128}, Case{-1, 255}, Case{255, 255}}) {
        EXPECT_EQ(call("dialogs.setAlpha", {w.value(), integer(c.given)}), ok);
        EXPECT_TRUE(GetWindowLongA(w.get(), GWL_EXSTYLE) & WS_EX_LAYERED);
        COLORREF key = 1;
        BYTE alpha = 1;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(w.get(), &key, &alpha, &flags));
        EXPECT_EQ(alpha, c.alpha) << c.given;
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
        TestWindow w = top_level();
        std::vector<Value*> args{w.value()};
        args.insert(args.end(), c.values.begin(), c.values.end());
        EXPECT_EQ(call(c.function, args), ok);
        COLORREF key = 0;
        BYTE alpha = 0;
        DWORD flags = 0;
        ASSERT_TRUE(GetLayeredWindowAttributes(w.get(), &key, &alpha, &flags));
        EXPECT_EQ(key, c.key) << c.function;
        EXPECT_EQ(flags, c.flags) << c.function;
        if (c.flags & LWA_ALPHA) {
            EXPECT_EQ(alpha, c.alpha);
        }
    }
}

TEST(DialogFunctions, SetClipChildrenSwitchesTheStyle) {
    TestWindow w = top_level();
    EXPECT_EQ(call("dialogs.setClipChildren", {w.value(), true_value}), ok);
    EXPECT_TRUE(GetWindowLongA(w.get(), GWL_STYLE) & WS_CLIPCHILDREN);
    EXPECT_EQ(call("dialogs.setClipChildren", {w.value(), false_value}), ok);
    EXPECT_FALSE(GetWindowLongA(w.get(), GWL_STYLE) & WS_CLIPCHILDREN);
}

TEST(DialogFunctions, GetStateTellsMinimizedFirst) {
    TestWindow w = top_level();
    EXPECT_EQ(call("dialogs.getState", {w.value()}), name("restored"));
    ShowWindow(w.get(), SW_MAXIMIZE);
    EXPECT_EQ(call("dialogs.getState", {w.value()}), name("maximized"));
    ShowWindow(w.get(), SW_MINIMIZE);
    EXPECT_EQ(call("dialogs.getState", {w.value()}), name("minimized"));
}

TEST(DialogFunctions, PositionAndSizeReadTheWindowAndClientRectangles) {
    TestWindow w = top_level();
    RECT frame, client;
    GetWindowRect(w.get(), &frame);
    GetClientRect(w.get(), &client);
    Point2 pos = point_of(call("dialogs.getPos", {w.value()}));
    EXPECT_EQ(pos.x, frame.left);
    EXPECT_EQ(pos.y, frame.top);
    Point2 size = point_of(call("dialogs.getSize", {w.value()}));
    EXPECT_EQ(size.x, client.right);
    EXPECT_EQ(size.y, client.bottom);
    Value* rect = call("windows.getWindowRect", {w.value()});
    EXPECT_EQ(printed_form(rect), "#(" + std::to_string(frame.left) + ", " + std::to_string(frame.top) + ", " +
                                      std::to_string(frame.right) + ", " + std::to_string(frame.bottom) + ")");
    EXPECT_EQ(call("windows.getHWnd", {w.value()})->to_int(), static_cast<int>(reinterpret_cast<INT_PTR>(w.get())));
}

TEST(DialogFunctions, SetSizeGivesTheClientAreaThatSizeAndKeepsThePlace) {
    TestWindow w = top_level();
    RECT frame, client;
    GetWindowRect(w.get(), &frame);
    GetClientRect(w.get(), &client);
    int extra_x = (frame.right - frame.left) - client.right;
    int extra_y = (frame.bottom - frame.top) - client.bottom;
    for (Value* size : {point(200, 100), point(200.9f, 100.9f)}) {
        EXPECT_EQ(call("dialogs.setSize", {w.value(), size}), ok);
        RECT now, now_client;
        GetWindowRect(w.get(), &now);
        GetClientRect(w.get(), &now_client);
        EXPECT_EQ(now.right - now.left, 200 + extra_x);
        EXPECT_EQ(now.bottom - now.top, 100 + extra_y);
        EXPECT_EQ(now_client.right, 200);
        EXPECT_EQ(now_client.bottom, 100);
        EXPECT_EQ(now.left, frame.left);
        EXPECT_EQ(now.top, frame.top);
    }
}

TEST(DialogFunctions, SetSizeOfAChildKeepsItWhereItIsInItsParent) {
    TestWindow parent = top_level();
    TestWindow child("STATIC", WS_CHILD | WS_VISIBLE | WS_BORDER, 30, 40, 50, 20, parent.get());
    RECT before;
    GetWindowRect(child.get(), &before);
    EXPECT_EQ(call("dialogs.setSize", {child.value(), point(80, 30)}), ok);
    RECT after, client;
    GetWindowRect(child.get(), &after);
    GetClientRect(child.get(), &client);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(client.right, 80);
    EXPECT_EQ(client.bottom, 30);
}

TEST(DialogFunctions, TitlesAreReadUpTo255CharactersAndSet) {
    TestWindow w = top_level();
    std::string long_title(300, 'x');
    for (int i = 0; i < 300; i++) long_title[i] = static_cast<char>('a' + i % 26);
    SetWindowTextA(w.get(), long_title.c_str());
    EXPECT_EQ(call("dialogs.getTitle", {w.value()})->to_string(), long_title.substr(0, 255));
    EXPECT_EQ(call("dialogs.setTitle", {w.value(), text("new title")}), ok);
    char now[64];
    GetWindowTextA(w.get(), now, sizeof now);
    EXPECT_STREQ(now, "new title");
}

TEST(DialogFunctions, MapWindowPointCutsTowardZeroAndMapsFromTheScreen) {
    Point2 same = point_of(call("windows.mapWindowPoint", {undefined, undefined, point(10.7f, -3.7f)}));
    EXPECT_EQ(same.x, 10);
    EXPECT_EQ(same.y, -3);
    TestWindow w = top_level();
    POINT origin{0, 0};
    ClientToScreen(w.get(), &origin);
    Point2 in_client = point_of(call("windows.mapWindowPoint", {w.value(), undefined, point(origin.x + 5, origin.y + 7)}));
    EXPECT_EQ(in_client.x, 5);
    EXPECT_EQ(in_client.y, 7);
    Point2 on_screen = point_of(call("windows.mapWindowPoint", {undefined, w.value(), point(5, 7)}));
    EXPECT_EQ(on_screen.x, origin.x + 5);
    EXPECT_EQ(on_screen.y, origin.y + 7);
}

TEST(DialogFunctions, ReleaseCaptureReleasesTheMouse) {
    TestWindow w = top_level();
    SetCapture(w.get());
    ASSERT_EQ(GetCapture(), w.get());
    EXPECT_EQ(call("releaseCapture", {}), ok);
    EXPECT_EQ(GetCapture(), nullptr);
}

std::vector<HWND> children_top_down(HWND parent) {
    std::vector<HWND> order;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) order.push_back(c);
    return order;
}

TEST(DialogFunctions, SetParentMakesAPopupAChildAboveAndSinksStyledButtons) {
    TestWindow parent("STATIC", WS_OVERLAPPEDWINDOW, 50, 50, 400, 300);
    TestWindow group("BUTTON", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 10, 150, 100, parent.get());
    TestWindow check("BUTTON", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20, 30, 100, 20, parent.get());
    TestWindow push("BUTTON", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 60, 100, 20, parent.get());
    TestWindow label("STATIC", WS_CHILD | WS_VISIBLE, 200, 10, 100, 20, parent.get());
    TestWindow popup("STATIC", WS_POPUP | WS_CAPTION, 120, 140, 100, 80);
    std::vector<HWND> before = children_top_down(parent.get());
    RECT popup_before;
    GetWindowRect(popup.get(), &popup_before);

    EXPECT_EQ(call("dialogs.setParent", {popup.value(), parent.value()}), ok);

    LONG style = GetWindowLongA(popup.get(), GWL_STYLE);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_EQ(GetParent(popup.get()), parent.get());
    RECT popup_after;
    GetWindowRect(popup.get(), &popup_after);
    EXPECT_EQ(popup_after.left, popup_before.left);
    EXPECT_EQ(popup_after.top, popup_before.top);
    EXPECT_EQ(popup_after.right - popup_after.left, popup_before.right - popup_before.left);

    // The popup on top, then the others in their old order, with the group
    // box and the check box (in theirs) at the bottom.
    std::vector<HWND> expected{popup.get()};
    for (HWND h : before)
        if (h != group.get() && h != check.get()) expected.push_back(h);
    for (HWND h : before)
        if (h == group.get() || h == check.get()) expected.push_back(h);
    EXPECT_EQ(children_top_down(parent.get()), expected);
    for (HWND h : children_top_down(parent.get())) EXPECT_TRUE(GetWindowLongA(h, GWL_STYLE) & WS_CLIPSIBLINGS);
}

TEST(DialogFunctions, SetParentWithoutEitherWindowChangesNothing) {
    TestWindow popup("STATIC", WS_POPUP, 0, 0, 10, 10);
    LONG style = GetWindowLongA(popup.get(), GWL_STYLE);
    EXPECT_EQ(call("dialogs.setParent", {popup.value(), undefined}), undefined);
    EXPECT_EQ(call("dialogs.setParent", {undefined, popup.value()}), undefined);
    EXPECT_EQ(GetWindowLongA(popup.get(), GWL_STYLE), style);
    EXPECT_EQ(GetParent(popup.get()), nullptr);
}

}  // namespace

namespace {

std::string class_name_of(HWND w) {
    char buf[64] = "";
    GetClassNameA(w, buf, sizeof buf);
    return buf;
}

TEST(DialogRollouts, ClosedRolloutsGiveNoWindow) {
    Rollout* ro = make_rollout("closed_rollout", {{"button", "b", "Press"}});
    EXPECT_EQ(call("dialogs.getPos", {ro}), undefined);
    EXPECT_EQ(printed_form(call("windows.getWindowRect", {ro})), "#(0, 0, 0, 0)");
    EXPECT_EQ(call("windows.getHWnd", {ro})->to_int(), 0);
    EXPECT_EQ(call("dialogs.getTitle", {item_of(ro, "b")}), undefined);
    EXPECT_EQ(call("dialogs.getTitle", {loose_control()}), undefined);
}

TEST(DialogRollouts, MapWindowPointTurnsScreenPointsIntoTheRolloutsClientArea) {
    Rollout* ro = make_rollout("mapped_rollout", {});
    open_rollout_dialog(ro, 200, 100, 40, 60);
    POINT origin{0, 0};
    ClientToScreen(ro->page, &origin);
    Point2 p = point_of(call("windows.mapWindowPoint", {ro, undefined, point(origin.x + 3, origin.y + 4)}));
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 4);
    EXPECT_EQ(call("windows.getHWnd", {ro})->to_int(), static_cast<int>(reinterpret_cast<INT_PTR>(ro->page)));
    close_rollout(ro);
}

TEST(DialogRollouts, SetBackgroundColorInstallsABrushOfTheColourOnTheControlsClass) {
    Rollout* ro = make_rollout("coloured_rollout", {{"label", "l", "Text"}});
    RolloutControl* label = item_of(ro, "l");
    EXPECT_EQ(call("controls.setBackgroundColor", {loose_control(), colour(1, 2, 3)}), undefined);
    // Defined but never opened: no window yet, nothing converted.
    EXPECT_EQ(call("controls.setBackgroundColor", {label, text("red")}), ok);
    EXPECT_EQ(call("controls.setBackgroundColor", {ro, colour(1, 2, 3)}), undefined);
    open_rollout_dialog(ro, 200, 100, 10, 10);
    HWND w = label->control_window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(call("controls.setBackgroundColor", {label, colour(10, 20, 30)}), ok);
    auto brush = reinterpret_cast<HBRUSH>(static_cast<LONG_PTR>(GetClassLongA(w, GCL_HBRBACKGROUND)));
    LOGBRUSH described{};
    ASSERT_EQ(GetObjectA(brush, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.lbColor, RGB(10, 20, 30));
    EXPECT_NE(error_of([&] { call("controls.setBackgroundColor", {label, text("red")}); }), "");
    close_rollout(ro);
    // Closed: nothing is converted and nothing changes.
    EXPECT_EQ(call("controls.setBackgroundColor", {label, text("red")}), ok);
}

TEST(DialogRollouts, SetParentOfAFloaterIntoARolloutSinksItsStyledButtons) {
    Rollout* ro = make_rollout("host_rollout", {{"groupBox", "g", "Group"},
                                                {"checkbox", "c", "Tick"},
                                                {"button", "b", "Push"},
                                                {"label", "l", "Label"}});
    open_rollout_dialog(ro, 300, 240, 30, 30);
    RolloutFloater* f = make_floater("moved floater", 120, 90);
    ASSERT_TRUE(f->window && ro->page);
    RECT floater_before;
    GetWindowRect(f->window, &floater_before);
    std::vector<HWND> before = children_top_down(ro->page);
    HWND group = item_of(ro, "g")->control_window(), check = item_of(ro, "c")->control_window();
    HWND push = item_of(ro, "b")->control_window();
    ASSERT_EQ(class_name_of(push), "Button");
    ASSERT_EQ(GetWindowLongA(push, GWL_STYLE) & 7, 0);

    EXPECT_EQ(call("dialogs.setParent", {f, ro}), ok);

    EXPECT_EQ(GetParent(f->window), ro->page);
    LONG style = GetWindowLongA(f->window, GWL_STYLE);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_CHILD);
    RECT floater_after;
    GetWindowRect(f->window, &floater_after);
    EXPECT_EQ(floater_after.left, floater_before.left);
    EXPECT_EQ(floater_after.top, floater_before.top);
    std::vector<HWND> expected{f->window};
    for (HWND h : before)
        if (h != group && h != check) expected.push_back(h);
    for (HWND h : before)
        if (h == group || h == check) expected.push_back(h);
    EXPECT_EQ(children_top_down(ro->page), expected);
    close_rollout(ro);
}

}  // namespace
