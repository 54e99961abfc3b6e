// `uitest`: host-only script functions that drive and observe real windows,
// for tests and examples. Windows are given as rollouts, floaters, controls
// or handles (Integers); points are Point2 values.
//
//   uitest.mouse w #event [pt] post:false held:#left   a mouse message at a client point
//       (#move #leftDown #leftUp #rightDown #rightUp #middleDown #middleUp
//        #leftDoubleClick #leave); default point: the client centre
//   uitest.click w [pt]                                a move there, left down and up, sent
//   uitest.killFocus w                                 sends WM_KILLFOCUS
//   uitest.send w msg wParam lParam post:false         any message
//   uitest.input #event screenPt                       real input via SendInput
//       (#move #leftDown #leftUp #rightDown #rightUp #middleDown #middleUp)
//   uitest.keys "text" | #key                       real key presses for the focus window: the text's
//       characters, or one key (#enter #tab #escape #backspace #delete #space
//       #left #right #up #down #home #end)
//   uitest.pump ms                                     processes messages for ms milliseconds
//   uitest.pixel w pt                                  colour of a client pixel, after painting
//   uitest.saveClient w "file.bmp"                     the client area as a 24-bit BMP file
//   uitest.capture w                                   the client area as a new script bitmap
//   uitest.children w                                  #(#(hwnd, class, style, id), ...) in z-order
//   uitest.rect w                                      #(left, top, width, height) in its parent's client area
//   uitest.text w, uitest.isWindow w, uitest.isEnabled w, uitest.isVisible w,
//   uitest.prop w "name", uitest.dlgItem w id, uitest.controlId c
//   uitest.toolbarTools w                              the tools of a "CustToolbar" window:
//       #(#(kind, width, height, orientation, visible, imageUp, imageDown,
//           imageUpDisabled, imageDownDisabled, checkHighlight, highlightColor,
//           checked), ...); images from 1 (0: none); the last three undefined
//           for separators
//   uitest.toolbarRows w                               its row count
//   uitest.toolbarToolRect w n                         tool n (from 1): #(left, top, width, height) in its client area,
//                                                      undefined when there is no such tool
//   uitest.toolbarViews()                              toolbar and button views not yet given back
//   uitest.toolbarCallsAfterWindow()                   calls made through views whose window was gone
//   uitest.captureWindow(), uitest.focusWindow()       handles, 0 for none
//   uitest.highHandleWindow()                          a new hidden top-level window at (100, 100), 200 x 150,
//                                                      whose handle is 0x80000000 or above (a negative Integer);
//                                                      it goes with uitest.send w 16 0 0 (WM_CLOSE)
//   uitest.clipRect()                                  the cursor confinement #(left, top, right, bottom)
//   uitest.cursor()                                    #arrow #ibeam #wait #cross #uparrow #sizenwse
//                                                      #sizenesw #sizewe #sizens #sizeall #no #hand, or undefined
//   uitest.popups w, uitest.tooltipTools w             owned popups and tooltip tools (uitest_tooltips.cpp)
//   uitest.tabItemRect, uitest.tabItem                 items of a tab control (uitest_tabs.cpp)
//   uitest.objectHeadroom()                            #(gdi, user) objects the process can still make (uitest_resources.cpp)
//   uitest.takeHandlerErrors()                         handler errors reported since the last call; those
//                                                      no longer fail the run
//   uitest.queryAnswer                                 what queryBox answers (true or false; in interp/library_dialogs.cpp)

#include "gdi_handles.h"
#include "uitest_support.h"

#include "max/maxapi.h"
#include "maxscript/bitmaps.h"
#include "maxscript/primitives.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

Value* int_value(INT_PTR v) { return uitest_int(v); }
HWND window_arg(const char* fn, Value* v) { return uitest_window_arg(fn, v); }

POINT point_arg(Value* v) {
    Point2 p = v->to_point2();
    return {static_cast<LONG>(p.x), static_cast<LONG>(p.y)};
}

