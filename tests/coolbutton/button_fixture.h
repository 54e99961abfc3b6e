// CoolButtons in open rollouts, defined in script text and read back as
// pixels of their windows.
#pragma once

#include "tests/windows/module_calls.h"

#include "maxscript/interpreter.h"
#include "maxscript/rollouts.h"
#include "tests/window_handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Runs script text at file level; its last value, kept from the collector
// for the rest of the process.
inline Value* run(const std::string& text) {
    rivuvovi_module();
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream(text.c_str())));
    try {
        Value* result = parser->compile(source)->eval();
        protect_value(result);
        return result;
    } catch (const MAXScriptException& e) {
        throw std::runtime_error(e.message() + "\n  in: " + text);
    }
}

inline HWND window_of(const std::string& control) {
    return integer_handle(run("windows.getHWnd " + control)->to_int());
}

// The client area of a window as it is painted now.
class Pixels {
public:
    explicit Pixels(HWND hwnd) {
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        RECT r{};
        GetClientRect(hwnd, &r);
        width = r.right;
        height = r.bottom;
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC window_dc = GetDC(hwnd);
        HDC memory = CreateCompatibleDC(window_dc);
        HBITMAP section = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, section);
        BitBlt(memory, 0, 0, width, height, window_dc, 0, 0, SRCCOPY);
        GdiFlush();
        data.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width * height);
        SelectObject(memory, old);
        DeleteObject(section);
        DeleteDC(memory);
        ReleaseDC(hwnd, window_dc);
    }

    COLORREF at(int x, int y) const {
        DWORD bgr = data[y * width + x];
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }

    // The smallest rectangle holding every pixel of colour c; empty when none.
    RECT box_of(COLORREF c) const {
        RECT box{width, height, -1, -1};
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                if (at(x, y) == c) {
                    if (x < box.left) box.left = x;
                    if (y < box.top) box.top = y;
                    if (x + 1 > box.right) box.right = x + 1;
                    if (y + 1 > box.bottom) box.bottom = y + 1;
                }
        return box;
    }

    int width = 0, height = 0;
    std::vector<DWORD> data;
};

inline std::string colour_text(COLORREF c) {
    return "(" + std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c)) +
           ")";
}

// The visual states, reached as the user reaches them.
inline void leave(HWND b) { SendMessageA(b, WM_MOUSEMOVE, 0, MAKELPARAM(-5, -5)); }
inline void hover(HWND b) { SendMessageA(b, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)); }
inline void press(HWND b) {
    hover(b);
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
}
inline void press_and_drag_out(HWND b) {
    press(b);
    SendMessageA(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, -5));
}
inline void release(HWND b) {
    SendMessageA(b, WM_LBUTTONUP, 0, MAKELPARAM(-5, -5));
    leave(b);
}
