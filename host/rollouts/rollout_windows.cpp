// A rollout's window: opening and filling it, the dialog procedure that
// routes its messages to the controls, the child subclass, closing, and
// the createDialog/destroyDialog primitives.

#include "gdi_handles.h"
#include "rollout_host.h"

#include "max/maxapi.h"
#include "maxscript/primitives.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>

// Opens a rollout as a dialog or a child page, routes its messages to the controls and closes it,
// with ro->page null while it has no window. open_rollout_dialog calls fill_rollout, which makes
// the window, tracks the rollout and has the controls make theirs; finish_opening then runs the
// open handler. rollout_dialog_proc finds the control that owns a message and delivers it with
// exceptions caught. Closing ends in forget_window on WM_DESTROY, and the closing flag keeps the
// close handler from running twice. The list of open values serves as collector roots and for
// finding a rollout by its window.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// Stands for "no position given" on one axis; place_dialog then centres the dialog on that axis,
// so an explicit -50 centres it too.
constexpr int default_place = -50;

// Values stand in order of opening, newest last, which next_to_close relies on. Its readers cast
// what is not a floater to Rollout, so nothing else may be added.
std::vector<Value*>& open_values() {
    static auto* values = new std::vector<Value*>;  // outlives every module
    return *values;
}

void trace_open_values() {
    for (Value* v : open_values()) gc_mark(v);
}

struct OpenValuesRoot {
    OpenValuesRoot() { register_root_tracer(trace_open_values); }
} open_values_root;

// ---- background ----

COLORREF background_color() { return GetColorManager()->GetColor(COLOR_ID_BACKGROUND); }

HBRUSH background_brush() {
    // Made once and kept, because the system does not free a brush returned for a WM_CTLCOLOR
    // message; a new one for each message would leak.
    static GdiObject<HBRUSH> brush(CreateSolidBrush(background_color()));
    return brush.get();
}

INT_PTR paint_background(HDC dc) {
    SetBkColor(dc, background_color());
    return reinterpret_cast<INT_PTR>(background_brush());
}

// ---- the child subclass ----

LRESULT CALLBACK forwarding_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Read before WM_NCDESTROY removes the property, so that this last message still reaches the
    // original procedure through the local copy.
    auto old = reinterpret_cast<WNDPROC>(GetPropA(hwnd, old_proc_property));
    if (!old) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        RemovePropA(hwnd, old_proc_property);
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    }
    return CallWindowProcA(old, hwnd, message, wParam, lParam);
}

void subclass_tree(HWND hwnd) {
    if (rollout_of_window(hwnd)) return;  // another rollout's window (a tab page) keeps its own
    // The property marks a window already done. A second pass would store forwarding_proc as its
    // own predecessor, and it would then call itself without end.
    if (!GetPropA(hwnd, old_proc_property)) {
        SetPropA(hwnd, old_proc_property, reinterpret_cast<HANDLE>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)));
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(forwarding_proc));
    }
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) subclass_tree(child);
}

void subclass_children(HWND page) {
    // Starts at the children because page is itself a tracked rollout's window, at which
    // subclass_tree stops at once.
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) subclass_tree(child);
}

// ---- routing ----

RolloutControl* owner_of_window(Rollout* ro, HWND hwnd) {
    // Climbs to the window directly under the page and looks up its id: for an edit box inside a
    // combo box, the combo's id counts. The page itself, or a window outside it, gives null.
    for (HWND w = hwnd; w && !same_window(w, ro->page); w = GetParent(w))
        if (same_window(GetParent(w), ro->page)) return ro->find_control(static_cast<WORD>(GetDlgCtrlID(w)));
    return nullptr;
}

