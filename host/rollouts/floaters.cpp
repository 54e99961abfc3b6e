// Rollout floaters: a top-level window holding rollouts, and the
// newRolloutFloater/addRollout/removeRollout/closeRolloutFloater primitives.

#include "rollout_host.h"

#include "max/maxapi.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>

namespace {

// Creates top-level tool windows that hold script rollouts stacked in one column, and gives
// scripts four primitives and a set of properties to work them. A floater and its window refer to
// each other: the window's user data holds the object and the object holds the handle, until
// WM_DESTROY clears both. Adding a rollout links it to the floater, fills its page, restacks the
// pages and then finishes opening it. Closing a floater closes its rollouts first and destroys the
// window last.
const char floater_window_class[] = "MxsRolloutFloater";
constexpr int default_place = -50;

bool is_name(Value* v, const char* text) { return v == Name::intern(text); }

// The floater is going: by close(), or by anyone destroying its window.
// Its rollouts' windows are children and go with it.
void forget_window(HWND hwnd, RolloutFloater* f) {
    // During CreateWindowExA the floater has no handle yet, so a WM_DESTROY from a failed creation
    // stops here and a floater that was not tracked is not untracked.
    if (f->window != hwnd) return;
    // With the user data cleared, later messages such as WM_NCDESTROY go to DefWindowProcA and no
    // longer reach an object the collector may free.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    f->window = nullptr;
    untrack_open(f);
}

LRESULT CALLBACK floater_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The object arrives as the last CreateWindowExA argument. Messages sent before this one, such
    // as WM_GETMINMAXINFO, find a null pointer and get default handling.
    if (message == WM_NCCREATE)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    auto* f = reinterpret_cast<RolloutFloater*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (f) switch (message) {
            // Returning 0 keeps DefWindowProcA from destroying the window itself; close() does
            // that after closing the rollouts.
            case WM_CLOSE: f->close(); return 0;
            case WM_DESTROY: forget_window(hwnd, f); break;
            case WM_SIZE: f->layout(); return 0;
            default: break;
        }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

const char* floater_class() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = floater_proc;
        wc.hInstance = runtime_instance();
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = floater_window_class;
        // A failed registration leaves the flag false, so the next floater tries again.
        registered = RegisterClassA(&wc) != 0;
    }
    return floater_window_class;
}

int client_width(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // A client rectangle starts at 0, so its right edge is the width.
    return r.right;
}

Value* point_value(int x, int y) { return new (GC_IN_HEAP) Point2Value(static_cast<float>(x), static_cast<float>(y)); }

// ---- primitives ----

Value* newRolloutFloater_cf(Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional < 3 || positional > 5) throw ArgCountError("newRolloutFloater", 3, positional);
    const char* title = arg_list[0]->to_string();
    int width = arg_list[1]->to_int(), height = arg_list[2]->to_int();
    // The default doubles as "not given": a script that passes -50 for one axis gets that axis
    // centred too.
    int x = positional > 3 ? arg_list[3]->to_int() : default_place;
    int y = positional > 4 ? arg_list[4]->to_int() : default_place;
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // Centres on the work area, which leaves out the taskbar: with an area from 0 to 1920 and a
    // width of 300, x is 810.
    if (x == default_place) x = area.left + (area.right - area.left - width) / 2;
    if (y == default_place) y = area.top + (area.bottom - area.top - height) / 2;

    ScopedAllocFrame frame;  // the title and the floater, until it is tracked as open
    // Rooted before the floater is allocated, because that allocation may run the collector.
    Value* title_value = root_in_frame(new (GC_IN_HEAP) String(title));
    auto* f = static_cast<RolloutFloater*>(root_in_frame(new (GC_IN_HEAP) RolloutFloater(title_value)));
    HWND hwnd = CreateWindowExA(WS_EX_TOOLWINDOW, floater_class(), title,
                                WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN, x, y,
                                width, height, GetCOREInterface()->GetMAXHWnd(), nullptr, runtime_instance(), f);
    if (!hwnd) throw RuntimeError("newRolloutFloater: cannot create the window for ", f);
    f->window = hwnd;
    track_open(f);
    ShowWindow(hwnd, SW_SHOW);
    return f;
}

Value* addRollout_cf(Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional != 2) throw ArgCountError("addRollout", 2, positional);
    Rollout* ro = rollout_arg("addRollout", arg_list[0]);
    Value* rolled_up = key_arg(rolledUp);
    // Set before add_rollout, whose layout reads it. An open rollout keeps its state, as
    // add_rollout will refuse it; a closed one added without rolledUp: starts unrolled.
    if (!ro->is_open()) ro->rolled_up = rolled_up != unsupplied && rolled_up->to_bool();
    floater_arg("addRollout", arg_list[1])->add_rollout(ro);
    return ok;
}

// removeRollout rollout [floater]: without a floater, from the one that
// holds it (the platform's command panel holds none here).
Value* removeRollout_cf(Value** arg_list, int count) {
    if (count != 1 && count != 2) throw ArgCountError("removeRollout", 2, count);
    Rollout* ro = rollout_arg("removeRollout", arg_list[0]);
    RolloutFloater* from = count == 2 ? floater_arg("removeRollout", arg_list[1]) : ro->rof;
    // A rollout that no floater holds is left alone, and the script still gets ok.
    if (from) from->remove_rollout(ro);
    return ok;
}

