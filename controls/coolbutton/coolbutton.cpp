// The CoolButton object: defaults, creation parameters, properties and
// clean-up.

#include "coolbutton.h"

#include "frame/metaclasses.h"
#include "frame/module_state.h"

#include "max/maxapi.h"
#include "maxscript/maxscript.h"

namespace {

Value* align_center() { return Name::intern("align_center"); }

COLORREF host_color(int id) { return GetColorManager()->GetColor(id); }

// A stored setting under its parameter and property name.
template <class T>
struct Field {
    const char* name;
    T CoolButton::*field;
};
using ColorField = Field<COLORREF>;
using PointField = Field<Point2>;
using FlagField = Field<bool>;

// The eleven colours, in the order the parameters are read.
const ColorField color_fields[] = {
    {"backColor", &CoolButton::back_color},
    {"textColor", &CoolButton::text_color},
    {"borderColor1", &CoolButton::border_color1},
    {"borderColor2", &CoolButton::border_color2},
    {"backColorOver", &CoolButton::back_color_over},
    {"textColorOver", &CoolButton::text_color_over},
    {"backColorDisabled", &CoolButton::back_color_disabled},
    {"textColorDisabled1", &CoolButton::text_color_disabled1},
    {"textColorDisabled2", &CoolButton::text_color_disabled2},
    {"backColorDown", &CoolButton::back_color_down},
    {"textColorDown", &CoolButton::text_color_down},
};

const PointField point_fields[] = {
    {"textOffset", &CoolButton::text_offset},
    {"textDownOffset", &CoolButton::text_down_offset},
    {"textPadding", &CoolButton::text_padding},
};

// The flags, each under its names; alwaysShowBorder is read after
// alwaysDrawBorder, so it wins when both are given.
const FlagField flag_fields[] = {
    {"checkButton", &CoolButton::check_button},
    {"checked", &CoolButton::checked},
    {"alwaysDrawBorder", &CoolButton::always_draw_border},
    {"alwaysShowBorder", &CoolButton::always_draw_border},
    {"state", &CoolButton::checked},  // a property alias only
};
constexpr int flag_parameter_count = 4;

template <class T, size_t N>
const Field<T>* find_field(const Field<T> (&table)[N], Value* name) {
    for (const Field<T>& f : table)
        if (name == Name::intern(f.name)) return &f;
    return nullptr;
}

// Temporary results of a property read.
Value* temporary_color(COLORREF c) {
    return new (GC_ON_STACK) ColorValue(GetRValue(c), GetGValue(c), GetBValue(c));
}
Value* temporary_point(Point2 p) { return new (GC_ON_STACK) Point2Value(p); }
Value* temporary_integer(int i) { return new (GC_ON_STACK) Integer(i); }

SIZE client_size(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

CoolButton::CoolButton(Value* name, Value* caption, Value** params, int count)
    : ModuleControl(name, caption, params, count, CoolButton_class, "CoolButton:%s"),
      back_color(host_color(COLOR_ID_BACKGROUND)),
      text_color(host_color(COLOR_ID_TEXT)),
      back_color_over(host_color(COLOR_ID_BACKGROUND)),
      text_color_over(host_color(COLOR_ID_TEXT)),
      back_color_disabled(host_color(COLOR_ID_BACKGROUND)),
      text_color_disabled1(host_color(COLOR_ID_DARK_EDGE)),
      text_color_disabled2(host_color(COLOR_ID_LIGHT_EDGE)),
      back_color_down(host_color(COLOR_ID_BACKGROUND)),
      text_color_down(host_color(COLOR_ID_TEXT)),
      border_color1(host_color(COLOR_ID_LIGHT_EDGE)),
      border_color2(host_color(COLOR_ID_DARK_EDGE)) {
    // Interning may allocate, so it runs once every member is initialised.
    horizontal_alignment = vertical_alignment = align_center();
}

CoolButton::~CoolButton() {
    // The windows belong to the rollout's window; a window that outlives
    // its object must not reach it any more.
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

bool CoolButton::is_open() const { return parent_rollout && parent_rollout->is_open(); }

void CoolButton::create_control_windows(Rollout* ro, HWND parent, HINSTANCE, int& current_y) {
    text = caption->eval()->to_string();
    // A new window starts without the pointer, whatever the last one saw.
    hover = pressed = false;
    next_id();
    parent_rollout = ro;
    Value* images_param = control_param(images);
    if (images_param->tag == &Array_class) build_image_list(images_param);

    layout_data pos;
    setup_layout(ro, &pos, current_y);
    if (image_list) {
        int width = 0, height = 0;
        ImageList_GetIconSize(image_list.get(), &width, &height);
        pos.width = width;
        pos.height = height;
    }
    process_layout_params(ro, &pos, current_y);

    window = CreateWindowExA(0, coolbutton_window_class, text.c_str(), WS_CHILD | WS_VISIBLE, pos.left, pos.top,
                             pos.width, pos.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_ID)),
                             module_state().instance, this);
    if (!window) throw RuntimeError("Cannot create the CoolButton window of ", name);

    Value* tooltip_param = control_param(tooltip);
    if (tooltip_param->tag == &String_class) set_tooltip(tooltip_param->to_string());
    read_parameters();
}

void CoolButton::read_parameters() {
    for (const ColorField& f : color_fields) {
        Value* v = _get_control_param(control_params, control_param_count, Name::intern(f.name));
        if (v->tag == &Color_class) this->*f.field = v->to_colorref();
    }
    for (const FlagField* f = flag_fields; f != flag_fields + flag_parameter_count; ++f) {
        Value* v = _get_control_param(control_params, control_param_count, Name::intern(f->name));
        if (v->tag == &Boolean_class) this->*f->field = v->to_bool();
    }
    for (const PointField& f : point_fields) {
        Value* v = _get_control_param(control_params, control_param_count, Name::intern(f.name));
        if (v->tag == &Point2_class) this->*f.field = v->to_point2();
    }
    horizontal_alignment = control_param_or_default(horizontalAlignment, align_center());
    vertical_alignment = control_param_or_default(verticalAlignment, align_center());
}

const char* CoolButton::control_window_class() { return coolbutton_window_class; }

BOOL CoolButton::handle_control_message(Rollout*, UINT, WPARAM, LPARAM) { return FALSE; }

void CoolButton::apply_enabled_state() {
    if (!is_open() || !window) return;
    EnableWindow(window, enabled);
    repaint();
}

void CoolButton::repaint() {
    if (window) InvalidateRect(window, nullptr, TRUE);
}

void CoolButton::resize(int width, int height) {
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Value* CoolButton::get_property(Value** arg_list, int count) {
    if (!is_open() || !window) return ModuleControl::get_property(arg_list, count);
    Value* prop = arg_list[0];
    if (prop == n_width) return temporary_integer(client_size(window).cx);
    if (prop == n_height) return temporary_integer(client_size(window).cy);
    if (prop == n_images) return images ? images : undefined;  // undefined until an array is given
    if (prop == n_text) return new (GC_IN_HEAP) String(text.c_str());
    if (const ColorField* f = find_field(color_fields, prop)) return temporary_color(this->*f->field);
    if (const FlagField* f = find_field(flag_fields, prop)) return bool_result(this->*f->field);
    if (const PointField* f = find_field(point_fields, prop)) return temporary_point(this->*f->field);
    return ModuleControl::get_property(arg_list, count);
}

Value* CoolButton::set_property(Value** arg_list, int count) {
    if (!is_open() || !window) return ModuleControl::set_property(arg_list, count);
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    // Each branch converts before it stores, so a value that does not
    // convert changes nothing.
    if (prop == n_width) {
        resize(value->to_int(), client_size(window).cy);
    } else if (prop == n_height) {
        resize(client_size(window).cx, value->to_int());
    } else if (prop == n_images) {
        if (value->tag == &Array_class) build_image_list(value);
    } else if (prop == n_text) {
        text = value->to_string();
    } else if (prop == Name::intern("tooltip")) {
        set_tooltip(value->to_string());
    } else if (const ColorField* f = find_field(color_fields, prop)) {
        this->*f->field = value->to_colorref();
    } else if (const FlagField* f = find_field(flag_fields, prop)) {
        this->*f->field = value->to_bool();
    } else if (const PointField* f = find_field(point_fields, prop)) {
        this->*f->field = value->to_point2();
    } else {
        return ModuleControl::set_property(arg_list, count);
    }
    repaint();
    return value;
}

void CoolButton::gc_trace() {
    ModuleControl::gc_trace();
    gc_mark(horizontal_alignment);
    gc_mark(vertical_alignment);
    gc_mark(images);
}
