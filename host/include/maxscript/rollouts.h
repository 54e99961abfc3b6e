// The stand-in MAXScript runtime: rollouts, floaters and the rollout
// control base.
//
// Two sides meet here:
// - the interpreter builds a Rollout from a `rollout` definition (items,
//   locals, functions, handlers) and resolves names inside its handlers
//   through find_member/get_member/set_member;
// - the user-interface layer opens it (createDialog, floaters), creates the
//   controls' windows, routes messages and runs the handlers.
//
// Opening a rollout (createDialog, addRollout):
//  1. its window is made: a dialog ("#32770"), a popup owned by the host's
//     main window or a child of the floater; it stays hidden while it fills;
//  2. every control, in declaration order, gets create_control_windows with
//     a running y that starts at rollout_margin; controls without `pos:`
//     advance it to their bottom + rollout_gap (see Layout below); a
//     disabled or hidden control is then made so (apply_enabled_state,
//     ShowWindow);
//  3. every child window of the rollout's window is subclassed: the
//     procedure it replaced is kept in the window property
//     old_proc_property and the subclass forwards every message
//     unchanged (windows of other rollouts opened inside, such as tab pages,
//     are left alone);
//  4. the window takes its height (given, declared `height:`, or the lowest
//     item bottom + rollout_margin), is placed and shown; `on <rollout> open`
//     runs.
// Closing (destroyDialog, the window's close box, removeRollout, the
// floater closing, or any other destruction of the window) runs
// `on <rollout> close` while the controls' windows still exist, then the
// rollout forgets its window; the child windows go with it. Reopening makes
// new windows and new control ids from the declared parameters.
//
// While a rollout's window is open, its dialog procedure hands WM_COMMAND,
// WM_NOTIFY, WM_HSCROLL, WM_VSCROLL and WM_DRAWITEM to the owning control's
// handle_control_message, synchronously (inside the sender's SendMessage).
// The owner is the control whose id the message carries (LOWORD(wParam),
// NMHDR::idFrom, DRAWITEMSTRUCT::CtlID), else the control whose window is
// or contains the sending window; a WM_NOTIFY with no owner is offered to
// every control in order until one answers TRUE.
//
// Errors raised by a handler that runs from a window message are written to
// the listener ("-- Error occurred in b.pressed()", the error line, then
// the line of the script where it was raised); nothing crosses a window
// procedure. Each such report fails the run (the runner's exit status)
// unless the script takes it back with uitest.takeHandlerErrors(), as a
// test that provokes one does. Errors while opening (a control's
// create_control_windows) reach the script that opened the rollout; the
// half-built window is destroyed.
//
// Layout (client coordinates of the rollout's window, W its client width):
//  - setup_layout: left = rollout_margin, top = the running y,
//    width = W - 2 * rollout_margin, height = default_item_height (in an
//    `across:` row: the left edge and width of the item's column);
//  - the control may then set its own default size;
//  - process_layout_params: `width:` and `height:` replace the size;
//    `align:` places it: #left at rollout_margin, #right at
//    W - rollout_margin - width, #center at (W - width) / 2 (within its
//    column in a row; default #left; the host's own kinds choose theirs,
//    e.g. #center for buttons and labels, #right for spinners); `offset:`
//    [dx,dy] is added; `pos:` [x,y] replaces left and top exactly
//    (align and offset are then not applied). Values convert with the
//    host's conversions and raise their errors.
//  - `across:` n (a whole number of 1 or more, checked when the rollout is
//    defined) starts a row of n items, this one and the next n - 1: the
//    inner width W - 2 * rollout_margin splits into n equal columns, each
//    item lays out and aligns in its own column, all start at the row's
//    top, and the running y goes below the row's lowest item after it.
//  - flow: after a control without `pos:` made its window, the running y
//    becomes the bottom of its laid-out rectangle (or of its window, for a
//    control that never called process_layout_params) + rollout_gap, so
//    flowing items never overlap. Items with `pos:` leave it alone.
#pragma once

#include "value.h"

#include <string>
#include <vector>

// The window property that keeps a subclassed child's own procedure (step 3
// of opening a rollout); whoever takes a child out of the rollout's hands
// gives the procedure back from it.
constexpr char old_proc_property[] = "__OLD_WND_PROC_ID__";

