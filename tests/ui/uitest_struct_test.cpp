// The uitest functions: driving real windows with messages and real input,
// and observing them.

#include "ui_fixture.h"
#include "tests/window_handles.h"

#include <cstdio>
#include <fstream>

using namespace uitest;

namespace {

Value* handle(HWND hwnd) { return integer(handle_integer(hwnd)); }

// Returns the array's own storage, not a copy. The cast is unchecked, so the value passed in must
// really be an Array.
std::vector<Value*>& elements(Value* array) { return static_cast<Array*>(array)->data; }

// Each test gets a fresh dialog of 200 by 80 at 100, 100 and a fresh Recorder, so counts start at
// 0. The button's handle is read after createDialog, as it is null before, and is good only until
// TearDown closes the dialog.
class UiTest : public testing::Test {
protected:
    void SetUp() override {
        ro = rollout("driven", "Driven", {item("button", "b", "Push"), item("checkbox", "c", "Tick")},
                     {n_width, integer(200), n_height, integer(80)});
        pressed = recorder();
        ro->add_handler(name("b"), n_pressed, pressed);
        call("createDialog", {ro, integer(200), integer(80), integer(100), integer(100)});
        button = control_window(ro, "b");
    }
    void TearDown() override { call("destroyDialog", {ro}); }

    Rollout* ro;
    Recorder* pressed;
    HWND button;
};

TEST_F(UiTest, MouseMessagesDriveAControl) {
    // The target is given here as a control and below as an integer handle; the functions accept
    // both.
    call("uitest.mouse", {ro->find_control(name("b")), name("leftDown")});
    EXPECT_EQ(call("uitest.captureWindow", {})->to_int(), handle(button)->to_int());
    EXPECT_EQ(call("uitest.focusWindow", {})->to_int(), handle(button)->to_int());
    // A button takes the capture and the focus on the press but reports a click only on the
    // release.
    EXPECT_EQ(pressed->calls, 0);
    // The release has to fall inside the button to count as a click; 2, 2 is in its own client
    // coordinates.
    call("uitest.mouse", {handle(button), name("leftUp"), point(2, 2)});
    EXPECT_EQ(pressed->calls, 1);
    EXPECT_EQ(call("uitest.captureWindow", {})->to_int(), 0);
    call("uitest.click", {handle(button)});
    EXPECT_EQ(pressed->calls, 2);
    call("uitest.mouse", {handle(button), name("leave")});
    call("uitest.killFocus", {handle(button)});
    EXPECT_EQ(pressed->calls, 2);
}

TEST_F(UiTest, PostedMessagesWaitForThePump) {
    // Builds the wParam a button sends for a click: its ID in the low word and BN_CLICKED in the
    // high word.
    WPARAM command = MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED);
    // Arguments after keyarg_marker are pairs of name and value, so this is the script's
    // post:true. A posted message waits in the queue, which is why the count is still 0 until the
    // pump runs.
    call("uitest.send", {ro, integer(WM_COMMAND), integer(static_cast<int>(command)), handle(button), keyarg_marker,
                         name("post"), true_value});
    EXPECT_EQ(pressed->calls, 0);
    call("uitest.pump", {integer(20)});
    EXPECT_EQ(pressed->calls, 1);
}

TEST_F(UiTest, RealPointerInputReachesTheWindowUnderThePointer) {
    RECT r{};
    GetWindowRect(button, &r);
    // The division is done on integers before the cast, exactly as in the checks of the cursor
    // position below, so an odd sum is rounded alike in both.
    Value* centre = point(static_cast<float>((r.left + r.right) / 2), static_cast<float>((r.top + r.bottom) / 2));
    SetForegroundWindow(ro->page);
    EXPECT_EQ(call("uitest.input", {name("move"), centre})->to_int(), 1);
    call("uitest.pump", {integer(30)});
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, (r.left + r.right) / 2);
    EXPECT_EQ(at.y, (r.top + r.bottom) / 2);
    call("uitest.input", {name("leftDown"), centre});
    call("uitest.input", {name("leftUp"), centre});
    // Real input arrives through the message queue, unlike the sent messages of click(), so the
    // press is not seen before the pump has run.
    call("uitest.pump", {integer(50)});
    EXPECT_EQ(pressed->calls, 1);
}

