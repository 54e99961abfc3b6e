#include "toolbar_control.h"

#include "frame/metaclasses.h"
#include "frame/module_state.h"
#include "frame/property_table.h"

#include "maxscript/maxscript.h"

#include <algorithm>

namespace {

// The toolbar settings, as parameters and as properties: each set on the
// toolbar's interface, its value converted as the setting needs; a read is
// the base's.
const Property<ICustToolbar> settings[] = {
    {"numrows", nullptr,
     [](ICustToolbar& t, Value* v) {
         t.SetNumRows(v->to_int());
         return v;
     }},
    {"topborder", nullptr,
     [](ICustToolbar& t, Value* v) {
         t.SetTopBorder(v->to_bool());
         return v;
     }},
    {"bottomborder", nullptr,
     [](ICustToolbar& t, Value* v) {
         t.SetBottomBorder(v->to_bool());
         return v;
     }},
};

char tooltip_text[] = "Do Nothing Up";

}  // namespace

ToolbarControl::ToolbarControl(Value* name, Value* caption, Value** params, int count)
    : ModuleControl(name, caption, params, count, ToolbarControl_class, "Toolbar:%s") {}

// The ownership model of the toolbar (frame/control_class.h): the host's
// interfaces, held by the control for its latest window.
void ToolbarControl::create_control_windows(Rollout* ro, HWND parent, HINSTANCE, int& current_y) {
    // The interface of an earlier opening goes back before this one's is taken.
    toolbar.reset();
    toolbar_window = nullptr;
    tool_identities.clear();
    next_id();
    parent_rollout = ro;

    layout_data pos = declared_layout(ro, current_y);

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
    for (const Property<ICustToolbar>& setting : settings) {
        Value* value = _get_control_param(control_params, control_param_count, setting.name);
        if (value != unsupplied) setting.set(*toolbar, value);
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
    if (const Property<ICustToolbar>* setting = find_property(settings, prop)) {
        if (ICustToolbar* t = live_toolbar()) setting->set(*t, value);
        return value;
    }
    return RolloutControl::set_property(arg_list, count);
}