class Rollout;
class RolloutFloater;

// Layout record of one item: client coordinates in the rollout's window.
struct layout_data {
    int left = 0, top = 0, width = 0, height = 0;
};

constexpr int rollout_margin = 8;        // left, right, top and bottom margin
constexpr int rollout_gap = 4;           // between flowing items
constexpr int default_item_height = 20;  // what setup_layout proposes
constexpr int default_rollout_width = 160;

// Names the host predefines (interned once, compared by identity).
extern MXS_API Value* n_pressed;
extern MXS_API Value* n_changed;
extern MXS_API Value* n_open;
extern MXS_API Value* n_close;
extern MXS_API Value* n_width;
extern MXS_API Value* n_height;
extern MXS_API Value* n_color;
extern MXS_API Value* n_images;
extern MXS_API Value* n_text;
extern MXS_API Value* n_caption;

// The base of every rollout control, the host's own and those a module
// installs with install_rollout_control.
class MXS_API RolloutControl : public Value {
public:
    // Keeps its own copy of the parameter array; cls null means
    // RolloutControl_class. Reads `enabled:` and `visible:`. Roots the new
    // control in the innermost root frame, so a derived constructor may make
    // values; the host calls factories inside a frame of their own.
    RolloutControl(Value* name, Value* caption, Value** props, int prop_count, ValueMetaClass* cls = nullptr);
    ~RolloutControl() override;

    Value* name;             // the item's name
    Value* caption;          // the item's caption (a String; the item's name when none was given)
    Value** control_params;  // keyword parameters as name/value pairs
    int control_param_count; // number of Value* in control_params
    BOOL enabled = TRUE;
    Rollout* parent_rollout = nullptr;  // set when the rollout builds its windows
    WORD control_ID = 0;
    BOOL visible = TRUE;  // kept across reopening, like enabled

    // Called by the host.
    virtual void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) = 0;
    virtual const char* control_window_class() = 0;
    virtual BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void apply_enabled_state();  // the base enables or disables control_window()

    // The common properties. name: a String, read-only. caption (alias
    // text): the window's text while open, else the declared caption; a set
    // changes the window's text only (reopening shows the declared one).
    // enabled, visible: kept in the object and pushed to the window. pos:
    // the window's place in the rollout while open, else the declared pos:
    // or undefined. width, height: the window's size while open, else the
    // declared width:/height: or undefined; a set resizes the window. While
    // the rollout is being defined, what is not declared reads where the
    // control will lay out (planned_layout), so later controls can place
    // themselves by it.
    // The name of an event with a handler reads as the handler's function
    // (b.pressed() runs it). Anything else raises the unknown-property error.
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;  // <class name>:<item name>
    // A class's own destroy does its clean-up, then calls this last: it
    // releases the parameter copy, runs the destructors and gives the
    // memory back to the collector. Nothing may touch the object after it.
    void destroy() override;
    BOOL is_rolloutcontrol() override;
    BOOL is_kind_of(ValueMetaClass* cls) override;

    // Called by the control.
    WORD next_id();  // a new id, also stored in control_ID
    void setup_layout(Rollout* ro, layout_data* pos, int current_y);
    void process_layout_params(Rollout* ro, layout_data* pos, int current_y);
    // Runs the script's handler for this control and event, if any, while
    // the rollout and the control are kept from the collector. Errors are
    // written to the listener; the result is the handler's, or null.
    Value* run_event_handler(Rollout* ro, Value* event, Value** arg_list, int count);

    // The control's window in its open rollout (by control id), or null.
    HWND control_window();
};

extern MXS_API ValueMetaClass RolloutControl_class;
extern MXS_API ValueMetaClass Rollout_class;
extern MXS_API ValueMetaClass RolloutFloater_class;

