// A "DragCtrl" window of the loaded module inside a plain top-level parent
// that records every notification it gets, in order, with what the world
// looked like at that moment.
#pragma once

#include "controls/splitter/drag_ctrl.h"
#include "tests/windows/module_calls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace splitter_test {

constexpr int splitter_id = 1234;

// One notification: from the parent's WM_COMMAND or from the listener.
struct Notification {
    enum Source { parent, listener } source;
    int code;
    int id = 0;              // parent: the low word of wParam; listener: the extra argument
    HWND sender = nullptr;   // parent: lParam
    RECT place{};            // the splitter in the parent's client area, then
    HWND capture = nullptr;  // GetCapture() then
    bool sender_alive = false;
    bool operator==(const Notification& other) const { return source == other.source && code == other.code; }
};

inline std::vector<Notification>& notifications() {
    static std::vector<Notification> log;
    return log;
}

// Runs on every notification the parent gets, after it is recorded.
inline std::function<void(HWND splitter, int code)>& on_notification() {
    static std::function<void(HWND, int)> action;
    return action;
}

inline RECT place_of(HWND child) {
    RECT r{};
    if (!IsWindow(child)) return r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        auto sender = reinterpret_cast<HWND>(lParam);
        notifications().push_back({Notification::parent, HIWORD(wParam), LOWORD(wParam), sender, place_of(sender),
                                   GetCapture(), IsWindow(sender) != FALSE});
        if (on_notification()) on_notification()(sender, HIWORD(wParam));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

inline const char* parent_class() {
    static const char* name = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = parent_procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "SplitterTestParent";
        RegisterClassA(&wc);
        return wc.lpszClassName;
    }();
    return name;
}

class RecordingListener : public IDragCtrlListener {
public:
    void OnDragNotify(int code, int extra) override {
        HWND splitter = notifications().empty() ? nullptr : notifications().back().sender;
        notifications().push_back({Notification::listener, code, extra, splitter, place_of(splitter), GetCapture(),
                                   IsWindow(splitter) != FALSE});
    }
};

inline LPARAM at(int x, int y) { return MAKELPARAM(x, y); }

// A white 300 x 200 parent at (100, 100) of the screen with a 60 x 20
// splitter at (50, 40) of its client area; both go at the end of the test.
class SplitterTest : public testing::Test {
protected:
    void SetUp() override {
        rivuvovi_module();
        notifications().clear();
        on_notification() = nullptr;
        parent = CreateWindowExA(WS_EX_TOPMOST, parent_class(), "splitter test", WS_POPUP | WS_VISIBLE, 100, 100, 300,
                                 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_TRUE(parent);
        splitter = make_splitter(50, 40, 60, 20);
        ASSERT_TRUE(splitter);
        drag = drag_ctrl_of(splitter);
        ASSERT_TRUE(drag);
        UpdateWindow(parent);
    }
    void TearDown() override {
        on_notification() = nullptr;
        ClipCursor(nullptr);
        DestroyWindow(parent);
    }

    HWND make_splitter(int x, int y, int w, int h) {
        return CreateWindowExA(0, drag_ctrl_class_name, nullptr, WS_CHILD | WS_VISIBLE, x, y, w, h, parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(splitter_id)),
                               GetModuleHandleA("rivuvovi.dlx"), nullptr);
    }

    void press(int x, int y) { SendMessageA(splitter, WM_LBUTTONDOWN, MK_LBUTTON, at(x, y)); }
    void move(int x, int y) { SendMessageA(splitter, WM_MOUSEMOVE, MK_LBUTTON, at(x, y)); }
    void release(int x, int y) { SendMessageA(splitter, WM_LBUTTONUP, 0, at(x, y)); }

    std::vector<int> codes(Notification::Source source = Notification::parent) const {
        std::vector<int> result;
        for (const Notification& n : notifications())
            if (n.source == source) result.push_back(n.code);
        return result;
    }

    HWND parent = nullptr;
    HWND splitter = nullptr;
    IDragCtrl* drag = nullptr;
};

// The client pixels of a window as they are on the screen now, row by row,
// as 0x00RRGGBB.
inline std::vector<DWORD> client_pixels(HWND window) {
    RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetClientRect(window, &r);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), r.right, -r.bottom, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, r.right, r.bottom, screen, 0, 0, SRCCOPY);
    GdiFlush();
    auto* first = static_cast<DWORD*>(bits);
    std::vector<DWORD> pixels(first, first + r.right * r.bottom);
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

inline COLORREF pixel(HWND window, int x, int y) {
    HDC dc = GetDC(window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return c;
}

inline bool same_rect(RECT a, RECT b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline RECT shifted(RECT r, int dx, int dy) {
    OffsetRect(&r, dx, dy);
    return r;
}

}  // namespace splitter_test
