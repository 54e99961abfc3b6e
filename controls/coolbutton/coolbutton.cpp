// The CoolButton object: defaults, creation parameters, properties and
// clean-up.

#include "coolbutton.h"

#include "frame/metaclasses.h"
#include "frame/module_state.h"
#include "frame/property_table.h"

#include "max/maxapi.h"
#include "maxscript/maxscript.h"

namespace {

// Names are interned, so this object and the align_center of the painting code stand for the same
// value and can be compared by pointer.
const InternedName align_center{"align_center"};

// Temporary results of a property read.
Value* temporary_result(COLORREF c) {
    // A COLORREF keeps red in its lowest byte, so 0x00FF8000 becomes red 0, green 128, blue 255.
    return new (GC_ON_STACK) ColorValue(GetRValue(c), GetGValue(c), GetBValue(c));
}
Value* temporary_result(Point2 p) { return new (GC_ON_STACK) Point2Value(p); }
// Has a name of its own because an int or LONG would convert equally well to COLORREF and to bool,
// which makes a call to temporary_result ambiguous.
Value* temporary_integer(int i) { return new (GC_ON_STACK) Integer(i); }
Value* temporary_result(bool b) { return bool_result(b); }

// The member's type picks the overload in set_field, so a setting of a new type needs both a
// convert and a temporary_result.
void convert(Value* v, COLORREF& to) { to = v->to_colorref(); }
void convert(Value* v, Point2& to) { to = v->to_point2(); }
void convert(Value* v, bool& to) { to = v->to_bool(); }

// A stored setting, read and set through its member.
template <auto field>
Value* get_field(CoolButton& b) {
    // The member is a template argument, so each setting gets a function of its own that a table
    // row can name.
    return temporary_result(b.*field);
}
template <auto field>
Value* set_field(CoolButton& b, Value* v) {
    convert(v, b.*field);
    return v;
}
template <auto field>
Property<CoolButton> field_property(const char* name, ValueMetaClass* parameter_class) {
    // A null parameter_class, as for "state", makes the row a property only: read_parameters skips
    // it.
    return {name, get_field<field>, set_field<field>, parameter_class};
}

// A client rectangle starts at 0,0. The zeroed RECT makes a failed call answer 0 by 0.
SIZE client_size(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// The flags keep position, stacking order and activation, so the zeros are ignored. The window has
// no frame, so the outer size set here equals the client size the getters read. A change of size
// brings WM_SIZE, which refits the tooltip.
void resize(HWND window, SIZE size) {
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The properties of an open button; every set repaints it after. The
// settings that are also creation parameters come first, in the order the
// parameters are read: alwaysShowBorder after alwaysDrawBorder, so it wins
// when both are given.
const Property<CoolButton> properties[] = {
    field_property<&CoolButton::back_color>("backColor", &Color_class),
    field_property<&CoolButton::text_color>("textColor", &Color_class),
    field_property<&CoolButton::border_color1>("borderColor1", &Color_class),
    field_property<&CoolButton::border_color2>("borderColor2", &Color_class),
    field_property<&CoolButton::back_color_over>("backColorOver", &Color_class),
    field_property<&CoolButton::text_color_over>("textColorOver", &Color_class),
    field_property<&CoolButton::back_color_disabled>("backColorDisabled", &Color_class),
    field_property<&CoolButton::text_color_disabled1>("textColorDisabled1", &Color_class),
    field_property<&CoolButton::text_color_disabled2>("textColorDisabled2", &Color_class),
    field_property<&CoolButton::back_color_down>("backColorDown", &Color_class),
    field_property<&CoolButton::text_color_down>("textColorDown", &Color_class),
    field_property<&CoolButton::check_button>("checkButton", &Boolean_class),
    field_property<&CoolButton::checked>("checked", &Boolean_class),
    field_property<&CoolButton::always_draw_border>("alwaysDrawBorder", &Boolean_class),
    field_property<&CoolButton::always_draw_border>("alwaysShowBorder", &Boolean_class),
    field_property<&CoolButton::text_offset>("textOffset", &Point2_class),
    field_property<&CoolButton::text_down_offset>("textDownOffset", &Point2_class),
    field_property<&CoolButton::text_padding>("textPadding", &Point2_class),
    field_property<&CoolButton::checked>("state", nullptr),
    {"width", [](CoolButton& b) { return temporary_integer(client_size(b.window).cx); },
     [](CoolButton& b, Value* v) {
         // The other extent is read back and kept: setting width to 150 on a 100 by 24 button
         // gives 150 by 24.
         resize(b.window, {v->to_int(), client_size(b.window).cy});
         return v;
     }},
    {"height", [](CoolButton& b) { return temporary_integer(client_size(b.window).cy); },
     [](CoolButton& b, Value* v) {
         resize(b.window, {client_size(b.window).cx, v->to_int()});
         return v;
     }},
    // undefined until an array is given; a value of another class changes nothing
    {"images", [](CoolButton& b) { return b.images ? b.images : undefined; },
     [](CoolButton& b, Value* v) {
         // build_image_list casts to Array without a test of its own, so the class is checked
         // first.
         if (v->tag == &Array_class) b.build_image_list(v);
         return v;
     }},
    {"text", [](CoolButton& b) -> Value* { return new (GC_IN_HEAP) String(b.text.c_str()); },
     [](CoolButton& b, Value* v) {
         // Painting draws this copy, so the repaint after the set shows the new text; while there
         // is an image list, no text is drawn.
         b.text = v->to_string();
         return v;
     }},
    {"tooltip", nullptr,
     [](CoolButton& b, Value* v) {
         b.set_tooltip(v->to_string());
         return v;
     }},
};

}  // namespace

// The defaults come from the host's colours and hold until a parameter or a property set replaces
// them. Light first and dark second gives a raised border, which painting swaps when the button is
// down. Disabled text is drawn in the light edge colour, then in the dark one a pixel up and to
// the left, for an engraved look.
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
    horizontal_alignment = vertical_alignment = align_center;
}

// A destroyed window has already set the handle to null in on_nc_destroy. For one that still
// exists, zero user data makes the window procedure pass its messages to DefWindowProcA.
CoolButton::~CoolButton() {
    // The windows belong to the rollout's window; a window that outlives
    // its object must not reach it any more.
    if (window) SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

// Also false without a parent rollout. The property methods and apply_enabled_state ask this
// before they use the window.
bool CoolButton::is_open() const { return parent_rollout && parent_rollout->is_open(); }

// The order matters: images come before the layout, which takes its size from them, and the window
// before the tooltip, which set_tooltip does not create without one.
void CoolButton::create_control_windows(Rollout* ro, HWND parent, HINSTANCE, int& current_y) {
    // The caption is evaluated each time a window is made, so it replaces a text that a script set
    // on an earlier one.
    text = caption->eval()->to_string();
    // A new window starts without the pointer, whatever the last one saw.
    hover = pressed = false;
    next_id();
    parent_rollout = ro;
    Value* images_param = control_param(images);
    // With no array given, an image list built earlier stays in use.
    if (images_param->tag == &Array_class) build_image_list(images_param);

    layout_data pos;
    setup_layout(ro, &pos, current_y);
    // One image's size replaces the default extent, so 24 by 20 images give a 24 by 20 button.
    // process_layout_params runs afterwards so that explicit layout parameters still win.
    if (image_list) {
        int width = 0, height = 0;
        ImageList_GetIconSize(image_list.get(), &width, &height);
        pos.width = width;
        pos.height = height;
    }
    process_layout_params(ro, &pos, current_y);

    // The last argument reaches on_create, which stores it as user data and sets the window member
    // before this call returns.
    window = CreateWindowExA(0, coolbutton_window_class, text.c_str(), WS_CHILD | WS_VISIBLE, pos.left, pos.top,
                             pos.width, pos.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_ID)),
                             module_state().instance, this);
    if (!window) throw RuntimeError("Cannot create the CoolButton window of ", name);