MXS_API Value* _get_control_param(Value** params, int count, Value* name);  // unsupplied when absent
MXS_API Value* _get_control_param_or_default(Value** params, int count, Value* name, Value* def);
#define control_param(key) _get_control_param(control_params, control_param_count, Name::intern(#key))
#define control_param_or_default(key, def) \
    _get_control_param_or_default(control_params, control_param_count, Name::intern(#key), def)

// What the interpreter hands over for one rollout item.
struct RolloutItemDef {
    Value* keyword;                  // interned, e.g. #button or #CoolButton
    Value* name;                     // interned item name
    Value* caption;                  // the evaluated caption, or undefined
    std::vector<Value*> parameters;  // evaluated keyword parameters, name/value pairs
    int line = 0;                    // for error messages
};

class MXS_API Rollout : public Value {
public:
    Rollout(Value* name, Value* title);

    Value* name;
    Value* title;
    std::vector<Value*> parameters;         // the definition's own keyword parameters (width:, height:)
    std::vector<RolloutControl*> controls;  // in declaration order
    HWND page = nullptr;                    // the rollout's window while open
    RolloutFloater* rof = nullptr;          // the floater holding it, if any
    bool rolled_up = false;                 // in a floater: only its place kept, its page hidden

    bool is_open() const { return page != nullptr; }

    // Building (by the interpreter). add_item raises a script error for a
    // keyword that no one installed, for a name already used by another
    // item (the rollout's own name may be reused) and for an `across:`
    // that is not a whole number of 1 or more. Keywords installed by
    // modules come first, then the host's own standard controls
    // (host/rollouts/host_controls.h).
    void add_item(const RolloutItemDef& item);
    void add_local(Value* name, Value* initial);  // also the rollout's functions
    // item: an item's name or the rollout's own name (open/close handlers);
    // any other name raises a script error, so items come before their
    // handlers. handler: a callable value taking the event's arguments. A
    // second handler for the same item and event replaces the first.
    void add_handler(Value* item, Value* event, Value* handler);

    // Names inside the rollout's handlers and functions: its items and locals.
    bool find_member(Value* name) const;
    Value* get_member(Value* name);              // null when there is no such member
    void set_member(Value* name, Value* value);  // items cannot be assigned

    // open, title, hwnd (0 while closed), name, width, height, controls,
    // the items and the locals by name.
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;  // Rollout:<name>

    // Runs the handler for (item, event), if any; the result or null.
    // Errors pass to the caller.
    Value* run_handler(Value* item, Value* event, Value** arg_list, int count);

    RolloutControl* find_control(Value* item_name) const;
    RolloutControl* find_control(WORD id) const;  // among the open controls

    struct Member {
        Value* name;
        Value* value;
    };
    struct Handler {
        Value* item;
        Value* event;
        Value* handler;
    };
    std::vector<Member> locals;
    std::vector<Handler> handlers;
    WORD last_control_id = 0;  // the id the rollout's last opening gave out last
    bool closing = false;      // its close handler is running
    bool defining = false;     // the interpreter is evaluating its definition
};

// A floater: a top-level window holding rollouts stacked top to bottom,
// each the full client width, rollout_gap apart.
class MXS_API RolloutFloater : public Value {
public:
    explicit RolloutFloater(Value* title);

    Value* title;
    HWND window = nullptr;           // null once closed
    std::vector<Rollout*> rollouts;  // in the order they were added

    bool is_open() const { return window != nullptr; }
    void add_rollout(Rollout* ro);     // raises for a closed floater or an open rollout
    void remove_rollout(Rollout* ro);  // closes it; nothing when it is not here
    void close();                      // closes every rollout, then the window
    void layout();                     // stacks the rollouts' windows again

    // title, open, hwnd, rollouts, size, pos.
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;  // RolloutFloater:<title>
};

// Opening and closing, as createDialog/destroyDialog do it (destroyDialog
// leaves a closed rollout, and a floater's, alone). width and
// height are the client size (0 or less: declared or automatic); x and y
// the window's screen position (-50: centred on the work area).
MXS_API void open_rollout_dialog(Rollout* ro, int width, int height, int x, int y);
MXS_API void close_rollout(Rollout* ro);  // nothing when it is not open
// The host's end: every floater and dialog, newest first, then whatever
// else is still open (a page whose holder left it), each through its
// normal close, so every close handler runs.
MXS_API void close_everything_open();

// The rollout whose window hwnd is, or null.
MXS_API Rollout* rollout_of_window(HWND hwnd);

// A control that stands in for a hosted component this host lacks
// (activeXControl, dotNetControl): its members read undefined and calling one
// gives undefined, so the rest of the rollout goes on.
MXS_API bool is_placeholder_control(Value* v);
