// What the module's four rollout control classes share: the script class a
// control belongs to, the class queries scripts make of it, its printed
// form and the factory its rollout keyword calls.
//
// A control class derives from ModuleControl, passing its metaclass and
// print format, and installs make_control<ItsClass> as the keyword's
// factory. Its own clean-up belongs in its destructor: the base's destroy
// runs the destructors and gives the memory back to the collector.
//
// Every control object lives on the collected heap; what differs is how its
// window finds what it works on, and what keeps that alive while the
// window is there. Each control shows its model where it sets it up:
//
//   CoolButton  the collected object in the window's user data
//               (coolbutton_window.cpp). The window procedure reaches the
//               control itself; the control traces its own values, the
//               window is cut loose in WM_NCDESTROY and in the destructor,
//               and each message that raises events roots the control for
//               its length (ButtonEvents).
//   splitter    a C++ object owned by its window ("DragCtrl", drag_ctrl.cpp),
//               found through a table and the property "IDRAGCTRL". It holds
//               no script value; the rollout control reads and sets it
//               through IDragCtrl and keeps nothing of its own but the
//               window handle. The object deletes itself after WM_NCDESTROY,
//               once no call of it that may re-enter is running.
//   tabctrl     the collected object found through the property
//               "TABCTRLPROP" of the system tab window whose procedure it
//               replaced (tab_control.cpp, take_over_window). The window
//               holds the control, so the control protects itself from the
//               collector until it lets go of the window.
//   toolbar     the host's interfaces: the control holds the host toolbar's
//               ICustToolbar (CustToolbarRef) and the image list it draws
//               from, for its latest window only; the window knows nothing
//               of the control (toolbar_control.cpp).
#pragma once

#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

#include <new>

class ModuleControl : public RolloutControl {
public:
    // The class queries: classOf and superClassOf take no argument beyond
    // the control, isKindOf exactly one; any other count is the script's
    // count error, counted with the control itself.
    Value* classOf_vf(Value** arg_list, int count) override;
    Value* superClassOf_vf(Value** arg_list, int count) override;
    Value* isKindOf_vf(Value** arg_list, int count) override;
    BOOL is_kind_of(ValueMetaClass* cls) override;
    void sprin1(CharStream* s) override;

protected:
    // The layout of a control sized by its width: and height: parameters
    // (as integers; 90 by 30 when absent), then the host's layout
    // parameters.
    layout_data declared_layout(Rollout* ro, int current_y);

    // The control's window in its rollout's window: its width or its height
    // (which is n_width or n_height) in pixels, undefined while there is no
    // window.
    Value* window_extent(Value* which);
    // Gives the window that width or height, keeping its place and its
    // other extent and its place in the z-order; false while there is no
    // window (nothing changes then).
    bool set_window_extent(Value* which, int extent);

    // print_format has one %s, the item's name; it must outlive the control
    // (a string literal).
    ModuleControl(Value* name, Value* caption, Value** params, int count, ValueMetaClass& script_class,
                  const char* print_format);

private:
    const char* print_format;
};

// Host colour id: the colour the host's colour manager gives for it now.
// The controls take their default colours from it.
COLORREF host_color(int id);

// The factory of a rollout keyword: a Control on the collected heap. The
// host takes null for a control that could not be made, so a heap that
// yields no block gives null here; a block whose construction throws goes
// back to the collector and any other error reaches the script.
template <class Control>
RolloutControl* make_control(Value* name, Value* caption, Value** params, int count) {
    try {
        return new (GC_IN_HEAP) Control(name, caption, params, count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