POINT client_centre(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return {r.right / 2, r.bottom / 2};
}

Value* int_array(std::initializer_list<INT_PTR> values) {
    ScopedAllocFrame frame;  // the array, while its Integers are made
    auto* a = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(static_cast<int>(values.size()))));
    for (INT_PTR v : values) a->append(int_value(v));
    return a;
}

struct MouseEvent {
    const char* name;
    UINT message;
    WPARAM keys;
};

const MouseEvent mouse_events[] = {
    {"move", WM_MOUSEMOVE, 0},
    {"leftDown", WM_LBUTTONDOWN, MK_LBUTTON},
    {"leftUp", WM_LBUTTONUP, 0},
    {"rightDown", WM_RBUTTONDOWN, MK_RBUTTON},
    {"rightUp", WM_RBUTTONUP, 0},
    {"middleDown", WM_MBUTTONDOWN, MK_MBUTTON},
    {"middleUp", WM_MBUTTONUP, 0},
    {"leftDoubleClick", WM_LBUTTONDBLCLK, MK_LBUTTON},
    {"leave", WM_MOUSELEAVE, 0},
};

const MouseEvent& mouse_event_arg(const char* fn, Value* v) {
    for (const MouseEvent& e : mouse_events)
        if (v == Name::intern(e.name)) return e;
    throw RuntimeError(std::string(fn) + ": unknown mouse event ", v);
}

WPARAM held_keys(Value* held) {
    if (held == Name::intern("left")) return MK_LBUTTON;
    if (held == Name::intern("right")) return MK_RBUTTON;
    if (held == Name::intern("middle")) return MK_MBUTTON;
    return 0;
}

LRESULT deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool post) {
    if (post) return PostMessageA(hwnd, message, wParam, lParam);
    return SendMessageA(hwnd, message, wParam, lParam);
}

Value* mouse_cf(Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional < 2 || positional > 3) throw ArgCountError("uitest.mouse", 3, positional);
    HWND hwnd = window_arg("uitest.mouse", arg_list[0]);
    const MouseEvent& e = mouse_event_arg("uitest.mouse", arg_list[1]);
    POINT p = positional > 2 ? point_arg(arg_list[2]) : client_centre(hwnd);
    WPARAM keys = e.keys | held_keys(key_arg(held));
    LPARAM where = e.message == WM_MOUSELEAVE ? 0 : MAKELPARAM(p.x, p.y);
    return int_value(deliver(hwnd, e.message, keys, where, key_arg_or_default(post, false_value)->to_bool()));
}

// A click as a person makes it: the pointer arrives, the button goes down
// and comes up, each a message of its own. A handler of any of them may
// destroy the window; the rest is then not sent.
Value* click_cf(Value** arg_list, int count) {
    if (count < 1 || count > 2) throw ArgCountError("uitest.click", 2, count);
    HWND hwnd = window_arg("uitest.click", arg_list[0]);
    POINT p = count > 1 ? point_arg(arg_list[1]) : client_centre(hwnd);
    const struct {
        UINT message;
        WPARAM keys;
    } steps[] = {{WM_MOUSEMOVE, 0}, {WM_LBUTTONDOWN, MK_LBUTTON}, {WM_LBUTTONUP, 0}};
    for (const auto& step : steps) {
        if (!IsWindow(hwnd)) break;
        SendMessageA(hwnd, step.message, step.keys, MAKELPARAM(p.x, p.y));
    }
    return ok;
}

Value* killFocus_cf(Value** arg_list, int count) {
    check_arg_count(uitest.killFocus, 1, count);
    return int_value(SendMessageA(window_arg("uitest.killFocus", arg_list[0]), WM_KILLFOCUS, 0, 0));
}

Value* send_cf(Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional != 4) throw ArgCountError("uitest.send", 4, positional);
    HWND hwnd = window_arg("uitest.send", arg_list[0]);
    bool post = key_arg_or_default(post, false_value)->to_bool();
    return int_value(deliver(hwnd, static_cast<UINT>(arg_list[1]->to_int()), static_cast<WPARAM>(arg_list[2]->to_int()),
                             static_cast<LPARAM>(arg_list[3]->to_int()), post));
}