Value* closeRolloutFloater_cf(Value** arg_list, int count) {
    check_arg_count(closeRolloutFloater, 1, count);
    floater_arg("closeRolloutFloater", arg_list[0])->close();
    return ok;
}

Primitive newRolloutFloater_pf("newRolloutFloater", newRolloutFloater_cf);
Primitive addRollout_pf("addRollout", addRollout_cf);
Primitive removeRollout_pf("removeRollout", removeRollout_cf);
Primitive closeRolloutFloater_pf("closeRolloutFloater", closeRolloutFloater_cf);

}  // namespace

RolloutFloater::RolloutFloater(Value* title) : Value(&RolloutFloater_class), title(title) {}

void RolloutFloater::add_rollout(Rollout* ro) {
    if (!is_open()) throw RuntimeError("addRollout: the floater is closed: ", this);
    if (ro->is_open()) throw RuntimeError("addRollout: the rollout is already open: ", ro);
    rollouts.push_back(ro);
    // Linked before the page is filled, so code reached from fill_rollout already finds its
    // floater. If filling throws, both links are undone and the error goes on to the caller.
    ro->rof = this;
    try {
        fill_rollout(ro, window, true, client_width(window), 0);
    } catch (...) {
        rollouts.erase(std::remove(rollouts.begin(), rollouts.end(), ro), rollouts.end());
        ro->rof = nullptr;
        throw;
    }
    // The pages get their places and visibility before the opening is finished.
    layout();
    finish_opening(ro);
}

void RolloutFloater::remove_rollout(Rollout* ro) {
    // A rollout held by another floater, or by none, is ignored without an error.
    if (ro->rof != this) return;
    close_rollout(ro);
    layout();
}

void RolloutFloater::close() {
    if (!is_open()) return;
    // A copy, because looping over the live list while entries leave it would invalidate the
    // iterator.
    std::vector<Rollout*> held = rollouts;  // closing takes each out of the list
    for (Rollout* ro : held) close_rollout(ro);
    // DestroyWindow sends WM_DESTROY before it returns, so forget_window has cleared the handle
    // and untracked the floater by then. The test covers a window that went while its rollouts
    // were closing.
    if (window) DestroyWindow(window);
}

// Stacks the pages from the top at full client width, keeping their heights. Pages 100 and 60 high
// land at 0 and 100 + rollout_gap; a rolled-up page is hidden and takes no room.
void RolloutFloater::layout() {
    if (!is_open()) return;
    int width = client_width(window), y = 0;
    for (Rollout* ro : rollouts) {
        if (!ro->page) continue;
        ShowWindow(ro->page, ro->rolled_up ? SW_HIDE : SW_SHOW);
        if (ro->rolled_up) continue;
        RECT r{};
        GetWindowRect(ro->page, &r);
        // The rectangle is in screen coordinates, so just the difference of its edges is of use
        // here.
        int height = r.bottom - r.top;
        SetWindowPos(ro->page, nullptr, 0, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        y += height + rollout_gap;
    }
}

Value* RolloutFloater::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    if (is_name(prop, "title")) return title;
    if (prop == n_open) return bool_result(is_open());
    if (is_name(prop, "hwnd")) return handle_value(window);
    if (is_name(prop, "rollouts")) {
        // A new array, so a script that edits it does not change the floater's own list.
        auto* a = new (GC_IN_HEAP) Array(static_cast<int>(rollouts.size()));
        for (Rollout* ro : rollouts) a->append(ro);
        return a;
    }
    if (is_name(prop, "size") || is_name(prop, "pos")) {
        if (!is_open()) return undefined;
        RECT r{};
        GetWindowRect(window, &r);
        return is_name(prop, "size") ? point_value(r.right - r.left, r.bottom - r.top) : point_value(r.left, r.top);
    }
    throw UnknownPropertyError(prop, this);
}

Value* RolloutFloater::set_property(Value** arg_list, int count) {
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    if (is_name(prop, "title")) {
        const char* text = value->to_string();
        title = new (GC_IN_HEAP) String(text);
        if (is_open()) SetWindowTextA(window, text);
    } else if (is_name(prop, "size") || is_name(prop, "pos")) {
        Point2 p = value->to_point2();
        // Fractions are cut off toward zero: 12.9 becomes 12.
        int a = static_cast<int>(p.x), b = static_cast<int>(p.y);
        UINT keep = is_name(prop, "size") ? SWP_NOMOVE : SWP_NOSIZE;
        // The pair is passed as both position and size, and the flag in keep makes Windows ignore
        // one of them. For size [300,200], SWP_NOMOVE discards the position.
        if (is_open()) SetWindowPos(window, nullptr, a, b, a, b, keep | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (prop == n_open || is_name(prop, "hwnd") || is_name(prop, "rollouts")) {
        // Properties that can be read but not set get their own error, distinct from unknown
        // names.
        throw AccessorError(this, prop);
    } else {
        throw UnknownPropertyError(prop, this);
    }
    return value;
}

void RolloutFloater::gc_trace() {
    gc_mark(title);
    // The list refers to the rollouts by plain pointers, so marking them here keeps them alive as
    // long as the floater.
    for (Rollout* ro : rollouts) gc_mark(ro);
}

void RolloutFloater::sprin1(CharStream* s) {
    s->puts("RolloutFloater:");
    title->sprint(s);
}
