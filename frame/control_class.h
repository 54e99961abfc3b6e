// What the module's four rollout control classes share: the script class a
// control belongs to, the class queries scripts make of it, its printed
// form and the factory its rollout keyword calls.
//
// A control class derives from ModuleControl, passing its metaclass and
// print format, and installs make_control<ItsClass> as the keyword's
// factory. Its own clean-up belongs in its destructor: the base's destroy
// runs the destructors and gives the memory back to the collector.
#pragma once

#include "frame/heap_new.h"

#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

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

// The factory of a rollout keyword: a Control on the collected heap, null
// when the heap yields no block; a block whose construction throws goes
// back to the collector and the error reaches the script.
template <class Control>
RolloutControl* make_control(Value* name, Value* caption, Value** params, int count) {
    return heap_new<Control>(name, caption, params, count);
}