Value* input_cf(Value** arg_list, int count) {
    check_arg_count(uitest.input, 2, count);
    const MouseEvent& e = mouse_event_arg("uitest.input", arg_list[0]);
    POINT p = point_arg(arg_list[1]);
    DWORD button = 0;
    switch (e.message) {
        case WM_MOUSEMOVE: break;
        case WM_LBUTTONDOWN: button = MOUSEEVENTF_LEFTDOWN; break;
        case WM_LBUTTONUP: button = MOUSEEVENTF_LEFTUP; break;
        case WM_RBUTTONDOWN: button = MOUSEEVENTF_RIGHTDOWN; break;
        case WM_RBUTTONUP: button = MOUSEEVENTF_RIGHTUP; break;
        case WM_MBUTTONDOWN: button = MOUSEEVENTF_MIDDLEDOWN; break;
        case WM_MBUTTONUP: button = MOUSEEVENTF_MIDDLEUP; break;
        default: throw RuntimeError("uitest.input: not an input event: ", arg_list[0]);
    }
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(p.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(p.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | button;
    return int_value(SendInput(1, &input, sizeof(INPUT)));
}

const struct {
    const char* name;
    WORD key;
} named_keys[] = {
    {"enter", VK_RETURN}, {"tab", VK_TAB},   {"escape", VK_ESCAPE}, {"backspace", VK_BACK}, {"delete", VK_DELETE},
    {"space", VK_SPACE},  {"left", VK_LEFT}, {"right", VK_RIGHT},   {"up", VK_UP},          {"down", VK_DOWN},
    {"home", VK_HOME},    {"end", VK_END},
};

INPUT key_input(WORD key, WORD character, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = character;
    input.ki.dwFlags = (character ? KEYEVENTF_UNICODE : 0) | (up ? KEYEVENTF_KEYUP : 0);
    return input;
}

// Real key presses for the focus window: a String types its characters, a
// name presses that key. They arrive when the script next waits.
Value* keys_cf(Value** arg_list, int count) {
    check_arg_count(uitest.keys, 1, count);
    std::vector<INPUT> inputs;
    if (arg_list[0]->tag == &Name_class) {
        WORD key = 0;
        for (const auto& k : named_keys)
            if (arg_list[0] == Name::intern(k.name)) key = k.key;
        if (!key) throw RuntimeError("uitest.keys: unknown key ", arg_list[0]);
        inputs = {key_input(key, 0, false), key_input(key, 0, true)};
    } else {
        for (const char* c = arg_list[0]->to_string(); *c; c++) {
            WORD character = static_cast<unsigned char>(*c);
            inputs.push_back(key_input(0, character, false));
            inputs.push_back(key_input(0, character, true));
        }
    }
    if (inputs.empty()) return int_value(0);
    return int_value(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)));
}

Value* pump_cf(Value** arg_list, int count) {
    check_arg_count(uitest.pump, 1, count);
    DWORD end = GetTickCount() + static_cast<DWORD>(arg_list[0]->to_int());
    do {
        GetCOREInterface()->CheckMAXMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    GetCOREInterface()->CheckMAXMessages();
    return ok;
}

Value* pixel_cf(Value** arg_list, int count) {
    check_arg_count(uitest.pixel, 2, count);
    HWND hwnd = window_arg("uitest.pixel", arg_list[0]);
    POINT p = point_arg(arg_list[1]);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    WindowDC dc(hwnd);
    COLORREF c = GetPixel(dc.get(), p.x, p.y);
    if (c == CLR_INVALID) return undefined;
    return ColorValue::intern(c);
}

// The client area as a packed 24-bit DIB: the header, then the rows,
// bottom-up. Empty when the window has no client area.
std::vector<BYTE> capture_client(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT r{};
    GetClientRect(hwnd, &r);
    if (r.right <= 0 || r.bottom <= 0) return {};
    WindowDC source(hwnd);
    MemoryDC memory(CreateCompatibleDC(source.get()));
    GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(source.get(), r.right, r.bottom));
    {
        ScopedSelect select(memory.get(), bitmap.get());
        BitBlt(memory.get(), 0, 0, r.right, r.bottom, source.get(), 0, 0, SRCCOPY);
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = r.right;
    header.biHeight = r.bottom;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = ((static_cast<DWORD>(r.right) * 3 + 3) & ~3u) * static_cast<DWORD>(r.bottom);
    std::vector<BYTE> dib(sizeof header + header.biSizeImage);
    std::memcpy(dib.data(), &header, sizeof header);
    if (!GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(r.bottom), dib.data() + sizeof header,
                   reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS))
        return {};
    return dib;
}