TEST_F(UiTest, ChildrenComeInZOrderWithClassStyleAndId) {
    Value* children = call("uitest.children", {ro});
    ASSERT_EQ(elements(children).size(), 2u);
    const char* classes[] = {"Button", "Button"};
    for (size_t i = 0; i < 2; i++) {
        // An entry holds four values in this order: handle, class name, style and control ID.
        std::vector<Value*>& entry = elements(elements(children)[i]);
        ASSERT_EQ(entry.size(), 4u);
        HWND w = integer_handle(entry[0]->to_int());
        EXPECT_EQ(w, ro->controls[i]->control_window());  // declaration order is z-order
        EXPECT_STREQ(entry[1]->to_string(), classes[i]);
        EXPECT_EQ(entry[2]->to_int(), GetWindowLongA(w, GWL_STYLE));
        EXPECT_EQ(entry[3]->to_int(), ro->controls[i]->control_ID);
    }
    RolloutControl* c = ro->find_control(name("c"));
    EXPECT_EQ(call("uitest.controlId", {c})->to_int(), c->control_ID);
    EXPECT_EQ(call("uitest.dlgItem", {ro, integer(c->control_ID)})->to_int(), handle(c->control_window())->to_int());
    EXPECT_NE(call("uitest.prop", {c, str(old_proc_property)})->to_int(), 0);
    EXPECT_STREQ(call("uitest.text", {c})->to_string(), "Tick");
    EXPECT_EQ(call("uitest.isWindow", {c}), true_value);
    EXPECT_EQ(call("uitest.isWindow", {integer(0)}), false_value);
    Value* rect = call("uitest.rect", {c});
    RECT wanted = rect_in_parent(c->control_window());
    EXPECT_EQ(elements(rect)[0]->to_int(), wanted.left);
    // The fourth element is the height, not the bottom edge.
    EXPECT_EQ(elements(rect)[3]->to_int(), wanted.bottom - wanted.top);
}

TEST_F(UiTest, CursorAndConfinementAreReported) {
    HCURSOR old = SetCursor(LoadCursorA(nullptr, IDC_SIZEWE));
    EXPECT_EQ(call("uitest.cursor", {}), name("sizewe"));
    SetCursor(old);
    RECT confined{10, 20, 300, 400};
    SetForegroundWindow(ro->page);  // the system confines only for the foreground process
    ASSERT_TRUE(ClipCursor(&confined));
    Value* clip = call("uitest.clipRect", {});
    // The confinement holds for the whole desktop, so it is lifted before the checks, where a
    // failure can no longer leave the pointer shut in.
    ClipCursor(nullptr);
    EXPECT_EQ(elements(clip)[0]->to_int(), 10);
    // Here the fourth element is the bottom edge, 400, and not the height of 380; uitest.rect
    // differs in this.
    EXPECT_EQ(elements(clip)[3]->to_int(), 400);
}

TEST_F(UiTest, TheClientAreaIsSavedAsABitmapFile) {
    char folder[MAX_PATH], path[MAX_PATH];
    GetTempPathA(sizeof folder, folder);
    // With 0 as the number, the system picks an unused name and creates an empty file under it,
    // which saveClient then has to overwrite.
    GetTempFileNameA(folder, "uit", 0, path);
    ASSERT_EQ(call("uitest.saveClient", {ro, str(path)}), true_value);
    std::ifstream in(path, std::ios::binary);
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    in.read(reinterpret_cast<char*>(&file), sizeof file);
    in.read(reinterpret_cast<char*>(&info), sizeof info);
    unsigned char bgr[3] = {};
    in.seekg(file.bfOffBits);  // the bottom row, leftmost pixel: the background
    in.read(reinterpret_cast<char*>(bgr), 3);
    // The stream is closed first, since Windows does not delete a file that is still open this
    // way.
    in.close();
    DeleteFileA(path);
    // The letters "BM" read as a little-endian word.
    EXPECT_EQ(file.bfType, 0x4D42);
    EXPECT_EQ(info.biWidth, 200);
    EXPECT_EQ(info.biHeight, 80);
    EXPECT_EQ(info.biBitCount, 24);
    // Bitmap files store blue first, so the bytes are turned round for RGB.
    EXPECT_EQ(RGB(bgr[2], bgr[1], bgr[0]), RGB(197, 197, 197));
}

TEST_F(UiTest, BadArgumentsAreScriptErrors) {
    EXPECT_EQ(error_of([&] { call("uitest.mouse", {ro, name("wiggle")}); }),
              "-- Runtime error: uitest.mouse: unknown mouse event #wiggle");
    EXPECT_EQ(error_of([&] { call("uitest.click", {undefined}); }), "-- Runtime error: uitest.click: no window for undefined");
    EXPECT_THROW(call("uitest.pixel", {ro}), ArgCountError);
    // leave is a valid event for uitest.mouse, which sends messages, but real input has no such
    // event.
    EXPECT_THROW(call("uitest.input", {name("leave"), point(1, 1)}), RuntimeError);
}

}  // namespace
