// The `toolbar` rollout control: one of the host's custom toolbars
// ("CustToolbar") in a rollout, filled at run time by toolbar.addTool.
//
// The control keeps no tools of its own: the toolbar window holds them, so
// a reopened rollout shows a fresh toolbar with only the declared
// parameters applied. It owns the image list the toolbar draws from and
// the toolbar interface of its latest window; both go with the control.
#pragma once

#include "toolbar_images.h"

#include "frame/control_class.h"

#include "max/maxapi.h"

#include <vector>

class ToolbarControl : public ModuleControl {
public:
    ToolbarControl(Value* name, Value* caption, Value** params, int count);

    void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) override;
    const char* control_window_class() override;
    BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;

    // The toolbar while the window this control made is still in its open
    // rollout, else null: an interface is never used once its window is
    // gone (the rollout closed, or the window was destroyed).
    ICustToolbar* live_toolbar();

    // The id of the button that identity names in this window's toolbar:
    // the same value object always the same id, each other one a new id.
    int tool_id(Value* identity);

    void gc_trace() override;

private:
    HWND toolbar_window = nullptr;
    // Declared before the image list, so the list is destroyed first and the
    // interface given back after it.
    CustToolbarRef toolbar;
    ScopedImageList images;
    // The values that name the buttons of the latest window; a button's id
    // is its value's place here plus one (0 is the separators'). An address
    // would not do: it does not fit a tool id on 64 bits, and a collected
    // value's address goes to the next. So the values stay marked until the
    // next opening (or the control's end), and no other value can come to
    // stand for one of them meanwhile.
    std::vector<Value*> tool_identities;
};
