// toolbar.addTool appends push buttons, check buttons and separators to a
// toolbar; toolbar.removeTools checks its arguments and removes nothing.
//
// The arguments convert whether or not the rollout is open, so a wrong
// value raises the same error either way. A toolbar without a window (its
// rollout not open) takes no tool: the call answers ok and touches no
// interface.

#include "toolbar_control.h"
#include "toolbar_functions.h"

#include "frame/interned_name.h"
#include "frame/metaclasses.h"

#include "maxscript/maxscript.h"

namespace {

const InternedName seperator_kind{"seperator"};  // the script's spelling
const InternedName pushbutton_kind{"pushbutton"};
const InternedName checkbutton_kind{"checkbutton"};

constexpr int default_separator_width = 3;
constexpr int button_width = 22, button_height = 20;
constexpr int separator_height = 16;
constexpr int image_width = 16, image_height = 15;

ToolbarControl* toolbar_arg(const char* function, Value* value) {
    if (value->tag != &ToolbarControl_class) throw TypeError(function, value, &ToolbarControl_class);
    return static_cast<ToolbarControl*>(value);
}

ToolItem separator(int width) {
    ToolItem tool{};
    tool.kind = CTB_SEPARATOR;
    tool.width = width;
    tool.height = separator_height;
    tool.orientation = CTB_ALL_ORIENTATIONS;
    tool.visible = 1;
    return tool;
}

// Script image indices count from 1; the toolbar's from 0, -1 for none.
// The record without its id, which the control gives when its toolbar takes the button.
ToolItem button(int kind, Value** arg_list) {
    ToolItem tool{};
    tool.kind = kind;
    tool.width = button_width;
    tool.height = button_height;
    tool.orientation = CTB_ALL_ORIENTATIONS;
    tool.image_up = arg_list[3]->to_int() - 1;
    tool.image_down = arg_list[4]->to_int() - 1;
    tool.image_up_disabled = arg_list[5]->to_int() - 1;
    tool.image_down_disabled = arg_list[6]->to_int() - 1;
    tool.image_width = image_width;
    tool.image_height = image_height;
    return tool;
}

void add_separator(ToolbarControl* control, Value** arg_list, int count) {
    int width = count >= 3 ? arg_list[2]->to_int() : default_separator_width;
    if (ICustToolbar* toolbar = control->live_toolbar()) toolbar->AddTool(separator(width), -1);
}

// The button is in the toolbar before its highlight colour converts: a
// colour that does not convert leaves it there, not highlighted.
void add_button(ToolbarControl* control, int kind, Value** arg_list, int count) {
    if (count < 7) return;
    ToolItem tool = button(kind, arg_list);
    if (ICustToolbar* toolbar = control->live_toolbar()) {
        // The value object itself names the button: the same object, the same button.
        tool.id = control->tool_id(arg_list[2]);
        toolbar->AddTool(tool, -1);
    }
    COLORREF highlight = host_color(COLOR_ID_HIGHLIGHT);
    if (count >= 8) highlight = arg_list[7]->to_colorref();
    ICustToolbar* toolbar = control->live_toolbar();
    if (!toolbar) return;
    if (CustButtonRef added{toolbar->GetICustButton(tool.id)}) {
        added->SetCheckHighlight(TRUE);
        added->SetHighlightColor(highlight);
    }
}

}  // namespace

Value* toolbar_addTool_cf(Value** arg_list, int count) {
    if (count < 2) throw ArgCountError("toolbar.addTool", 2, count);
    ToolbarControl* control = toolbar_arg("toolbar.addTool", arg_list[0]);
    Value* kind = arg_list[1];
    if (kind == seperator_kind)
        add_separator(control, arg_list, count);
    else if (kind == pushbutton_kind)
        add_button(control, CTB_PUSHBUTTON, arg_list, count);
    else if (kind == checkbutton_kind)
        add_button(control, CTB_CHECKBUTTON, arg_list, count);
    return ok;
}

Value* toolbar_removeTools_cf(Value** arg_list, int count) {
    check_arg_count(toolbar.removeTools, 2, count);
    toolbar_arg("toolbar.removeTools", arg_list[0]);
    return ok;
}