    Value* tooltip_param = control_param(tooltip);
    // Only a String counts here, whereas the tooltip property converts whatever it is given.
    if (tooltip_param->tag == &String_class) set_tooltip(tooltip_param->to_string());
    read_parameters();
}

// Walks the property table, so a row with a parameter class is at once a creation parameter. A
// missing value or one of another class raises no error and leaves the setting as it was.
void CoolButton::read_parameters() {
    for (const Property<CoolButton>& p : properties) {
        if (!p.parameter_class) continue;
        Value* v = _get_control_param(control_params, control_param_count, p.name);
        // With alwaysDrawBorder:true and alwaysShowBorder:false, the shared member becomes true,
        // then false, and ends as false.
        if (v->tag == p.parameter_class) p.set(*this, v);
    }
    // The alignments have no table row and are read here alone. With 100 pixels of room, a text of
    // 40 and padding 4, centred text starts at 30, right-aligned text at 56, and any other name
    // puts it at 4.
    horizontal_alignment = control_param_or_default(horizontalAlignment, align_center);
    vertical_alignment = control_param_or_default(verticalAlignment, align_center);
}

const char* CoolButton::control_window_class() { return coolbutton_window_class; }

// The button's own window procedure raises the script events, so nothing is left to handle for the
// parent.
BOOL CoolButton::handle_control_message(Rollout*, UINT, WPARAM, LPARAM) { return FALSE; }

void CoolButton::apply_enabled_state() {
    if (!is_open() || !window) return;
    // visual_state asks the window whether it is enabled, so the repaint has to follow this call.
    EnableWindow(window, enabled);
    repaint();
}

void CoolButton::repaint() {
    // This only marks the area; painting happens at the next WM_PAINT, so several sets in a row
    // can share one paint.
    if (window) InvalidateRect(window, nullptr, TRUE);
}

Value* CoolButton::get_property(Value** arg_list, int count) {
    // A closed button, an unknown name and a row without a getter, such as tooltip, all end in the
    // base class.
    const Property<CoolButton>* own = is_open() && window ? find_property(properties, arg_list[0]) : nullptr;
    Value* v = own && own->get ? own->get(*this) : nullptr;
    return v ? v : ModuleControl::get_property(arg_list, count);
}

// Each set converts before it stores, so a value that does not convert
// changes nothing.
Value* CoolButton::set_property(Value** arg_list, int count) {
    // The name is the second argument here and the value the first, unlike in get_property. While
    // the button is closed the base class gets the call and the stored settings stay unchanged.
    const Property<CoolButton>* own = is_open() && window ? find_property(properties, arg_list[1]) : nullptr;
    if (!own) return ModuleControl::set_property(arg_list, count);
    Value* result = own->set(*this, arg_list[0]);
    repaint();
    return result;
}

// Every script value held in a member must be marked here, or a collection could free it while the
// button still uses it. The pointers may be null: images until an array is given, the alignments
// while the object is being built.
void CoolButton::gc_trace() {
    ModuleControl::gc_trace();
    gc_mark(horizontal_alignment);
    gc_mark(vertical_alignment);
    gc_mark(images);
}