bool write_bmp(const char* path, const std::vector<BYTE>& dib) {
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = sizeof(BITMAPFILEHEADER) + static_cast<DWORD>(dib.size());
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path, "wb"), std::fclose);
    return out && std::fwrite(&file, sizeof file, 1, out.get()) == 1 &&
           std::fwrite(dib.data(), 1, dib.size(), out.get()) == dib.size();
}

Value* saveClient_cf(Value** arg_list, int count) {
    check_arg_count(uitest.saveClient, 2, count);
    HWND hwnd = window_arg("uitest.saveClient", arg_list[0]);
    const char* path = arg_list[1]->to_string();
    std::vector<BYTE> dib = capture_client(hwnd);
    return bool_result(!dib.empty() && write_bmp(path, dib));
}

Value* capture_cf(Value** arg_list, int count) {
    check_arg_count(uitest.capture, 1, count);
    std::vector<BYTE> dib = capture_client(window_arg("uitest.capture", arg_list[0]));
    if (dib.empty()) return undefined;
    Bitmap* bm = TheManager->Create(reinterpret_cast<const BITMAPINFO*>(dib.data()));
    if (!bm) return undefined;
    BitmapInfo bi;
    bi.SetWidth(bm->Width());
    bi.SetHeight(bm->Height());
    bi.SetType(BMM_TRUE_32);
    return new (GC_IN_HEAP) MAXBitMap(bi, bm);
}

Value* children_cf(Value** arg_list, int count) {
    check_arg_count(uitest.children, 1, count);
    HWND hwnd = window_arg("uitest.children", arg_list[0]);
    ScopedAllocFrame frame;
    auto* result = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array));
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[128] = "";
        GetClassNameA(child, name, sizeof name);
        auto* entry = new (GC_IN_HEAP) Array(4);
        result->append(entry);
        entry->append(handle_value(child));
        entry->append(new (GC_IN_HEAP) String(name));
        entry->append(int_value(GetWindowLongA(child, GWL_STYLE)));
        entry->append(int_value(GetDlgCtrlID(child)));
    }
    return result;
}

Value* rect_cf(Value** arg_list, int count) {
    check_arg_count(uitest.rect, 1, count);
    HWND hwnd = window_arg("uitest.rect", arg_list[0]);
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return int_array({r.left, r.top, r.right - r.left, r.bottom - r.top});
}

Value* text_cf(Value** arg_list, int count) {
    check_arg_count(uitest.text, 1, count);
    return new (GC_IN_HEAP) String(window_text(window_arg("uitest.text", arg_list[0])).c_str());
}

Value* isWindow_cf(Value** arg_list, int count) {
    check_arg_count(uitest.isWindow, 1, count);
    HWND hwnd = window_of_value(arg_list[0]);
    return bool_result(hwnd && IsWindow(hwnd));
}

Value* isEnabled_cf(Value** arg_list, int count) {
    check_arg_count(uitest.isEnabled, 1, count);
    return bool_result(IsWindowEnabled(window_arg("uitest.isEnabled", arg_list[0])));
}

