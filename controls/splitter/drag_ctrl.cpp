// The "DragCtrl" window class: registration, the window procedure and the
// drag itself (press, moves, release or loss of focus or capture).

#include "drag_ctrl_impl.h"

#include "frame/module_state.h"
#include "frame/mouse_position.h"

#include <new>
#include <unordered_map>

namespace {

// The direction cursors, loaded with the class and shared by every window.
struct DirectionCursors {
    HCURSOR horizontal = nullptr;  // IDC_SIZEWE
    HCURSOR vertical = nullptr;    // IDC_SIZENS
    HCURSOR both = nullptr;        // IDC_SIZEALL
};
DirectionCursors cursors;

// The object of every splitter window, for the window procedure, which
// needs it for each message: on some systems every property read is a
// round trip to the window server. The property, set and removed with the
// entry, stays the way everyone else reaches the object.
std::unordered_map<HWND, DragCtrlImpl*>& objects() {
    // Never destroyed: a window may go after the module's statics have.
    static auto* map = new std::unordered_map<HWND, DragCtrlImpl*>;
    return *map;
}

DragCtrlImpl* impl_of(HWND window) {
    auto found = objects().find(window);
    return found == objects().end() ? nullptr : found->second;
}

// The ownership model of the splitter (frame/control_class.h): a C++ object
// owned by its window.
LRESULT on_create(HWND window) {
    // Without its object the window stays a plain window: it neither paints
    // nor drags.
    DragCtrlImpl* made = new (std::nothrow) DragCtrlImpl(window);
    if (!made) return 0;
    try {
        objects().emplace(window, made);
    } catch (const std::bad_alloc&) {
        made->window_destroyed();
    }
    return 0;
}

LRESULT CALLBACK drag_ctrl_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return on_create(window);
    DragCtrlImpl* self = impl_of(window);
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_NCDESTROY:
            self->window_destroyed();
            return DefWindowProcA(window, message, wParam, lParam);  // the system's own clean-up
        case WM_KILLFOCUS: self->end_drag_at_cursor(); return 0;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != window) self->end_drag_at_cursor();
            return 0;
        case WM_ERASEBKGND: self->erase_background(reinterpret_cast<HDC>(wParam)); return 1;
        case WM_PAINT: self->paint(); return 0;
        case WM_MOUSEMOVE: self->mouse_move(mouse_position(lParam)); return 0;
        case WM_LBUTTONDOWN: self->begin_drag(mouse_position(lParam)); return 0;
        case WM_LBUTTONUP: self->end_drag(mouse_position(lParam)); return 0;
        case WM_LBUTTONDBLCLK: self->double_click(); return 0;
        default: return DefWindowProcA(window, message, wParam, lParam);
    }
}

HCURSOR direction_cursor(DWORD flags) {
    switch (flags & drag_direction_mask) {
        case DRAG_VERT | DRAG_HORZ: return cursors.both;
        case DRAG_HORZ: return cursors.horizontal;
        case DRAG_VERT: return cursors.vertical;
        default: return nullptr;  // the cursor stays as it is
    }
}

}  // namespace

bool RegisterDragCtrlClass(HINSTANCE instance) {
    bool& registered = module_state().splitter_class_registered;
    if (registered) return true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = drag_ctrl_procedure;
    wc.hInstance = instance;
    wc.lpszClassName = drag_ctrl_class_name;
    if (!RegisterClassExA(&wc)) return false;
    cursors = {LoadCursorA(nullptr, IDC_SIZEWE), LoadCursorA(nullptr, IDC_SIZENS), LoadCursorA(nullptr, IDC_SIZEALL)};
    registered = true;
    return true;
}

// ---- the object ----

DragCtrlImpl::DragCtrlImpl(HWND window)
    : window(window),
      face_colour(GetSysColor(COLOR_BTNFACE)),
      border_colour1(GetSysColor(COLOR_BTNSHADOW)),
      border_colour2(GetSysColor(COLOR_BTNHIGHLIGHT)) {
    SetPropA(window, drag_ctrl_property, static_cast<IDragCtrl*>(this));
}

void DragCtrlImpl::repaint() const { InvalidateRect(window, nullptr, TRUE); }

void DragCtrlImpl::SetFlags(DWORD f) {
    flags = f;
    repaint();
}

void DragCtrlImpl::SetColor(COLORREF c) {
    face_colour = c;
    repaint();
}

