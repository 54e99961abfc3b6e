#include "pick_sub_object.h"

#include "script_function.h"

#include "maxscript/maxscript.h"

#include <memory>

namespace {

// A viewport got from the core, given back when it goes.
struct ViewportReleaser {
    Interface* core;
    void operator()(ViewExp* viewport) const { core->ReleaseViewport(viewport); }
};
using ViewportRef = std::unique_ptr<ViewExp, ViewportReleaser>;

ViewportRef viewport_of(Interface* core, HWND hwnd) { return ViewportRef(core->GetViewport(hwnd), {core}); }

}  // namespace

SubObjectPickMouseCallBack::SubObjectPickMouseCallBack() : core_(GetCOREInterface()) {}

int SubObjectPickMouseCallBack::proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) {
    switch (msg) {
        case MOUSE_POINT: return on_point(hwnd, point, m);
        case MOUSE_MOVE:
        case MOUSE_FREEMOVE: on_move(hwnd, m); return TRUE;
        case MOUSE_ABORT: core_->PopCommandMode(); return TRUE;
        default: return TRUE;
    }
}

// Point 0 is the press that starts the sequence; every release after it is
// a click.
int SubObjectPickMouseCallBack::on_point(HWND hwnd, int point, IPoint2 m) {
    if (point <= 0) return TRUE;
    {
        ViewportRef viewport = viewport_of(core_, hwnd);
        core_->MakeActiveViewport(hwnd);
        last_hit_ = hit_test(m, viewport.get());
    }
    // The script may call pickSubObject again and replace the text: the
    // call has copied it into its own stream before any script runs.
    if (call_script_function(callback_text.c_str(), last_hit_) != 0) return TRUE;
    core_->PopCommandMode();
    return FALSE;
}

void SubObjectPickMouseCallBack::on_move(HWND hwnd, IPoint2 m) {
    ViewportRef viewport = viewport_of(core_, hwnd);
    bool over_sub_object = hit_test(m, viewport.get()) >= 0;
    SetCursor(over_sub_object ? core_->GetSysCursor(SYSCUR_SELECT) : LoadCursorA(nullptr, IDC_ARROW));
}

// The index of the closest sub-object at m, or -1 for none.
int SubObjectPickMouseCallBack::hit_test(IPoint2 m, ViewExp* viewport) {
    if (!viewport) return -1;
    viewport->ClearSubObjHitList();
    core_->SubObHitTest(core_->GetTime(), HITTYPE_POINT, 0, 0, &m, viewport);
    if (viewport->NumSubObjHits() <= 0) return -1;
    HitRecord* closest = viewport->GetSubObjHitList().ClosestHit();
    return closest ? static_cast<int>(closest->hitInfo) : -1;
}

MouseCallBack* SubObjectPickMode::MouseProc(int* numPoints) {
    *numPoints = points_accepted;
    return &mouse;
}

BOOL SubObjectPickMode::ChangeFG(CommandMode* oldMode) { return !oldMode || oldMode->ChangeFGProc() != CHANGE_FG_SELECTED; }

Value* pickSubObject_cf(Value** arg_list, int count) {
    check_arg_count(PickSubObject, 1, count);
    sub_object_pick_mode.mouse.callback_text = arg_list[0]->to_string();
    GetCOREInterface()->PushCommandMode(&sub_object_pick_mode);
    return ok;
}