Value* isVisible_cf(Value** arg_list, int count) {
    check_arg_count(uitest.isVisible, 1, count);
    return bool_result(IsWindowVisible(window_arg("uitest.isVisible", arg_list[0])));
}

Value* prop_cf(Value** arg_list, int count) {
    check_arg_count(uitest.prop, 2, count);
    HWND hwnd = window_arg("uitest.prop", arg_list[0]);
    return int_value(reinterpret_cast<INT_PTR>(GetPropA(hwnd, arg_list[1]->to_string())));
}

Value* dlgItem_cf(Value** arg_list, int count) {
    check_arg_count(uitest.dlgItem, 2, count);
    HWND hwnd = window_arg("uitest.dlgItem", arg_list[0]);
    return handle_value(GetDlgItem(hwnd, arg_list[1]->to_int()));
}

Value* controlId_cf(Value** arg_list, int count) {
    check_arg_count(uitest.controlId, 1, count);
    if (!arg_list[0]->is_rolloutcontrol()) throw TypeError("uitest.controlId", arg_list[0], &RolloutControl_class);
    return int_value(static_cast<RolloutControl*>(arg_list[0])->control_ID);
}

CustToolbarRef toolbar_arg(const char* fn, Value* v) {
    CustToolbarRef toolbar(GetICustToolbar(window_arg(fn, v)));
    if (!toolbar) throw RuntimeError(std::string(fn) + ": not a toolbar: ", v);
    return toolbar;
}

// A button's image as scripts number images: from 1, 0 for none (the
// toolbar's index -1). A separator has none.
INT_PTR image_number(const ToolItem& t, int index) { return t.kind == CTB_SEPARATOR || index < 0 ? 0 : index + 1; }

Value* tool_record(ICustToolbar* toolbar, const ToolItem& t) {
    ScopedAllocFrame frame;
    auto* a = static_cast<Array*>(root_in_frame(
        int_array({t.kind, t.width, t.height, static_cast<INT_PTR>(t.orientation), t.visible, image_number(t, t.image_up),
                   image_number(t, t.image_down), image_number(t, t.image_up_disabled), image_number(t, t.image_down_disabled)})));
    CustButtonRef button(t.kind == CTB_SEPARATOR ? nullptr : toolbar->GetICustButton(t.id));
    a->append(button ? (button->GetCheckHighlight() ? true_value : false_value) : undefined);
    a->append(button ? ColorValue::intern(button->GetHighlightColor()) : undefined);
    a->append(button ? (button->IsChecked() ? true_value : false_value) : undefined);
    return a;
}

Value* toolbarTools_cf(Value** arg_list, int count) {
    check_arg_count(uitest.toolbarTools, 1, count);
    CustToolbarRef toolbar = toolbar_arg("uitest.toolbarTools", arg_list[0]);
    ScopedAllocFrame frame;
    auto* tools = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(toolbar->GetNumItems())));
    ToolItem t{};
    for (int i = 0; toolbar->GetItem(i, &t); i++) tools->append(tool_record(toolbar.get(), t));
    return tools;
}

Value* toolbarRows_cf(Value** arg_list, int count) {
    check_arg_count(uitest.toolbarRows, 1, count);
    return int_value(toolbar_arg("uitest.toolbarRows", arg_list[0])->GetNumRows());
}

Value* toolbarToolRect_cf(Value** arg_list, int count) {
    check_arg_count(uitest.toolbarToolRect, 2, count);
    CustToolbarRef toolbar = toolbar_arg("uitest.toolbarToolRect", arg_list[0]);
    RECT r{};
    if (!toolbar->GetItemRect(arg_list[1]->to_int() - 1, &r)) return undefined;
    return int_array({r.left, r.top, r.right - r.left, r.bottom - r.top});
}

Value* toolbarViews_cf(Value**, int count) {
    check_arg_count(uitest.toolbarViews, 0, count);
    return int_value(live_custtoolbar_views());
}