RolloutControl* owner_of_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // The id is tried first. A window nested inside a control may carry an id that no
            // control has; its handle in lParam then leads to the owner.
            if (RolloutControl* c = ro->find_control(LOWORD(wParam))) return c;
            return owner_of_window(ro, reinterpret_cast<HWND>(lParam));
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            if (!header) return nullptr;
            // idFrom is pointer-sized but control ids have 16 bits: without the test, 0x10005
            // would be cut to 5 and could reach the wrong control.
            if (header->idFrom <= 0xFFFF)
                if (RolloutControl* c = ro->find_control(static_cast<WORD>(header->idFrom))) return c;
            return owner_of_window(ro, header->hwndFrom);
        }
        case WM_DRAWITEM:
        case WM_TIMER: return ro->find_control(static_cast<WORD>(wParam));
        default: return owner_of_window(ro, reinterpret_cast<HWND>(lParam));  // scroll bars
    }
}

// A control's reaction to a message; what it throws is reported, never
// passed through the window procedure.
BOOL deliver(Rollout* ro, RolloutControl* c, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may close the rollout, which takes it off the open list; the frame keeps ro and c
    // alive until the call returns.
    ScopedAllocFrame frame;
    root_in_frame(ro);
    root_in_frame(c);
    Value* where = Name::intern("handle_control_message");
    try {
        return c->handle_control_message(ro, message, wParam, lParam);
    } catch (...) {
        report_current_exception(c->name, where);
    }
    // A control that threw counts as having handled the message, so route does not offer it to the
    // next one.
    return TRUE;
}

BOOL route(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) {
    // An unowned WM_NOTIFY is offered to the controls in turn until one returns TRUE or the
    // rollout is closed. Other unowned messages return FALSE and get the default handling.
    if (RolloutControl* owner = owner_of_message(ro, message, wParam, lParam))
        return deliver(ro, owner, message, wParam, lParam);
    if (message != WM_NOTIFY) return FALSE;
    // A copy: a handler may close the rollout meanwhile.
    std::vector<RolloutControl*> offered = ro->controls;
    for (RolloutControl* c : offered)
        if (!ro->is_open() || deliver(ro, c, message, wParam, lParam)) return TRUE;
    return FALSE;
}

// ---- closing ----

// The window is going: by close_rollout, or by anyone destroying it or its
// parent. The close handler runs here unless close_rollout ran it already.
// (Wine's 64-bit dialogs get their own handle zero-extended.)
void forget_window(HWND page, Rollout* ro) {
    // The order matters: the handler runs while page is still set and can use the window, clearing
    // DWLP_USER makes the dialog procedure ignore later messages, and untrack_open comes last, so
    // ro stays a root until then.
    if (!same_window(ro->page, page)) return;
    if (!ro->closing) {
        ro->closing = true;
        run_reported(ro, ro->name, n_close, nullptr, 0);
        ro->closing = false;
    }
    SetWindowLongPtrA(page, DWLP_USER, 0);
    ro->page = nullptr;
    if (RolloutFloater* floater = ro->rof) {
        auto& list = floater->rollouts;
        list.erase(std::remove(list.begin(), list.end(), ro), list.end());
        ro->rof = nullptr;
    }
    untrack_open(ro);
}

INT_PTR CALLBACK rollout_dialog_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Messages that arrive before this one find no rollout and take the default path.
        // Returning FALSE tells the dialog manager not to set the focus.
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        return FALSE;
    }
    auto* ro = reinterpret_cast<Rollout*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (!ro) return FALSE;
    switch (message) {
        case WM_CLOSE: close_rollout(ro); return TRUE;
        case WM_DESTROY: forget_window(hwnd, ro); return FALSE;
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: return paint_background(reinterpret_cast<HDC>(wParam));
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_DRAWITEM:
        case WM_TIMER: return route(ro, message, wParam, lParam);
        default: return FALSE;
    }
}

// ---- opening ----

struct alignas(4) EmptyDialogTemplate {
    // The dialog manager wants the template on a 4-byte boundary and reads the three words
    // straight after the 18-byte header, so the members must keep this order.
    DLGTEMPLATE header;
    WORD menu, window_class, title;  // none, the dialog class, empty
};

