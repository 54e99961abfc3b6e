/*
 * Answers the class queries scripts make of a rollout control, prints it, and lays out, measures
 * and resizes its window. The queries rest on the tag, the script class the constructor hands to
 * the base. Measuring and resizing share one helper that gives the window's rectangle in its
 * rollout's client coordinates, so a size read and a size set refer to the same frame.
 */
#include "control_class.h"

#include "max/maxapi.h"

ModuleControl::ModuleControl(Value* name, Value* caption, Value** params, int count, ValueMetaClass& script_class,
                             const char* print_format)
    : RolloutControl(name, caption, params, count, &script_class), print_format(print_format) {}

Value* ModuleControl::classOf_vf(Value**, int count) {
    // The count leaves out the control itself, so the error adds one: a call with one extra
    // argument reports 2 against the 1 expected.
    if (count != 0) throw ArgCountError("classOf", 1, count + 1);
    return tag;
}

Value* ModuleControl::superClassOf_vf(Value**, int count) {
    if (count != 0) throw ArgCountError("superClassOf", 1, count + 1);
    return &RolloutControl_class;
}

Value* ModuleControl::isKindOf_vf(Value** arg_list, int count) {
    if (count != 1) throw ArgCountError("isKindOf", 2, count + 1);
    // The control's own class and the general rollout control class are matched by address here;
    // any other class is left to the base.
    if (arg_list[0] == tag || arg_list[0] == &RolloutControl_class) return true_value;
    return RolloutControl::isKindOf_vf(arg_list, count);
}

BOOL ModuleControl::is_kind_of(ValueMetaClass* cls) {
    return cls == tag || cls == &RolloutControl_class || RolloutControl::is_kind_of(cls);
}

void ModuleControl::sprin1(CharStream* s) { s->printf(print_format, name->to_string()); }

COLORREF host_color(int id) { return GetColorManager()->GetColor(id); }

namespace {

// The window's rectangle in the client coordinates of its rollout's window.
RECT rect_in_rollout(HWND window, Rollout* ro) {
    RECT r{};
    GetWindowRect(window, &r);
    // A null source window means screen coordinates, and the count of 2 converts the rectangle as
    // its two corner points.
    MapWindowPoints(nullptr, ro->page, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

layout_data ModuleControl::declared_layout(Rollout* ro, int current_y) {
    constexpr int default_width = 90;
    constexpr int default_height = 30;
    layout_data layout;
    setup_layout(ro, &layout, current_y);
    Value* width = control_param(width);
    Value* height = control_param(height);
    layout.width = width == unsupplied ? default_width : width->to_int();
    layout.height = height == unsupplied ? default_height : height->to_int();
    process_layout_params(ro, &layout, current_y);
    return layout;
}

Value* ModuleControl::window_extent(Value* which) {
    HWND window = control_window();
    if (!window) return undefined;
    RECT r = rect_in_rollout(window, parent_rollout);
    return Integer::intern(which == n_width ? r.right - r.left : r.bottom - r.top);
}

bool ModuleControl::set_window_extent(Value* which, int extent) {
    HWND window = control_window();
    if (!window) return false;
    // SetWindowPos places a child window in its parent's client coordinates, so the left and top
    // passed back must be the mapped ones or the window would move. With a 90 by 30 window,
    // n_width and 120 give 120 by 30.
    RECT r = rect_in_rollout(window, parent_rollout);
    int width = which == n_width ? extent : r.right - r.left;
    int height = which == n_height ? extent : r.bottom - r.top;
    SetWindowPos(window, nullptr, r.left, r.top, width, height, SWP_NOZORDER);
    return true;
}
