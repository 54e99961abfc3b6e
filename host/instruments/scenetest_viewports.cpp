// `scenetest` functions of the host's viewport and command modes, for tests
// and examples:
//
//   scenetest.viewport()                 the viewport's window handle (shown on first use)
//   scenetest.setSubObjects #([x,y], ...) the edited object's sub-objects, in the
//                                        viewport's client coordinates (#() for none)
//   scenetest.activeViewport()           the active viewport's handle, 0 for none
//   scenetest.commandModeId()            the current command mode's id, 0 for none
//   scenetest.viewportsHeld()            viewports got and not given back
//
// It also makes the viewport report what a mode's mouse handler throws to
// the listener, as the rollouts report their handlers' errors.

#include "rollouts/rollout_host.h"

#include "max/maxapi.h"
#include "maxscript/values.h"

#include <cmath>

namespace {

void report_mouse_error() { report_current_exception(Name::intern("viewport"), Name::intern("mouseProc")); }

[[maybe_unused]] const bool reporter_installed = (SetMouseErrorReporter(report_mouse_error), true);

Value* viewport_cf(Value**, int count) {
    check_arg_count(scenetest.viewport, 0, count);
    return handle_value(HostViewportWindow());
}

Value* setSubObjects_cf(Value** arg_list, int count) {
    check_arg_count(scenetest.setSubObjects, 1, count);
    if (arg_list[0]->tag != &Array_class) throw TypeError("scenetest.setSubObjects", arg_list[0], &Array_class);
    std::vector<POINT> points;
    for (Value* v : static_cast<Array*>(arg_list[0])->data) {
        Point2 p = v->to_point2();
        points.push_back({std::lround(p.x), std::lround(p.y)});
    }
    SetEditedSubObjects(points);
    return ok;
}

Value* activeViewport_cf(Value**, int count) {
    check_arg_count(scenetest.activeViewport, 0, count);
    return handle_value(HostActiveViewport());
}

Value* commandModeId_cf(Value**, int count) {
    check_arg_count(scenetest.commandModeId, 0, count);
    CommandMode* mode = GetCOREInterface()->GetCommandMode();
    return Integer::intern(mode ? mode->ID() : 0);
}

Value* viewportsHeld_cf(Value**, int count) {
    check_arg_count(scenetest.viewportsHeld, 0, count);
    return Integer::intern(HostViewportsHeld());
}

#define SCENETEST(name) Primitive name##_pf(#name, "scenetest", name##_cf)
SCENETEST(viewport);
SCENETEST(setSubObjects);
SCENETEST(activeViewport);
SCENETEST(commandModeId);
SCENETEST(viewportsHeld);
#undef SCENETEST

}  // namespace
