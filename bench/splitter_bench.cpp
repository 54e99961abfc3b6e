// The cost of one outline-mode mouse move of a splitter drag (erase the
// outline, draw it at the new offset, notify the parent) against the bare
// calls it is made of (two PatBlt with the same brush on a held DC and one
// SendMessage of the WM_COMMAND), measured in the same process:
//   outline mouse move   vs   2 x PatBlt + SendMessage   (goal <= 1.3)
//
//   tools/bench splitter_bench
//
// The move is handed straight to the splitter's window procedure, as
// DispatchMessage would; the sides run in alternation and their medians
// are compared. Exits 1 when the goal is missed.

#include "plugins.h"

#include "controls/splitter/drag_ctrl.h"
#include "maxscript/maxscript.h"
#include "tests/console/bin_folder.h"

#include "timing.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 15;
constexpr int moves_per_round = 2000;
constexpr int splitter_width = 6, splitter_height = 400;

LRESULT CALLBACK parent_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND make_parent() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = parent_procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "SplitterBenchParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, wc.lpszClassName, "splitter bench", WS_POPUP | WS_VISIBLE, 50, 50, 600, 500,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    UpdateWindow(parent);
    return parent;
}

HBRUSH checkerboard() {
    WORD rows[8];
    for (int i = 0; i < 8; i++) rows[i] = i % 2 ? 0xAAAA : 0x5555;
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return brush;
}

}  // namespace

int main() {
    init_thread_locals();
    std::vector<LoadedPlugin> loaded;
    if (!load_plugin(bin_folder() + "\\plugins\\rivuvovi.dlx", loaded)) return 2;

    HWND parent = make_parent();
    HWND splitter = CreateWindowExA(0, drag_ctrl_class_name, nullptr, WS_CHILD | WS_VISIBLE, 200, 50, splitter_width,
                                    splitter_height, parent, reinterpret_cast<HMENU>(7), loaded.front().module, nullptr);
    if (!drag_ctrl_of(splitter)) return 2;
    auto procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(splitter, GWLP_WNDPROC));
    SendMessageA(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    int step = 0;
    auto ours = [&] {
        for (int i = 0; i < moves_per_round; i++, step++)
            CallWindowProcA(procedure, splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3 + step % 200, 3));
    };

    HBRUSH brush = checkerboard();
    HDC dc = GetDCEx(parent, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    HGDIOBJ old = SelectObject(dc, brush);
    WPARAM command = MAKEWPARAM(7, DCN_DRAGGING);
    auto bare = [&] {
        for (int i = 0; i < moves_per_round; i++, step++) {
            PatBlt(dc, 200 + step % 200, 50, splitter_width, splitter_height, PATINVERT);
            PatBlt(dc, 200 + (step + 1) % 200, 50, splitter_width, splitter_height, PATINVERT);
            SendMessageA(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(splitter));
        }
    };

    ours();
    bare();
    std::vector<double> a, b;
    for (int r = 0; r < rounds; r++) {
        a.push_back(milliseconds(ours));
        b.push_back(milliseconds(bare));
    }
    SelectObject(dc, old);
    ReleaseDC(parent, dc);
    DeleteObject(brush);
    SendMessageA(splitter, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    DestroyWindow(parent);

    bool met = report("outline mouse move x2000", {median(a), median(b)}, 1.3);
    return met ? 0 : 1;
}
