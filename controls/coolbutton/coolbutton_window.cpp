// The window class "COOLBUTTON_WNDCLASS": its procedure turns mouse
// messages into the button's hover and pressed flags, its check state and
// script events. The window's user data points at its CoolButton; the
// object holds the window handle.

#include "coolbutton.h"
#include "coolbutton_paint.h"

#include "frame/interned_name.h"
#include "frame/module_state.h"
#include "frame/mouse_position.h"
#include "frame/scoped_gdi.h"

#include "maxscript/maxscript.h"

const char coolbutton_window_class[] = "COOLBUTTON_WNDCLASS";

namespace {

const InternedName mousein{"mousein"};
const InternedName mouseout{"mouseout"};
const InternedName left_button_down{"leftButtonDown"};
const InternedName left_button_up{"leftButtonUp"};
const InternedName right_button_down{"rightButtonDown"};
const InternedName right_button_up{"rightButtonUp"};
const InternedName middle_button_down{"middleButtonDown"};
const InternedName middle_button_up{"middleButtonUp"};
const InternedName coolbutton_keyword{"CoolButton"};

// The events of one message: the button and its rollout stay rooted while
// they run, as a handler may close the rollout and collect, and the message
// still goes on to its next event.
class ButtonEvents {
public:
    explicit ButtonEvents(CoolButton* button) : button_(button) {
        root_in_frame(button);
        root_in_frame(button->parent_rollout);
    }

    void raise(Value* event, Value* argument = nullptr) {
        button_->run_event_handler(button_->parent_rollout, event, argument ? &argument : nullptr, argument ? 1 : 0);
    }

private:
    ScopedAllocFrame frame_;  // first: it is there before anything is rooted in it
    CoolButton* button_;
};

bool inside_client(HWND hwnd, POINT p) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The ownership model of CoolButton (frame/control_class.h): the collected
// object in the window's user data.
LRESULT on_create(HWND hwnd, LPARAM lParam) {
    auto* button = static_cast<CoolButton*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(button));
    if (button) button->window = hwnd;
    return 0;
}

// The window goes with its rollout: the object forgets it, and the tooltip
// goes with it.
void on_nc_destroy(HWND hwnd, CoolButton* button) {
    button->set_tooltip(nullptr);
    button->window = nullptr;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
}

LRESULT on_kill_focus(CoolButton* button) {
    button->hover = false;
    button->repaint();
    return 0;
}

LRESULT on_paint(HWND hwnd, CoolButton* button) {
    ScopedPaint paint(hwnd);
    paint_coolbutton(*button, hwnd, paint.get());
    return 0;
}

void take_focus_and_capture(HWND hwnd) {
    SetFocus(hwnd);
    SetCapture(hwnd);
}

LRESULT on_mouse_move(HWND hwnd, CoolButton* button, LPARAM lParam) {
    bool inside = inside_client(hwnd, mouse_position(lParam));
    if (button->hover == inside) {
        // Hover went off without the pointer leaving (the focus moved, a
        // mouse-leave message came) and the capture stayed: once the pointer
        // is out with the left button up, let it go, or the next click
        // anywhere would land on this button.
        if (!inside && !button->pressed && GetCapture() == hwnd) ReleaseCapture();
        return 1;
    }
    ButtonEvents events(button);
    if (inside) {
        take_focus_and_capture(hwnd);
        button->hover = true;
        events.raise(mousein);
    } else {
        button->hover = false;
        if (!button->pressed) ReleaseCapture();
        events.raise(mouseout);
    }
    button->repaint();
    return 1;
}

LRESULT on_left_down(HWND hwnd, CoolButton* button) {
    take_focus_and_capture(hwnd);
    button->pressed = true;
    button->repaint();
    ButtonEvents(button).raise(left_button_down);
    return 1;
}

LRESULT on_left_up(CoolButton* button) {
    ButtonEvents events(button);
    button->pressed = false;
    if (button->check_button) button->checked = !button->checked;
    button->repaint();
    if (button->hover)
        events.raise(n_pressed);
    else
        ReleaseCapture();
    if (button->check_button) events.raise(n_changed, bool_result(button->checked));
    events.raise(left_button_up);
    return 1;
}

LRESULT on_mouse_leave(CoolButton* button) {
    button->hover = false;
    button->repaint();
    ButtonEvents(button).raise(mouseout);
    return 0;
}

LRESULT raise_only(CoolButton* button, Value* event) {
    ButtonEvents(button).raise(event);
    return 1;
}

LRESULT CALLBACK coolbutton_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) return on_create(hwnd, lParam);
    auto* button = reinterpret_cast<CoolButton*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!button) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_KILLFOCUS: return on_kill_focus(button);
        case WM_PAINT: return on_paint(hwnd, button);
        case WM_ERASEBKGND: return 1;  // the paint covers every pixel
        case WM_MOUSEMOVE: return on_mouse_move(hwnd, button, lParam);
        case WM_LBUTTONDOWN: return on_left_down(hwnd, button);
        case WM_LBUTTONUP: return on_left_up(button);
        case WM_RBUTTONDOWN: return raise_only(button, right_button_down);
        case WM_RBUTTONUP: return raise_only(button, right_button_up);
        case WM_MBUTTONDOWN: return raise_only(button, middle_button_down);
        case WM_MBUTTONUP: return raise_only(button, middle_button_up);
        case WM_MOUSELEAVE: return on_mouse_leave(button);
        case WM_SIZE:
            button->fit_tooltip();
            return DefWindowProcA(hwnd, message, wParam, lParam);
        case WM_NCDESTROY:
            on_nc_destroy(hwnd, button);
            return DefWindowProcA(hwnd, message, wParam, lParam);
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

void install_keyword() { install_rollout_control(coolbutton_keyword, make_control<CoolButton>); }

}  // namespace

void register_coolbutton() {
    ModuleState& state = module_state();
    if (!state.coolbutton_class_registered) {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = coolbutton_window_proc;
        wc.hInstance = state.instance;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = coolbutton_window_class;
        if (!RegisterClassExA(&wc)) return;
        state.coolbutton_class_registered = true;
    }
    install_keyword();
}
