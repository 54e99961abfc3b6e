// The `splitter` rollout control (script class DragControl): one
// "DragCtrl" window in a rollout, set up from the item's parameters, whose
// notifications become the events dragging, dragdone and doubleclick.
// The window itself is drag_ctrl.h.
//
// Its settings live in the window's object only. While the rollout is not
// open, the splitter's own properties read undefined and their sets do
// nothing and convert nothing (width and height included, and clipto, which
// an open splitter does not read back), and a reopened rollout starts from
// the declared parameters again.
#pragma once

#include "frame/control_class.h"

class IDragCtrl;

class DragControl : public ModuleControl {
public:
    DragControl(Value* name, Value* caption, Value** params, int count);

    void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) override;
    const char* control_window_class() override;
    BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) override;
    void apply_enabled_state() override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;

private:
    Value* parameter(Value* key) const;  // unsupplied when not declared
    DWORD declared_flags() const;
    COLORREF declared_colour(Value* key, int host_colour_id) const;
    IDragCtrl* drag_ctrl();

    HWND splitter_window = nullptr;  // made by the last opening of the rollout
};
