#include "toolbar_control.h"

#include "frame/metaclasses.h"
#include "frame/module_state.h"

#include "maxscript/maxscript.h"

#include <algorithm>

namespace {

constexpr int default_width = 90;
constexpr int default_height = 30;

// The toolbar settings, as parameters and as properties.
Value* n_numrows() { return Name::intern("numrows"); }
Value* n_topborder() { return Name::intern("topborder"); }
Value* n_bottomborder() { return Name::intern("bottomborder"); }

bool is_setting(Value* name) { return name == n_numrows() || name == n_topborder() || name == n_bottomborder(); }

// One setting to the toolbar; the value converts as the setting needs.
void apply_setting(ICustToolbar* toolbar, Value* name, Value* value) {
    if (name == n_numrows())
        toolbar->SetNumRows(value->to_int());
    else if (name == n_topborder())
        toolbar->SetTopBorder(value->to_bool());
    else if (name == n_bottomborder())
        toolbar->SetBottomBorder(value->to_bool());
}

char tooltip_text[] = "Do Nothing Up";

}  // namespace

ToolbarControl::ToolbarControl(Value* name, Value* caption, Value** params, int count)
    : ModuleControl(name, caption, params, count, ToolbarControl_class, "Toolbar:%s") {}

void ToolbarControl::create_control_windows(Rollout* ro, HWND parent, HINSTANCE, int& current_y) {
    // The interface of an earlier opening goes back before this one's is taken.
    toolbar.reset();
    toolbar_window = nullptr;
    tool_identities.clear();
    next_id();
    parent_rollout = ro;

    layout_data pos = declared_layout(ro, current_y, default_width, default_height);

    toolbar_window = CreateWindowExA(0, "CustToolbar", nullptr, WS_CHILD | WS_VISIBLE, pos.left, pos.top, pos.width,
                                     pos.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_ID)),
                                     module_state().instance, nullptr);
    toolbar.reset(GetICustToolbar(toolbar_window));
    if (!toolbar) return;

    Value* strip = control_param(images);
    if (strip->tag == &Array_class && static_cast<Array*>(strip)->size() == 3) {
        images.reset();
        images = make_toolbar_images(strip);
        CustToolbarRef view(images ? GetICustToolbar(toolbar_window) : nullptr);
        if (view) view->SetImage(images.get());
    }
    for (Value* setting : {n_numrows(), n_topborder(), n_bottomborder()}) {
        Value* value = _get_control_param(control_params, control_param_count, setting);
        if (value != unsupplied) apply_setting(toolbar.get(), setting, value);
    }
}

// The host alone reads this name; the window is a "CustToolbar" all the same.
const char* ToolbarControl::control_window_class() { return "DragCtrl"; }

BOOL ToolbarControl::handle_control_message(Rollout*, UINT message, WPARAM, LPARAM lParam) {
    auto* request = reinterpret_cast<NMTTDISPINFOA*>(lParam);
    if (message == WM_NOTIFY && request && request->hdr.code == TTN_NEEDTEXTA && request->hdr.idFrom == 0)
        request->lpszText = tooltip_text;
    return FALSE;
}

ICustToolbar* ToolbarControl::live_toolbar() {
    if (!toolbar || !toolbar_window || control_window() != toolbar_window) return nullptr;
    return toolbar.get();
}

int ToolbarControl::tool_id(Value* identity) {
    auto known = std::find(tool_identities.begin(), tool_identities.end(), identity);
    if (known == tool_identities.end()) known = tool_identities.insert(known, identity);
    return static_cast<int>(known - tool_identities.begin()) + 1;
}

void ToolbarControl::gc_trace() {
    ModuleControl::gc_trace();
    for (Value* identity : tool_identities) gc_mark(identity);
}

Value* ToolbarControl::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    if (prop == n_width || prop == n_height) return window_extent(prop);
    return RolloutControl::get_property(arg_list, count);
}

Value* ToolbarControl::set_property(Value** arg_list, int count) {
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    if (prop == n_width || prop == n_height) {
        if (control_window()) set_window_extent(prop, value->to_int());  // converts nothing while closed
        return value;
    }
    if (is_setting(prop)) {
        if (ICustToolbar* t = live_toolbar()) apply_setting(t, prop, value);
        return value;
    }
    return RolloutControl::set_property(arg_list, count);
}
