/*
 * Runs a splitter in a rollout: it creates the drag window, hands it the declared parameters and
 * turns its notifications into script events. Flags, colours and the realtime setting live in the
 * window's IDragCtrl object, not in DragControl. The property table therefore works on that
 * object, which drag_ctrl() finds only while the rollout is open. Sets made while it is closed are
 * not kept for these properties, and each creation of the window starts again from the parameters.
 * Width and height bypass the table, as they belong to the window itself.
 */
#include "drag_control.h"

#include "drag_ctrl.h"

#include "frame/metaclasses.h"
#include "frame/module_state.h"
#include "frame/property_table.h"
#include "utilities/windows/value_conversion.h"

#include "max/maxapi.h"

namespace {

// These names serve as parameter keys, direction values and events. They are interned, so
// comparing pointers is enough.
const InternedName drag_horz{"drag_horz"};
const InternedName drag_vert{"drag_vert"};
const InternedName drag_horz_vert{"drag_horz_vert"};
const InternedName allow{"allow"};
const InternedName border{"border"};
const InternedName handles{"handles"};
const InternedName clipto{"clipto"};
const InternedName border_color1{"borderColor1"};
const InternedName border_color2{"borderColor2"};
const InternedName dragging{"dragging"};
const InternedName dragdone{"dragdone"};
const InternedName doubleclick{"doubleclick"};

// The direction of an allow: value (a name), or 0 for any other value.
DWORD direction_named(Value* v) {
    // A value of any class may come in, as only its identity is compared. Zero can mean "no
    // direction" because each real direction has at least one bit set.
    if (v == drag_horz) return DRAG_HORZ;
    if (v == drag_vert) return DRAG_VERT;
    if (v == drag_horz_vert) return DRAG_HORZ | DRAG_VERT;
    return 0;
}

Value* direction_name(DWORD direction) {
    // The switch compares the whole value, so callers must mask off the look flags first. A null
    // answer sends get_property on to the base class.
    switch (direction) {
        case DRAG_VERT: return drag_vert;
        case DRAG_HORZ: return drag_horz;
        case DRAG_VERT | DRAG_HORZ: return drag_horz_vert;
        default: return nullptr;
    }
}

Value* colour_value(COLORREF c) { return ColorValue::intern(GetRValue(c), GetGValue(c), GetBValue(c), 1.0f); }

void set_flag(IDragCtrl& drag, DWORD flag, bool on) {
    // SetFlags replaces the whole set, so the current flags are read first. Turning DRAG_BORDER on
    // over DRAG_HORZ | DRAG_HANDLES gives all three; turning it off again leaves the first two.
    DWORD flags = drag.GetFlags();
    drag.SetFlags(on ? flags | flag : flags & ~flag);
}

// The splitter's own properties past width and height, read and set on the
// window's object; a set answers the value it was given.
const Property<IDragCtrl> properties[] = {
    {"allow", [](IDragCtrl& d) { return direction_name(d.GetFlags() & drag_direction_mask); },
     [](IDragCtrl& d, Value* v) {
         // Any value but the three direction names is ignored.
         if (DWORD direction = direction_named(v)) d.SetFlags((d.GetFlags() & ~drag_direction_mask) | direction);
         return v;
     }},
    {"clipto", nullptr,
     [](IDragCtrl& d, Value* v) {
         // Passes on whatever value_to_hwnd gives, null included, while create_control_windows
         // sets a clip window only when there is one.
         d.SetClipWindow(value_to_hwnd(v));
         return v;
     }},
    {"color", [](IDragCtrl& d) { return colour_value(d.GetColor()); },
     [](IDragCtrl& d, Value* v) {
         d.SetColor(v->to_colorref());
         return v;
     }},
    {"borderColor1", [](IDragCtrl& d) { return colour_value(d.GetBorderColor1()); },
     [](IDragCtrl& d, Value* v) {
         d.SetBorderColor1(v->to_colorref());
         return v;
     }},
    {"borderColor2", [](IDragCtrl& d) { return colour_value(d.GetBorderColor2()); },
     [](IDragCtrl& d, Value* v) {
         d.SetBorderColor2(v->to_colorref());
         return v;
     }},
    {"realtime", [](IDragCtrl& d) { return bool_result(d.GetRealtime()); },
     [](IDragCtrl& d, Value* v) {
         // to_bool answers a BOOL; the comparison turns it into a real bool.
         d.SetRealtime(v->to_bool() != FALSE);
         return v;
     }},
    {"border", [](IDragCtrl& d) { return bool_result(d.GetFlags() & DRAG_BORDER); },
     [](IDragCtrl& d, Value* v) {
         set_flag(d, DRAG_BORDER, v->to_bool());
         return v;
     }},
    {"handles", [](IDragCtrl& d) { return bool_result(d.GetFlags() & DRAG_HANDLES); },
     [](IDragCtrl& d, Value* v) {
         set_flag(d, DRAG_HANDLES, v->to_bool());
         return v;
     }},
};

}  // namespace

// Only passes the parameters to the base class; they are looked up when the window is created, as
// there is no drag object to receive them before that.
DragControl::DragControl(Value* name, Value* caption, Value** params, int count)
    : ModuleControl(name, caption, params, count, DragControl_class, "Splitter:%s") {}

