// The cost of painting a CoolButton against the bare GDI sequence its
// colour path is made of, measured in the same process and reported as a
// ratio:
//   a 100 x 24 CoolButton paint (fill, raised border, fixed-font text)
//   vs  a plain sibling window of the same size whose WM_PAINT makes the
//       same calls: brush and fill, two pens and the border lines, the
//       font, the text measured and drawn                      (goal <= 1.2)
//
//   tools/bench coolbutton_bench
//
// Both windows are children of the same open rollout, both go through the
// host's subclass of the rollout's children, and both are repainted the
// same way (invalidate, update), so dispatch and flushing fall on both.
// Each side runs in alternation and the medians are compared. Exits 1 when
// the goal is missed.

#include "plugins.h"

#include "max/maxapi.h"
#include "maxscript/interpreter.h"
#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

#include "timing.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int width = 100, height = 24;
constexpr int paints_per_sample = 2000;
constexpr int rounds = 15;
const char caption[] = "Button";

Value* run(const char* text) {
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream(text)));
    Value* result = parser->compile(source)->eval();
    protect_value(result);
    return result;
}

// What the colour path of a raised button in its normal state does.
void bare_paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(RGB(197, 197, 197));
    FillRect(dc, &r, brush);
    HPEN light = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(100, 100, 100));
    HGDIOBJ old_pen = SelectObject(dc, light);
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    SelectObject(dc, old_pen);
    DeleteObject(light);
    DeleteObject(dark);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ old_font = SelectObject(dc, GetFixedFont());
    SIZE extent{};
    GetTextExtentPoint32A(dc, caption, sizeof caption - 1, &extent);
    TextOutA(dc, (r.right - extent.cx) / 2, (r.bottom - extent.cy) / 2, caption, sizeof caption - 1);
    SelectObject(dc, old_font);
    DeleteObject(brush);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK bare_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: bare_paint(hwnd); return 0;
        case WM_ERASEBKGND: return 1;
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

HWND make_bare_window(HWND parent, int top) {
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = bare_window_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "BarePaintWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, "BarePaintWindow", caption, WS_CHILD | WS_VISIBLE, 8, top, width, height, parent, nullptr,
                           wc.hInstance, nullptr);
}

void repaint(HWND hwnd) {
    for (int i = 0; i < paints_per_sample; i++) {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
}

}  // namespace

int main() {
    init_thread_locals();
    char path[MAX_PATH];
    std::string exe(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    std::vector<LoadedPlugin> loaded;
    if (!load_plugin(exe.substr(0, exe.find_last_of("\\/")) + "\\plugins\\rivuvovi.dlx", loaded)) return 2;

    run("rollout bench \"Bench\" width:200 height:80 (CoolButton b \"Button\" width:100 height:24 "
        "alwaysDrawBorder:true)");
    run("createDialog bench");
    HWND button = reinterpret_cast<HWND>(static_cast<INT_PTR>(run("windows.getHWnd bench.b")->to_int()));
    HWND bare = make_bare_window(GetParent(button), 40);
    // The rollout forwards every message of its children through a
    // subclass of its own, which keeps the window's own procedure in a
    // property; the plain window made after the opening gets it too.
    SetPropA(bare, old_proc_property, reinterpret_cast<HANDLE>(GetWindowLongPtrA(bare, GWLP_WNDPROC)));
    SetWindowLongPtrA(bare, GWLP_WNDPROC, GetWindowLongPtrA(button, GWLP_WNDPROC));

    repaint(button);  // warm both paths up
    repaint(bare);
    std::vector<double> ours, plain;
    for (int i = 0; i < rounds; i++) {
        ours.push_back(milliseconds([&] { repaint(button); }));
        plain.push_back(milliseconds([&] { repaint(bare); }));
    }
    double a = median(ours) / paints_per_sample * 1000, b = median(plain) / paints_per_sample * 1000;
    bool met = figure("CoolButton paint 100x24", a / b, "x", 1.2, format("ours %.2f us, bare %.2f us a paint", a, b));
    run("destroyDialog bench");
    return met ? 0 : 1;
}