Value* toolbarCallsAfterWindow_cf(Value**, int count) {
    check_arg_count(uitest.toolbarCallsAfterWindow, 0, count);
    return int_value(custtoolbar_calls_after_window());
}

Value* captureWindow_cf(Value**, int count) {
    check_arg_count(uitest.captureWindow, 0, count);
    return handle_value(GetCapture());
}

Value* focusWindow_cf(Value**, int count) {
    check_arg_count(uitest.focusWindow, 0, count);
    return handle_value(GetFocus());
}

// Wine numbers a window handle by its slot in the handle table and the times
// that slot was used (the high 16 bits), and hands out the slot freed last
// first: windows made and destroyed one after another climb one slot's count
// until a handle has its top bit set. Menus share the table and climb fastest.
// Every process of the Wine prefix takes handles from the same table, so a
// test that calls this runs alone.
Value* highHandleWindow_cf(Value**, int count) {
    check_arg_count(uitest.highHandleWindow, 0, count);
    constexpr int rounds = 200, climbs_per_round = 512;  // three times the 32768 uses one slot needs
    for (int round = 0; round < rounds; round++) {
        HWND window = CreateWindowExA(0, "Static", "high handle", WS_POPUP, 100, 100, 200, 150, nullptr, nullptr,
                                      nullptr, nullptr);
        if (!window) break;
        if (static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window)) >= 0x80000000u) return handle_value(window);
        DestroyWindow(window);
        for (int i = 0; i < climbs_per_round; i++)
            if (HMENU climb = CreatePopupMenu()) DestroyMenu(climb);
    }
    throw RuntimeError("uitest.highHandleWindow: the system gave no window handle of 0x80000000 or above");
}

Value* clipRect_cf(Value**, int count) {
    check_arg_count(uitest.clipRect, 0, count);
    RECT r{};
    GetClipCursor(&r);
    return int_array({r.left, r.top, r.right, r.bottom});
}

Value* takeHandlerErrors_cf(Value**, int count) {
    check_arg_count(uitest.takeHandlerErrors, 0, count);
    return int_value(take_handler_errors());
}

Value* cursor_cf(Value**, int count) {
    check_arg_count(uitest.cursor, 0, count);
    static const struct {
        LPCSTR id;
        const char* name;
    } cursors[] = {
        {IDC_ARROW, "arrow"},   {IDC_IBEAM, "ibeam"},       {IDC_WAIT, "wait"},         {IDC_CROSS, "cross"},
        {IDC_UPARROW, "uparrow"}, {IDC_SIZENWSE, "sizenwse"}, {IDC_SIZENESW, "sizenesw"}, {IDC_SIZEWE, "sizewe"},
        {IDC_SIZENS, "sizens"}, {IDC_SIZEALL, "sizeall"},   {IDC_NO, "no"},             {IDC_HAND, "hand"},
    };
    HCURSOR current = GetCursor();
    for (const auto& c : cursors)
        if (current && current == LoadCursorA(nullptr, c.id)) return Name::intern(c.name);
    return undefined;
}

#define UITEST(name) Primitive name##_pf(#name, "uitest", name##_cf)
UITEST(mouse);
UITEST(click);
UITEST(killFocus);
UITEST(send);
UITEST(input);
UITEST(keys);
UITEST(pump);
UITEST(pixel);
UITEST(saveClient);
UITEST(capture);
UITEST(children);
UITEST(rect);
UITEST(text);
UITEST(isWindow);
UITEST(isEnabled);
UITEST(isVisible);
UITEST(prop);
UITEST(dlgItem);
UITEST(controlId);
UITEST(toolbarTools);
UITEST(toolbarRows);
UITEST(toolbarToolRect);
UITEST(toolbarViews);
UITEST(toolbarCallsAfterWindow);
UITEST(captureWindow);
UITEST(focusWindow);
UITEST(highHandleWindow);
UITEST(clipRect);
UITEST(cursor);
UITEST(takeHandlerErrors);
#undef UITEST

}  // namespace