HWND create_dialog_window(Rollout* ro, HWND parent, DWORD style) {
    EmptyDialogTemplate t{};
    // Size and item count stay zero: set_client_size gives the size later, and the controls make
    // their own windows. ro arrives as the lParam of WM_INITDIALOG.
    t.header.style = style;
    return CreateDialogIndirectParamA(runtime_instance(), &t.header, parent, rollout_dialog_proc,
                                      reinterpret_cast<LPARAM>(ro));
}

void set_client_size(HWND hwnd, int width, int height) {
    // Turns a client size into the outer size that SetWindowPos wants: if borders and caption add
    // 16 x 39, a client area of 200 x 100 needs 216 x 139.
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)));
    SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string title_text(Rollout* ro) {
    return ro->title->tag == &String_class ? ro->title->to_string() : printed_form(ro->title);
}

int declared_extent(Rollout* ro, Value* which, int fallback) {
    Value* v = rollout_parameter(ro, which);
    return v == unsupplied ? fallback : v->to_int();
}

// One control makes its windows; the opening's flow follows it.
void make_control_windows(OpeningContext& opening, RolloutControl* c) {
    Rollout* ro = opening.rollout;
    c->parent_rollout = ro;
    int item_y = opening.begin_item(c);
    c->create_control_windows(ro, ro->page, runtime_instance(), item_y);
    // Inside an `across:` row the row decides where the next item starts, so the y that the
    // control hands back counts only outside one.
    if (!opening.row_columns) opening.current_y = item_y;
    opening.control = nullptr;

    int bottom = -1;
    // The bottom comes from the layout if the control asked for one (top 40, height 20: 60), else
    // from its window, turned from screen to page coordinates. A timer has neither, and -1 tells
    // end_item so.
    if (opening.laid_out) {
        bottom = opening.layout.top + opening.layout.height;
    } else if (HWND w = c->control_window()) {
        RECT r{};
        GetWindowRect(w, &r);
        MapWindowPoints(nullptr, ro->page, reinterpret_cast<POINT*>(&r), 2);
        bottom = r.bottom;
    }
    opening.end_item(c, bottom);
    // Both states can be set while the rollout is closed; the windows exist only now, so they are
    // applied here.
    if (!c->enabled) c->apply_enabled_state();
    if (!c->visible)
        if (HWND w = c->control_window()) ShowWindow(w, SW_HIDE);
}

