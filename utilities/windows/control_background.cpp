// controls.setBackgroundColor: the background brush of a control's window
// class.

#include "window_functions.h"

#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

#include <set>

namespace {

// The brushes controls.setBackgroundColor made that a window class still
// holds; they stay with their classes while the module is loaded.
std::set<HBRUSH>& background_brushes() {
    static std::set<HBRUSH> brushes;
    return brushes;
}

}  // namespace

Value* controls_setBackgroundColor_cf(Value** arg_list, int count) {
    check_arg_count(controls.setBackgroundColor, 2, count);
    if (!arg_list[0]->is_rolloutcontrol()) return undefined;
    auto* control = static_cast<RolloutControl*>(arg_list[0]);
    // A control that never joined a rollout has no window to find at all;
    // one whose rollout is closed simply has none now.
    if (!control->parent_rollout) return undefined;
    HWND window = control->control_window();
    if (!window) return ok;
    // The class keeps the brush for all its windows from now on. The brush
    // it held before is deleted only when this module made it: a script that
    // recolours in a handler would otherwise run out of GDI objects.
    HBRUSH brush = CreateSolidBrush(arg_list[1]->to_colorref());
    if (!brush) return ok;
    auto previous = reinterpret_cast<HBRUSH>(
        SetClassLongPtrA(window, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brush)));
    std::set<HBRUSH>& made = background_brushes();
    made.insert(brush);
    if (made.erase(previous)) DeleteObject(previous);
    return ok;
}
