// dialogs.*: thin layers over the window system. Each checks its count,
// resolves its window, and only then converts its other arguments.

#include "window_functions.h"

#include "reparenting.h"
#include "value_conversion.h"

#include "frame/interned_name.h"
#include "frame/module_state.h"

#include "maxscript/maxscript.h"

#include <string.h>

namespace {

const InternedName minimized{"minimized"};
const InternedName maximized{"maximized"};
const InternedName restored{"restored"};

typedef BOOL(WINAPI* RectReader)(HWND, LPRECT);

// One corner of a window's rectangle as a Point2: the window rectangle's
// top-left is its screen position, the client rectangle's bottom-right its
// client size.
Value* corner_of(HWND window, RectReader read, LONG RECT::*x, LONG RECT::*y) {
    RECT rect{};
    read(window, &rect);
    return new (GC_IN_HEAP) Point2Value(static_cast<float>(rect.*x), static_cast<float>(rect.*y));
}

LONG_PTR style_of(HWND window, int which) { return GetWindowLongA(window, which); }

void add_style(HWND window, int which, LONG_PTR bits) {
    SetWindowLongA(window, which, style_of(window, which) | bits);
}

void remove_style(HWND window, int which, LONG_PTR bits) {
    SetWindowLongA(window, which, style_of(window, which) & ~bits);
}

// Makes a window layered and sets its transparency, where the system can.
Value* set_layered(HWND window, COLORREF key, int alpha, DWORD flags) {
    SetLayeredWindowAttributesFn set_attributes = module_state().set_layered_window_attributes;
    if (set_attributes) {
        add_style(window, GWL_EXSTYLE, WS_EX_LAYERED);
        set_attributes(window, key, static_cast<BYTE>(alpha), flags);
    }
    return ok;
}

// Group boxes, check boxes, radio buttons and the other button kinds with
// low style bits set; plain push buttons (style 0) are left in place. The
// class is the whole name "Button" in any case: lstrcmpiA would compare by
// locale and also take names with weightless characters in them.
bool sinks_below_siblings(const char* class_name, LONG_PTR style) {
    return _stricmp(class_name, "Button") == 0 && (style & 7) != 0;
}

BOOL CALLBACK clip_siblings_pass(HWND window, LPARAM) {
    char class_name[128];
    GetClassNameA(window, class_name, sizeof class_name);
    LONG_PTR style = style_of(window, GWL_STYLE);
    SetWindowLongA(window, GWL_STYLE, style | WS_CLIPSIBLINGS);
    if (sinks_below_siblings(class_name, style))
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    return TRUE;
}

// A window's top-left corner in the coordinates it is moved in: its
// parent's client area for a child, the screen otherwise.
POINT placement_origin(HWND window, const RECT& window_rect) {
    POINT origin{window_rect.left, window_rect.top};
    HWND parent = GetParent(window);
    if ((style_of(window, GWL_STYLE) & WS_CHILD) && parent) MapWindowPoints(nullptr, parent, &origin, 1);
    return origin;
}

}  // namespace

Value* dialogs_setParent_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.setParent, 2, count);
    HWND window = value_to_hwnd(arg_list[0]);
    HWND parent = value_to_hwnd(arg_list[1]);
    if (!window || !parent) return undefined;
    RECT rect;
    GetWindowRect(window, &rect);
    POINT at{rect.left, rect.top};
    MapWindowPoints(nullptr, parent, &at, 1);
    SetWindowLongA(window, GWL_STYLE, (style_of(window, GWL_STYLE) & 0x3FFFFFFF) | WS_CHILD);
    move_into(window, parent);
    EnumChildWindows(parent, clip_siblings_pass, 0);
    SetWindowPos(window, HWND_TOP, at.x, at.y, 0, 0, SWP_NOSIZE);
    return ok;
}

Value* dialogs_setAlpha_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.setAlpha, 2, count);
    HWND window = value_to_hwnd(arg_list[0]);
    if (!window) return undefined;
    int alpha = arg_list[1]->to_int();
    return set_layered(window, 0, alpha, LWA_ALPHA);
}

Value* dialogs_setColorKey_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.setColorKey, 2, count);
    HWND window = value_to_hwnd(arg_list[0]);
    if (!window) return undefined;
    COLORREF key = arg_list[1]->to_colorref();
    return set_layered(window, key, 0, LWA_COLORKEY);
}

Value* dialogs_setAlphaAndColorKey_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.setAlphaAndColorKey, 3, count);
    HWND window = value_to_hwnd(arg_list[0]);
    if (!window) return undefined;
    int alpha = arg_list[1]->to_int();
    COLORREF key = arg_list[2]->to_colorref();
    return set_layered(window, key, alpha, LWA_COLORKEY | LWA_ALPHA);
}

Value* dialogs_setClipChildren_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.setClipChildren, 2, count);
    HWND window = value_to_hwnd(arg_list[0]);
    if (!window) return undefined;
    if (arg_list[1]->to_bool()) add_style(window, GWL_STYLE, WS_CLIPCHILDREN);
    else remove_style(window, GWL_STYLE, WS_CLIPCHILDREN);
    return ok;
}

Value* dialogs_getState_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.getState, 1, count);
    HWND window = value_to_hwnd(arg_list[0]);
    if (!window) return undefined;
    if (IsIconic(window)) return minimized;
    if (IsZoomed(window)) return maximized;
    return restored;
}

Value* dialogs_getPos_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.GetPos, 1, count);
    HWND window = value_to_hwnd(arg_list[0]);
    return window ? corner_of(window, GetWindowRect, &RECT::left, &RECT::top) : undefined;
}

Value* dialogs_getSize_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.getSize, 1, count);
    HWND window = value_to_hwnd(arg_list[0]);
    return window ? corner_of(window, GetClientRect, &RECT::right, &RECT::bottom) : undefined;
}

Value* dialogs_setSize_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.setSize, 2, count);
    HWND window = value_to_hwnd(arg_list[0]);
    if (!window) return undefined;
    Point2 client_size = arg_list[1]->to_point2();
    RECT client, frame;
    GetClientRect(window, &client);
    GetWindowRect(window, &frame);
    float width = static_cast<float>(frame.right - client.right - frame.left) + client_size.x;
    float height = static_cast<float>(frame.bottom - client.bottom - frame.top) + client_size.y;
    POINT origin = placement_origin(window, frame);
    MoveWindow(window, origin.x, origin.y, to_window_coordinate(width), to_window_coordinate(height), TRUE);
    return ok;
}

Value* dialogs_getTitle_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.getTitle, 1, count);
    HWND window = value_to_hwnd(arg_list[0]);
    if (!window) return undefined;
    char title[256] = "";
    GetWindowTextA(window, title, sizeof title);
    return new (GC_IN_HEAP) String(title);
}

Value* dialogs_setTitle_cf(Value** arg_list, int count) {
    check_arg_count(dialogs.setTitle, 2, count);
    HWND window = value_to_hwnd(arg_list[0]);
    if (!window) return ok;
    SetWindowTextA(window, arg_list[1]->to_string());
    return ok;
}