RECT work_area() {
    RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

void place_dialog(HWND page, int x, int y) {
    RECT frame{}, area = work_area();
    GetWindowRect(page, &frame);
    // Uses the outer size, so the dialog must have its final size by now. In a work area from 0 to
    // 1920, a dialog 400 wide goes to x = 760.
    if (x == default_place) x = area.left + (area.right - area.left - (frame.right - frame.left)) / 2;
    if (y == default_place) y = area.top + (area.bottom - area.top - (frame.bottom - frame.top)) / 2;
    SetWindowPos(page, HWND_TOP, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- primitives ----

Value* createDialog_cf(Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional < 1 || positional > 5) throw ArgCountError("createDialog", 1, positional);
    Rollout* ro = rollout_arg("createDialog", arg_list[0]);
    // A positional argument wins over the keyword of the same meaning. The default 0 passes for
    // "not given", and the declared size is used further down.
    auto positional_int = [&](int i, Value* key, int def) {
        if (i < positional) return arg_list[i]->to_int();
        Value* v = _get_key_arg(arg_list, count, key);
        return v == unsupplied ? def : v->to_int();
    };
    int width = positional_int(1, n_width, 0);
    int height = positional_int(2, n_height, 0);
    int x = positional > 3 ? arg_list[3]->to_int() : default_place;
    int y = positional > 4 ? arg_list[4]->to_int() : default_place;
    // A modal dialog would wait for a user that tests do not have.
    Value* modal = key_arg(modal);
    if (modal != unsupplied && modal->to_bool())
        throw RuntimeError("createDialog modal:true: this host has no modal dialogs; open it without modal:true: ", ro);
    Value* pos = key_arg(pos);
    // An x given by position rules out pos:, even if y is left out. Fractions are cut off: [10.9,
    // 20] gives 10 and 20.
    if (positional <= 3 && pos != unsupplied) {
        Point2 p = pos->to_point2();
        x = static_cast<int>(p.x);
        y = static_cast<int>(p.y);
    }
    open_rollout_dialog(ro, width, height, x, y);
    return true_value;
}

Value* destroyDialog_cf(Value** arg_list, int count) {
    check_arg_count(destroyDialog, 1, count);
    Rollout* ro = rollout_arg("destroyDialog", arg_list[0]);
    if (!ro->rof) close_rollout(ro);  // a floater's rollout is removeRollout's
    return ok;
}

// setFocus control: the keyboard focus to an open control's window.
Value* setFocus_cf(Value** arg_list, int count) {
    check_arg_count(setFocus, 1, count);
    Value* v = arg_list[0];
    if (!v->is_rolloutcontrol()) throw TypeError("setFocus", v, &RolloutControl_class);
    HWND w = static_cast<RolloutControl*>(v)->control_window();
    if (!w) throw RuntimeError("setFocus: the control is not open: ", v);
    SetFocus(w);
    return ok;
}

// The window of a rollout open with createDialog (not in a floater), which
// the dialog functions want.
HWND open_dialog(const char* fn, Value* v) {
    Rollout* ro = rollout_arg(fn, v);
    if (!ro->is_open() || ro->rof) throw RuntimeError(std::string(fn) + ": not an open dialog: ", ro);
    return ro->page;
}

Value* point_value(LONG x, LONG y) { return new (GC_IN_HEAP) Point2Value(static_cast<float>(x), static_cast<float>(y)); }

// The window's top-left corner on the screen, or its client size.
Value* dialog_point(const char* fn, Value** arg_list, int count, bool client_size) {
    if (count != 1) throw ArgCountError(fn, 1, count);
    HWND page = open_dialog(fn, arg_list[0]);
    RECT r{};
    if (client_size) {
        GetClientRect(page, &r);
        return point_value(r.right, r.bottom);
    }
    GetWindowRect(page, &r);
    return point_value(r.left, r.top);
}

Value* getDialogPos_cf(Value** arg_list, int count) { return dialog_point("getDialogPos", arg_list, count, false); }
Value* getDialogSize_cf(Value** arg_list, int count) { return dialog_point("getDialogSize", arg_list, count, true); }

Value* setDialogPos_cf(Value** arg_list, int count) {
    check_arg_count(setDialogPos, 2, count);
    HWND page = open_dialog("setDialogPos", arg_list[0]);
    Point2 p = arg_list[1]->to_point2();
    SetWindowPos(page, nullptr, static_cast<int>(p.x), static_cast<int>(p.y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return ok;
}

Value* setDialogSize_cf(Value** arg_list, int count) {
    check_arg_count(setDialogSize, 2, count);
    HWND page = open_dialog("setDialogSize", arg_list[0]);
    Point2 size = arg_list[1]->to_point2();
    // Sets the client size, which is also what getDialogSize reads, so a size read there can be
    // set back as it is.
    set_client_size(page, static_cast<int>(size.x), static_cast<int>(size.y));
    return ok;
}

// The host has no dock: a dialog registered as a dialog bar stays the
// floating dialog it was. Each still wants an open dialog.
Value* dialog_bar(const char* fn, Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional < 1 || positional > 2) throw ArgCountError(fn, 1, positional);
    open_dialog(fn, arg_list[0]);
    return true_value;
}

Value* registerDialogBar_cf(Value** arg_list, int count) { return dialog_bar("cui.RegisterDialogBar", arg_list, count); }
Value* unRegisterDialogBar_cf(Value** arg_list, int count) { return dialog_bar("cui.UnRegisterDialogBar", arg_list, count); }
Value* dockDialogBar_cf(Value** arg_list, int count) { return dialog_bar("cui.DockDialogBar", arg_list, count); }
Value* floatDialogBar_cf(Value** arg_list, int count) { return dialog_bar("cui.FloatDialogBar", arg_list, count); }

Primitive registerDialogBar_pf("RegisterDialogBar", "cui", registerDialogBar_cf);
Primitive unRegisterDialogBar_pf("UnRegisterDialogBar", "cui", unRegisterDialogBar_cf);
Primitive dockDialogBar_pf("DockDialogBar", "cui", dockDialogBar_cf);
Primitive floatDialogBar_pf("FloatDialogBar", "cui", floatDialogBar_cf);
Primitive setFocus_pf("setFocus", setFocus_cf);
Primitive getDialogPos_pf("getDialogPos", getDialogPos_cf);
Primitive setDialogPos_pf("setDialogPos", setDialogPos_cf);
Primitive getDialogSize_pf("getDialogSize", getDialogSize_cf);
Primitive setDialogSize_pf("setDialogSize", setDialogSize_cf);
Primitive createDialog_pf("createDialog", createDialog_cf);
Primitive destroyDialog_pf("destroyDialog", destroyDialog_cf);

}  // namespace

// The linker puts __ImageBase at the start of the module, so its address is the instance handle of
// the DLL this code is linked into.
HINSTANCE runtime_instance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

void track_open(Value* v) { open_values().push_back(v); }

void untrack_open(Value* v) {
    auto& list = open_values();
    // Removing a value that is not listed does nothing; close_everything_open relies on this after
    // a close that has already untracked it.
    list.erase(std::remove(list.begin(), list.end(), v), list.end());
}

namespace {

// What closes first at the host's end: a floater or a dialog of its own, so
// that it closes what it holds (tab pages, sub-rollouts) its own way.
bool holds_itself(Value* v) {
    if (v->tag == &RolloutFloater_class) return true;
    auto* ro = static_cast<Rollout*>(v);
    return !ro->rof && ro->page && !(GetWindowLongPtrA(ro->page, GWL_STYLE) & WS_CHILD);
}

void close_open_value(Value* v) {
    if (v->tag == &RolloutFloater_class) static_cast<RolloutFloater*>(v)->close();
    else close_rollout(static_cast<Rollout*>(v));
}

// The newest open value that closes by itself, else the newest of all.
Value* next_to_close() {
    auto& list = open_values();
    // With a dialog opened first and its tab page second, the page is newer but a child window, so
    // the dialog is returned and takes the page with it.
    for (auto at = list.rbegin(); at != list.rend(); ++at)
        if (holds_itself(*at)) return *at;
    return list.empty() ? nullptr : list.back();
}

}  // namespace

void close_everything_open() {
    // A close handler may open another window; the end still comes.
    constexpr int most_closes = 10000;
    for (int closes = 0; closes < most_closes; closes++) {
        Value* v = next_to_close();
        if (!v) return;
        ScopedAllocFrame frame;
        root_in_frame(v);
        close_open_value(v);
        untrack_open(v);  // one that would not close is given up
    }
}

Rollout* rollout_of_window(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (Value* v : open_values())
        if (v->tag == &Rollout_class && same_window(static_cast<Rollout*>(v)->page, hwnd))
            return static_cast<Rollout*>(v);
    return nullptr;
}

HWND window_of_value(Value* v) {
    if (v->tag == &Rollout_class) return static_cast<Rollout*>(v)->page;
    if (v->tag == &RolloutFloater_class) return static_cast<RolloutFloater*>(v)->window;
    if (v->is_rolloutcontrol()) return static_cast<RolloutControl*>(v)->control_window();
    if (v->tag == &Integer_class) return handle_of_integer(v->to_int());
    return nullptr;
}

// 0x80000001 becomes -2147483647 here, and handle_of_integer widens that to 0xFFFFFFFF80000001 in
// a 64-bit process.
Value* handle_value(HWND hwnd) { return Integer::intern(static_cast<int>(reinterpret_cast<INT_PTR>(hwnd))); }

HWND handle_of_integer(int handle) { return reinterpret_cast<HWND>(static_cast<INT_PTR>(handle)); }

bool same_window(HWND a, HWND b) {
    // 0x0000000080000001 and 0xFFFFFFFF80000001 agree here. Two nulls agree as well, so callers
    // rule out null first where it matters, as rollout_of_window does.
    return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(a)) == static_cast<DWORD>(reinterpret_cast<UINT_PTR>(b));
}

Rollout* rollout_arg(const char* fn, Value* v) {
    if (v->tag != &Rollout_class) throw TypeError(fn, v, &Rollout_class);
    return static_cast<Rollout*>(v);
}

RolloutFloater* floater_arg(const char* fn, Value* v) {
    if (v->tag != &RolloutFloater_class) throw TypeError(fn, v, &RolloutFloater_class);
    return static_cast<RolloutFloater*>(v);
}

void fill_rollout(Rollout* ro, HWND parent, bool child, int client_width, int client_height) {
    if (ro->is_open()) throw RuntimeError("The rollout is already open: ", ro);
    DWORD style = child ? WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL : WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
    HWND page = create_dialog_window(ro, parent, style);
    if (!page) throw RuntimeError("Cannot create the window of ", ro);
    // Set and tracked before the controls make their windows: routing compares handles with
    // ro->page, and rollout_of_window searches the open list.
    ro->page = page;
    track_open(ro);
    try {
        SetWindowTextA(page, title_text(ro).c_str());
        // With no height given or declared, the page starts at 0 and is sized after the controls:
        // a lowest bottom of 130 makes it 130 + rollout_margin high.
        int height = client_height > 0 ? client_height : declared_extent(ro, n_height, 0);
        set_client_size(page, client_width, height);
        OpeningContext opening(ro);
        // The rollout may close while a control makes its windows, so the page is compared on each
        // turn; the throw below keeps the caller from going on with a dead window.
        for (size_t i = 0; i < ro->controls.size() && ro->page == page; i++) make_control_windows(opening, ro->controls[i]);
        if (ro->page != page) throw RuntimeError("The rollout closed while it opened: ", ro);
        subclass_children(page);
        if (height <= 0) set_client_size(page, client_width, opening.lowest_bottom + rollout_margin);
    } catch (...) {
        // It never ran `open`, so it runs no `close` either.
        ro->closing = true;
        // DestroyWindow sends WM_DESTROY, and forget_window then clears page and untracks ro; with
        // closing set it skips the handler.
        if (ro->page) DestroyWindow(ro->page);
        ro->closing = false;
        throw;
    }
}

void finish_opening(Rollout* ro) { run_reported(ro, ro->name, n_open, nullptr, 0); }

void open_rollout_dialog(Rollout* ro, int width, int height, int x, int y) {
    if (ro->is_open()) throw RuntimeError("createDialog: the rollout is already open: ", ro);
    int client_width = width > 0 ? width : declared_extent(ro, n_width, default_rollout_width);
    fill_rollout(ro, GetCOREInterface()->GetMAXHWnd(), false, client_width, height);
    // Placed while still hidden, so it does not jump on the screen. The open handler runs last,
    // with the dialog visible, and may close it again.
    place_dialog(ro->page, x, y);
    ShowWindow(ro->page, SW_SHOW);
    finish_opening(ro);
}

void close_rollout(Rollout* ro) {
    // If the close handler calls destroyDialog, that call returns here at once. forget_window sees
    // the same flag during DestroyWindow and does not run the handler a second time.
    if (!ro->is_open() || ro->closing) return;
    ro->closing = true;
    run_reported(ro, ro->name, n_close, nullptr, 0);
    if (ro->page) DestroyWindow(ro->page);
    ro->closing = false;
}
