// The core interface, the colour manager and the fixed font (custom
// toolbars are in custtoolbar.cpp).

#include "max/maxapi.h"

#include "gdi_handles.h"

// Provides the host's single interface and colour manager, its hidden main window, its message
// pump and a shared font. The objects are statics, and callers get plain pointers to them that
// they must not delete. The window and the font are made on first request. CheckMAXMessages is
// what moves window messages along while a script runs, handing those for dialogs to the dialog
// keyboard handling first.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

const char main_window_class[] = "MxsHostMainWindow";

// The linker places __ImageBase at the module's load address, which is also its instance handle.
HINSTANCE core_instance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// The main window does nothing of its own; it exists to own dialogs and
// the clipboard. Closing it is refused: the host ends with its script.
LRESULT CALLBACK main_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND create_main_window() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = main_window_proc;
        wc.hInstance = core_instance();
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
        wc.lpszClassName = main_window_class;
        // A failed registration leaves the flag false, so the next call tries again.
        registered = RegisterClassA(&wc) != 0;
    }
    // Never shown: it must not cover the dialogs that tests look at.
    return CreateWindowExA(0, main_window_class, "3ds Max (stand-in host)", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600,
                           nullptr, nullptr, core_instance(), nullptr);
}

bool is_dialog(HWND hwnd) {
    // A longer class name is cut to 15 characters and still cannot equal "#32770", the system's
    // dialog class.
    char name[16] = "";
    return hwnd && GetClassNameA(hwnd, name, sizeof name) && lstrcmpA(name, "#32770") == 0;
}

Interface core_interface;
IColorManager color_manager;

}  // namespace

Interface* MAXScript_interface = &core_interface;

Interface::~Interface() = default;

HWND Interface::GetMAXHWnd() {
    static HWND main_window = nullptr;
    // IsWindow fails for null as well, so this covers both the first call and a window destroyed
    // since.
    if (!IsWindow(main_window)) main_window = create_main_window();
    return main_window;
}

TimeValue Interface::GetTime() { return time_; }
void Interface::SetTime(TimeValue t, BOOL) { time_ = t; }

BOOL Interface::CheckMAXMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Taking WM_QUIT off the queue would hide it from outer loops, so it is posted again
            // with its exit code.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        // A message the dialog handled must not be dispatched a second time.
        if (is_dialog(root) && IsDialogMessageA(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return TRUE;
}

Interface* GetCOREInterface() { return &core_interface; }

IColorManager::~IColorManager() = default;

COLORREF IColorManager::GetColor(int id) {
    switch (id) {
        case COLOR_ID_TEXT: return RGB(0, 0, 0);
        case COLOR_ID_LIGHT_EDGE: return RGB(255, 255, 255);
        case COLOR_ID_DARK_EDGE: return RGB(100, 100, 100);
        case COLOR_ID_HIGHLIGHT: return RGB(255, 200, 40);
        // COLOR_ID_BACKGROUND, which the toolbar asks for, gets this grey.
        default: return RGB(197, 197, 197);
    }
}

IColorManager* GetColorManager() { return &color_manager; }

HFONT GetFixedFont() {
    // Created once and owned here, so callers must not delete it.
    static GdiObject<HFONT> font(CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_MODERN, "Courier New"));
    return font.get();
}