void DragCtrlImpl::SetBorderColor1(COLORREF c) {
    border_colour1 = c;
    repaint();
}

void DragCtrlImpl::SetBorderColor2(COLORREF c) {
    border_colour2 = c;
    repaint();
}

template <class Call>
bool DragCtrlImpl::survives(Call call) {
    running_calls++;
    call();
    running_calls--;
    if (!destroyed) return true;
    if (running_calls == 0) delete this;
    return false;
}

void DragCtrlImpl::window_destroyed() {
    if (dragging) {
        dragging = false;
        release_mouse();
        if (outline_shown) erase_outline();
    }
    RemovePropA(window, drag_ctrl_property);
    objects().erase(window);
    destroyed = true;
    if (running_calls == 0) delete this;
}

// ---- dragging ----

POINT DragCtrlImpl::offset_of(POINT at) const {
    return {flags & DRAG_HORZ ? at.x - grab.x : 0, flags & DRAG_VERT ? at.y - grab.y : 0};
}

void DragCtrlImpl::move_by(POINT offset) const {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, GetParent(window), &offset, 1);
    MoveWindow(window, offset.x, offset.y, client.right, client.bottom, TRUE);
}

void DragCtrlImpl::begin_drag(POINT at) {
    // A second press without a release starts over; its outline must not stay behind.
    if (outline_shown) erase_outline();
    dragging = true;
    grab = at;
    outline_shown = false;
    cursor_set = nullptr;  // the first move of the drag sets it for sure
    // The windows that lose the focus and the capture hear of it at once,
    // and their handlers may close the splitter's rollout.
    if (!survives([this] { SetFocus(window); })) return;
    if (!dragging) return;  // the focus went elsewhere at once, and the drag with it
    if (!survives([this] { SetCapture(window); }) || !dragging) return;
    if (!clip_window) return;
    RECT confinement{};
    // A clip window that is gone confines nothing.
    if (!GetClientRect(clip_window, &confinement)) return;
    MapWindowPoints(clip_window, nullptr, reinterpret_cast<POINT*>(&confinement), 2);
    cursor_confined = ClipCursor(&confinement) != FALSE;
}

void DragCtrlImpl::show_direction_cursor() {
    HCURSOR wanted = direction_cursor(flags);
    if (!wanted || (dragging && wanted == cursor_set)) return;
    SetCursor(wanted);
    cursor_set = wanted;
}

void DragCtrlImpl::mouse_move(POINT at) {
    show_direction_cursor();
    if (!dragging) return;
    POINT offset = offset_of(at);
    if (realtime) {
        move_by(offset);
    } else {
        if (outline_shown) invert(outline_target, outline_area);  // erases it
        outline_target = clip_window ? clip_window : GetParent(window);
        outline_area = outline_area_at(outline_target, offset);
        invert(outline_target, outline_area);
        outline_shown = true;
    }
    notify(DCN_DRAGGING);
}

void DragCtrlImpl::release_mouse() {
    // Only our own capture: another window's may have replaced it.
    if (GetCapture() == window) ReleaseCapture();
    if (cursor_confined) ClipCursor(nullptr);
    cursor_confined = false;
}

// At the end of a drag: the outline and its DC go.
void DragCtrlImpl::erase_outline() {
    invert(outline_target, outline_area);
    outline_shown = false;
    outline_dc.reset();
}

void DragCtrlImpl::end_drag(POINT at) {
    if (!dragging) return;
    dragging = false;
    release_mouse();
    // Also in real-time mode: a handler may have switched it on mid-drag.
    if (outline_shown) erase_outline();
    move_by(offset_of(at));
    notify(DCN_DRAGDONE);
}

void DragCtrlImpl::end_drag_at_cursor() {
    if (!dragging) return;
    POINT at{};
    GetCursorPos(&at);
    MapWindowPoints(nullptr, window, &at, 1);
    end_drag(at);
}

void DragCtrlImpl::double_click() { notify(DCN_DBLCLK); }

bool DragCtrlImpl::notify(int code) {
    WPARAM command = MAKEWPARAM(LOWORD(GetWindowLongPtrA(window, GWLP_ID)), code);
    HWND parent = GetParent(window);
    return survives([&] {
        SendMessageA(parent, WM_COMMAND, command, reinterpret_cast<LPARAM>(window));
        if (!destroyed && listener) listener->OnDragNotify(code, 0);
    });
}