const char* DragControl::control_window_class() { return drag_ctrl_class_name; }

// Callers use the result without a null test (declared_colour reads its tag at once), so a missing
// parameter has to come back as a value that matches no expected name or class.
Value* DragControl::parameter(Value* key) const {
    return _get_control_param(control_params, control_param_count, key);
}

// Parameters of the wrong class are ignored: only a Boolean true turns a
// look flag on, only a direction name narrows the direction.
DWORD DragControl::declared_flags() const {
    // For example, allow:#drag_horz with border:true gives DRAG_HORZ | DRAG_BORDER, and no
    // parameters at all give both directions without border or handles.
    DWORD direction = direction_named(parameter(allow));
    if (!direction) direction = DRAG_HORZ | DRAG_VERT;
    DWORD look = 0;
    if (parameter(border) == true_value) look |= DRAG_BORDER;
    if (parameter(handles) == true_value) look |= DRAG_HANDLES;
    return direction | look;
}

COLORREF DragControl::declared_colour(Value* key, int host_colour_id) const {
    Value* v = parameter(key);
    // A missing colour or a value of another class falls back to the host's colour without an
    // error.
    return v->tag == &Color_class ? v->to_colorref() : host_color(host_colour_id);
}

void DragControl::create_control_windows(Rollout* ro, HWND parent, HINSTANCE, int& current_y) {
    next_id();
    parent_rollout = ro;
    layout_data layout = declared_layout(ro, current_y);
    // The handle is kept so that drag_ctrl() can later check that the control's current window is
    // the one created here.
    splitter_window = CreateWindowExA(0, drag_ctrl_class_name, nullptr, WS_CHILD | WS_VISIBLE, layout.left,
                                      layout.top, layout.width, layout.height, parent,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control_ID)),
                                      module_state().instance, nullptr);
    // Everything below is stored in the window's object, so without one there is nothing to set.
    IDragCtrl* drag = drag_ctrl_of(splitter_window);
    if (!drag) return;
    drag->SetFlags(declared_flags());
    // Without a usable window the object keeps the clipping it started with.
    if (HWND clip = value_to_hwnd(parameter(clipto))) drag->SetClipWindow(clip);
    drag->SetColor(declared_colour(n_color, COLOR_ID_BACKGROUND));
    drag->SetBorderColor1(declared_colour(border_color1, COLOR_ID_LIGHT_EDGE));
    // The border defaults, light edge first and dark edge second, are the same pair as in
    // CoolButton.
    drag->SetBorderColor2(declared_colour(border_color2, COLOR_ID_DARK_EDGE));
}

// The drag window reports through WM_COMMAND, with its notification code in the high word of
// wParam. Codes other than the three below raise no event.
BOOL DragControl::handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return FALSE;
    Value* event = nullptr;
    switch (HIWORD(wParam)) {
        case DCN_DRAGGING: event = dragging; break;
        case DCN_DRAGDONE: event = dragdone; break;
        case DCN_DBLCLK: event = doubleclick; break;
        default: return FALSE;
    }
    // The handlers get no arguments; a script that wants the position has to ask for it.
    run_event_handler(ro, event, nullptr, 0);
    // The answer is FALSE even after an event was raised, so the result does not tell whether a
    // handler ran.
    return FALSE;
}

void DragControl::apply_enabled_state() {
    // A disabled splitter gets no mouse input, so it cannot be dragged.
    if (HWND w = control_window()) EnableWindow(w, enabled);
}

// The object of this control's window while its rollout is open; null
// before the first opening and after a close.
IDragCtrl* DragControl::drag_ctrl() {
    HWND w = control_window();
    // Both handles must agree. This code does not reset splitter_window when the rollout closes,
    // so that member alone would not show that the window still exists.
    return w && w == splitter_window ? drag_ctrl_of(w) : nullptr;
}

Value* DragControl::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    // Tested before the table because the extent is read from the window and needs no drag object.
    if (prop == n_width || prop == n_height) return window_extent(prop);
    const Property<IDragCtrl>* own = find_property(properties, prop);
    if (!own) return ModuleControl::get_property(arg_list, count);
    IDragCtrl* drag = drag_ctrl();
    // One of the splitter's own properties reads as undefined while closed; only names outside the
    // table go to the base class in that state.
    if (!drag) return undefined;
    // clipto has no getter and an unnamed direction gives null; in both cases the base class
    // answers.
    Value* v = own->get ? own->get(*drag) : nullptr;
    return v ? v : ModuleControl::get_property(arg_list, count);
}

// The value comes first and the name second, the reverse of what get_property might suggest.
Value* DragControl::set_property(Value** arg_list, int count) {
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    if (prop == n_width || prop == n_height) {
        if (control_window()) set_window_extent(prop, value->to_int());  // converts nothing while closed
        return value;
    }
    const Property<IDragCtrl>* own = find_property(properties, prop);
    if (!own) return ModuleControl::set_property(arg_list, count);
    IDragCtrl* drag = drag_ctrl();
    // While closed, the value is returned without being converted or stored, so even an unsuitable
    // one raises no error here.
    return drag ? own->set(*drag, value) : value;
}
