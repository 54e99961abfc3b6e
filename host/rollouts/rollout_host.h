// What the runtime's rollout, dialog, floater and control files share.
#pragma once

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/rollouts.h"

#include <string>

// The runtime DLL's instance: owner of its window classes and dialogs.
HINSTANCE runtime_instance();

// Open rollouts and floaters are roots of the collector.
void track_open(Value* v);
void untrack_open(Value* v);

// Writes a handler's error to the listener, as MAXScript reports it.
void report_handler_error(Value* item, Value* event, const char* what);
// The same for the exception being handled; call it inside a catch block.
void report_current_exception(Value* item, Value* event);
// The handler errors reported since the last call (uitest.takeHandlerErrors).
int take_handler_errors();

// Runs a handler of ro from a window message: errors go to the listener,
// ro and extra stay out of the collector's reach meanwhile.
Value* run_reported(Rollout* ro, Value* item, Value* event, Value** arg_list, int count, Value* extra = nullptr);

// The rollout being filled on this thread, while its controls make their
// windows. Openings nest (a tab control opens its pages meanwhile).
struct OpeningContext {
    explicit OpeningContext(Rollout* ro);
    ~OpeningContext();
    OpeningContext(const OpeningContext&) = delete;
    OpeningContext& operator=(const OpeningContext&) = delete;

    // The flow (see Layout in rollouts.h), one item at a time: begin_item
    // makes c the item laid out and gives the y it starts at; end_item
    // moves the running y past it, given the bottom it took (-1: none).
    int begin_item(RolloutControl* c);
    void end_item(RolloutControl* c, int bottom);

    Rollout* rollout;
    RolloutControl* control = nullptr;  // the one laid out now
    bool laid_out = false;              // it called process_layout_params
    layout_data layout;                 // ...with this result
    int current_y = rollout_margin;     // the running y
    int lowest_bottom = rollout_margin;
    // The row that an item's `across:` started: its columns split the
    // rollout's width, its items share one top.
    int row_columns = 0;  // 0: no row
    int row_index = 0;    // the column of the item laid out
    int row_top = 0, row_bottom = 0;
    OpeningContext* outer;
};
OpeningContext* current_opening();

// Where a control of a rollout that has no windows lays out when it opens
// (at its declared width), so that a later control's parameters can read
// an earlier one's .pos, .width and .height while the rollout is defined. The host's own controls
// measure themselves as they will; a module's control counts with the size
// its width:/height: give, or the default item size. False for a control
// that takes no place (a timer) or when c is not in its rollout.
bool planned_layout(RolloutControl* c, layout_data& out);

// process_layout_params with another default alignment (the host's own
// buttons and labels are centred); takes_height false for controls whose
// `height:` counts lines, not pixels.
void process_layout_params_aligned(RolloutControl* c, Rollout* ro, layout_data* pos, Value* default_align,
                                   bool takes_height = true);

// The left edge and width that an item aligns in: its column of an
// `across:` row while its rollout opens, else the rollout's inner width.
void layout_region(RolloutControl* c, Rollout* ro, int& left, int& width);

// A parameter of the rollout's own definition (width:, height:), or unsupplied.
Value* rollout_parameter(Rollout* ro, Value* name);

// Opens ro in a new window: a popup owned by owner (a dialog) or a child of
// parent (a floater's page). client_width > 0; client_height <= 0 means
// declared or automatic. The window is left hidden; the caller places it,
// shows it and then calls finish_opening.
void fill_rollout(Rollout* ro, HWND parent, bool child, int client_width, int client_height);
void finish_opening(Rollout* ro);  // runs `on <rollout> open`

// The factories of the host's own controls, or null.
create_fn builtin_control_factory(Value* keyword);

// A rollout or a floater argument of a primitive, or a TypeError naming fn.
Rollout* rollout_arg(const char* fn, Value* v);
RolloutFloater* floater_arg(const char* fn, Value* v);

// The window a script value stands for: a rollout's or floater's window, a
// control's window, or a handle held in an Integer; null for anything else.
HWND window_of_value(Value* v);

// A window handle as a script Integer and back, alike on both word sizes:
// window handles have 32 significant bits, so the Integer keeps the low 32
// bits and the handle comes back sign-extended (the system's rule for
// handles shared with 32-bit programs); 0x80000000 and above read negative.
Value* handle_value(HWND hwnd);
HWND handle_of_integer(int handle);

// Whether two handles name one window: their low 32 bits agree. Wine's
// 64-bit GetParent and GetWindow, and its dialog procedures' window
// argument, give a handle of 0x80000000 and above zero-extended where every
// other call gives it sign-extended, so handles from those are compared
// this way, never with ==.
bool same_window(HWND a, HWND b);

// Window text as a std::string.
std::string window_text(HWND hwnd);
