// Registering "DragCtrl": once per process, and a failure tried again at
// the next call. The splitter's window code is built into this test, which
// stands in for the module.

#include "controls/splitter/drag_ctrl.h"
#include "frame/module_state.h"

#include <gtest/gtest.h>

ModuleState& module_state() {
    static ModuleState state;
    return state;
}

namespace {

HINSTANCE instance() { return GetModuleHandleA(nullptr); }

bool register_stand_in() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance();
    wc.lpszClassName = drag_ctrl_class_name;
    return RegisterClassA(&wc) != 0;
}

HWND make_window() {
    return CreateWindowExA(0, drag_ctrl_class_name, nullptr, WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, instance(),
                           nullptr);
}

TEST(DragCtrlRegistration, AFailureIsTriedAgainAndASuccessHoldsForTheProcess) {
    // The name is taken: registration fails and leaves the flag clear.
    ASSERT_TRUE(register_stand_in());
    EXPECT_FALSE(RegisterDragCtrlClass(instance()));
    EXPECT_FALSE(module_state().splitter_class_registered);
    HWND plain = make_window();
    EXPECT_EQ(drag_ctrl_of(plain), nullptr);
    DestroyWindow(plain);
    ASSERT_TRUE(UnregisterClassA(drag_ctrl_class_name, instance()));

    // The next call registers the splitter's own class.
    EXPECT_TRUE(RegisterDragCtrlClass(instance()));
    EXPECT_TRUE(module_state().splitter_class_registered);
    HWND splitter = make_window();
    ASSERT_NE(drag_ctrl_of(splitter), nullptr);
    EXPECT_EQ(GetClassLongPtrA(splitter, GCL_STYLE), static_cast<ULONG_PTR>(0xB));
    // Moving over it shows the loaded cursors.
    SendMessageA(splitter, WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_SIZEALL));
    DestroyWindow(splitter);

    // Later calls find it registered and do nothing more.
    ASSERT_TRUE(UnregisterClassA(drag_ctrl_class_name, instance()));
    EXPECT_TRUE(RegisterDragCtrlClass(instance()));
    EXPECT_EQ(make_window(), nullptr);
}

}  // namespace
