// Rollout values, the rollout control base and its layout calls.

#include "host_controls.h"
#include "rollout_host.h"

#include "maxscript/interpreter.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"
#include "script_runs.h"

#include <algorithm>
#include <atomic>
#include <exception>

// Builds a rollout from item definitions, answers property reads and writes on it and its
// controls, works out where controls sit, and runs script handlers. Controls enter through
// add_item, which links them to the rollout; add_handler accepts an event only for the rollout
// itself or a control already added. Layout runs item by item through an OpeningContext, kept per
// thread, whose begin_item and end_item must bracket the control being placed. Property access
// prefers the live window while the rollout is open and otherwise falls back to stored flags,
// declared parameters or a planned layout. Handler failures are caught, printed to the listener
// and counted.
ValueMetaClass RolloutControl_class("RolloutControl");
ValueMetaClass Rollout_class("RolloutClass");
ValueMetaClass RolloutFloater_class("RolloutFloater");

Value* n_pressed = Name::intern("pressed");
Value* n_changed = Name::intern("changed");
Value* n_open = Name::intern("open");
Value* n_close = Name::intern("close");
Value* n_width = Name::intern("width");
Value* n_height = Name::intern("height");
Value* n_color = Name::intern("color");
Value* n_images = Name::intern("images");
Value* n_text = Name::intern("text");
Value* n_caption = Name::intern("caption");

namespace {

// Control ids are unique across the process, so a reopened rollout's
// controls never meet their former ids. 1 and 2 are the dialog manager's
// IDOK and IDCANCEL, 0xFFFF its "no id".
constexpr WORD first_control_id = 0x100;
constexpr WORD last_control_id_value = 0xFFFE;

// Head of this thread's chain of contexts, linked through outer; null when nothing is being opened
// or planned on the thread.
thread_local OpeningContext* innermost_opening = nullptr;

std::string item_text(Value* v) { return v->tag == &Name_class || v->tag == &String_class ? v->to_string() : printed_form(v); }

String* new_string(const std::string& text) { return new (GC_IN_HEAP) String(text.c_str()); }

// Interning gives one Name per spelling, so a pointer comparison is enough. A String with the same
// text does not match.
bool is_name(Value* v, const char* text) { return v == Name::intern(text); }

// A client rectangle starts at 0,0, so its right edge is the width. The zeroed RECT makes a failed
// call yield 0.
int client_width(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r.right;
}

// The control window's rectangle in its parent's client coordinates.
RECT rect_in_parent(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // A null source window means screen coordinates, and the count of 2 converts both corners of
    // the RECT in one call.
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Applies the script's placement parameters on top of the defaults already in pos. Width comes
// first because right and center alignment use it: in a region starting at 10 and 140 wide, a 40
// wide control lands at 130 for right and at 60 for center. An align value other than the three
// names leaves pos->left as it came in.
void apply_layout_params(RolloutControl* c, Rollout* ro, layout_data* pos, Value* default_align, bool takes_height) {
    Value** params = c->control_params;
    int count = c->control_param_count;
    Value* v = _get_control_param(params, count, n_width);
    if (v != unsupplied) pos->width = v->to_int();
    v = _get_control_param(params, count, n_height);
    if (v != unsupplied && takes_height) pos->height = v->to_int();

    Value* explicit_pos = _get_control_param(params, count, Name::intern("pos"));
    // An explicit pos is absolute: align and offset are not read at all, and the column of a row
    // has no influence on it.
    if (explicit_pos != unsupplied) {
        Point2 p = explicit_pos->to_point2();
        pos->left = static_cast<int>(p.x);
        pos->top = static_cast<int>(p.y);
    } else {
        int left = 0, width = 0;
        layout_region(c, ro, left, width);
        Value* align = _get_control_param_or_default(params, count, Name::intern("align"), default_align);
        if (is_name(align, "right")) pos->left = left + width - pos->width;
        else if (is_name(align, "center")) pos->left = left + (width - pos->width) / 2;
        else if (is_name(align, "left")) pos->left = left;
        // The offset is added to the aligned position, so it shifts the control relative to its
        // place in the flow. A negative component moves it left or up.
        Value* offset = _get_control_param(params, count, Name::intern("offset"));
        if (offset != unsupplied) {
            Point2 d = offset->to_point2();
            pos->left += static_cast<int>(d.x);
            pos->top += static_cast<int>(d.y);
        }
    }
    // Hands the final rectangle back to whoever opened the context, but just for the control that
    // begin_item made current. Laying out another control meanwhile leaves the record alone.
    OpeningContext* opening = current_opening();
    if (opening && opening->control == c) {
        opening->laid_out = true;
        opening->layout = *pos;
    }
}

// A value that is not a Boolean counts as absent, so both unsupplied and a wrongly typed parameter
// give def.
Value* boolean_param(Value** params, int count, const char* name, Value* def) {
    Value* v = _get_control_param(params, count, Name::intern(name));
    return v->tag == &Boolean_class ? v : def;
}

}  // namespace

// ---- shared helpers ----

OpeningContext::OpeningContext(Rollout* ro) : rollout(ro), outer(innermost_opening) { innermost_opening = this; }
// Contexts nest like scopes: restoring outer is right only if they are destroyed in reverse order
// of construction, on the thread that made them.
OpeningContext::~OpeningContext() { innermost_opening = outer; }
OpeningContext* current_opening() { return innermost_opening; }

// Makes c the current item and returns its top. A row_columns of 0 means no row is in progress;
// across above 1 then starts one, while across on a later item of a running row is ignored. With
// across:3 at current_y 50, that item and the next two all get top 50.
int OpeningContext::begin_item(RolloutControl* c) {
    Value* across = _get_control_param(c->control_params, c->control_param_count, Name::intern("across"));
    if (row_columns == 0 && across != unsupplied && across->to_int() > 1) {
        row_columns = across->to_int();
        row_index = 0;
        row_top = current_y;
        row_bottom = current_y;
    }
    control = c;
    laid_out = false;
    return row_columns ? row_top : current_y;
}

// Advances the flow past c. A negative bottom means the item was not placed: it moves nothing, yet
// still uses up its column. An item with an explicit pos counts towards lowest_bottom but does not
// push later items down.
void OpeningContext::end_item(RolloutControl* c, int bottom) {
    bool flows = _get_control_param(c->control_params, c->control_param_count, Name::intern("pos")) == unsupplied;
    if (bottom >= 0) {
        lowest_bottom = std::max(lowest_bottom, bottom);
        if (flows && row_columns) row_bottom = std::max(row_bottom, bottom);
        else if (flows) current_y = std::max(current_y, bottom + rollout_gap);
    }
    // Inside a row current_y stays put until the last column is done, then drops below the tallest
    // item. Bottoms of 70, 80 and 75 give 80 plus rollout_gap.
    if (row_columns && ++row_index == row_columns) {
        current_y = std::max(current_y, row_bottom + rollout_gap);
        row_columns = 0;
    }
}

// Dry run of the layout: replays the controls in declaration order up to target, since its
// position depends on the items before it. Returns false, when there is no parent, when target is
// not among the rollout's controls, or when the control reports that it takes no place.
bool planned_layout(RolloutControl* target, layout_data& out) {
    Rollout* ro = target->parent_rollout;
    if (!ro) return false;
    // A context of its own keeps the row state of the plan apart from an opening that may be under
    // way; the destructor brings that one back.
    OpeningContext flow(ro);
    for (RolloutControl* c : ro->controls) {
        int y = flow.begin_item(c);
        layout_data pos;
        bool placed = true;
        if (auto* own = dynamic_cast<HostControl*>(c)) {
            placed = own->plan_layout(ro, y, pos);
        } else {
            // The order matters: setup_layout fills in the defaults that process_layout_params
            // then overrides or aligns.
            c->setup_layout(ro, &pos, y);
            c->process_layout_params(ro, &pos, y);
        }
        // With no current item, layout_region and apply_layout_params stop applying row columns or
        // recording a layout for c.
        flow.control = nullptr;
        if (c == target) {
            out = pos;
            return placed;
        }
        flow.end_item(c, placed ? pos.top + pos.height : -1);
    }
    return false;
}

namespace {
std::atomic<int> handler_errors{0};
}  // namespace

int untaken_handler_errors() { return handler_errors.load(); }
// The exchange reads and clears in one atomic step, so an error counted by another thread in
// between is not lost.
int take_handler_errors() { return handler_errors.exchange(0); }

// Counts the failure and prints it under a single stream lock, so message, position and flush form
// one block. The position line is left out when none was recorded.
void report_handler_error(Value* item, Value* event, const char* what) {
    std::string where = take_error_position();
    handler_errors++;
    CharStream* out = the_listener();
    CharStream::Lock lock(out);
    out->printf("-- Error occurred in %s.%s()\n%s\n", item_text(item).c_str(), item_text(event).c_str(), what);
    if (!where.empty()) out->printf("-- Error occurred in %s\n", where.c_str());
    out->flush();
}

// Call this only from inside a catch block: the bare throw rethrows the exception being handled,
// and with none active it would end the process. Script exceptions are tried first, so their own
// message appears without the "Runtime error" prefix.
void report_current_exception(Value* item, Value* event) {
    try {
        throw;
    } catch (const MAXScriptException& e) {
        report_handler_error(item, event, e.message().c_str());
    } catch (const std::exception& e) {
        report_handler_error(item, event, ("-- Runtime error: " + std::string(e.what())).c_str());
    } catch (...) {
        report_handler_error(item, event, "-- Runtime error: unknown exception");
    }
}

// Runs a handler so that no exception reaches the caller. The rollout, the arguments and extra are
// rooted first, as the script may trigger a collection. A nullptr result can mean that no handler
// exists or that it failed; the error count tells these apart.
Value* run_reported(Rollout* ro, Value* item, Value* event, Value** arg_list, int count, Value* extra) {
    ScopedAllocFrame frame;
    root_in_frame(ro);
    if (extra) root_in_frame(extra);
    for (int i = 0; i < count; i++) root_in_frame(arg_list[i]);
    try {
        return ro->run_handler(item, event, arg_list, count);
    } catch (...) {
        report_current_exception(item, event);
    }
    return nullptr;
}

// parameters is a flat list of name, value, name, value. The i + 1 bound skips a trailing name
// without a value, and the first of duplicate names wins.
Value* rollout_parameter(Rollout* ro, Value* name) {
    for (size_t i = 0; i + 1 < ro->parameters.size(); i += 2)
        if (ro->parameters[i] == name) return ro->parameters[i + 1];
    return unsupplied;
}

std::string window_text(HWND hwnd) {
    // The reported length leaves out the terminator, hence the extra character in the buffer. It
    // can also exceed the real text, so the string is cut to the count actually copied.
    int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<size_t>(length) + 1, '\0');
    text.resize(static_cast<size_t>(GetWindowTextA(hwnd, &text[0], length + 1)));
    return text;
}

Value* _get_control_param(Value** params, int count, Value* name) {
    for (int i = 0; i + 1 < count; i += 2)
        if (params[i] == name) return params[i + 1];
    return unsupplied;
}

// Just unsupplied is replaced by def; a parameter explicitly given as undefined is returned as it
// is.
Value* _get_control_param_or_default(Value** params, int count, Value* name, Value* def) {
    Value* v = _get_control_param(params, count, name);
    return v == unsupplied ? def : v;
}

// ---- RolloutControl ----

RolloutControl::RolloutControl(Value* name, Value* caption, Value** props, int prop_count, ValueMetaClass* cls)
    : Value(cls ? cls : &RolloutControl_class),
      name(name),
      caption(caption),
      control_params(new Value*[std::max(prop_count, 0)]),
      control_param_count(std::max(prop_count, 0)) {
    // A control's constructor may make other values before anything holds
    // the control: it stays in the factory caller's root frame meanwhile.
    root_in_frame(this);
    // The control keeps its own copy of the pointer array, freed in the destructor, so the
    // caller's array may go away. The values in it stay alive through gc_trace.
    std::copy(props, props + control_param_count, control_params);
    enabled = boolean_param(control_params, control_param_count, "enabled", true_value)->to_bool();
    visible = boolean_param(control_params, control_param_count, "visible", true_value)->to_bool();
}

RolloutControl::~RolloutControl() { delete[] control_params; }

BOOL RolloutControl::handle_control_message(Rollout*, UINT, WPARAM, LPARAM) { return FALSE; }

// Without a window the call does nothing, and the new state lives on in the enabled flag.
void RolloutControl::apply_enabled_state() {
    if (HWND w = control_window()) EnableWindow(w, enabled);
}

// Null while the rollout is closed or the control has no id, so callers must test the result.
// next_id never hands out 0, which makes 0 usable as "none".
HWND RolloutControl::control_window() {
    if (!parent_rollout || !parent_rollout->is_open() || control_ID == 0) return nullptr;
    return GetDlgItem(parent_rollout->page, control_ID);
}

Value* RolloutControl::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    HWND w = control_window();
    if (is_name(prop, "name")) return new_string(item_text(name));
    if (prop == n_caption || prop == n_text) return w ? new_string(window_text(w)) : caption;
    if (is_name(prop, "enabled")) return bool_result(enabled);
    // IsWindowVisible also takes hidden parents into account, so a control on a hidden page can
    // read as false while its own flag is true.
    if (is_name(prop, "visible")) return bool_result(w ? IsWindowVisible(w) : visible);
    if (is_name(prop, "pos") || prop == n_width || prop == n_height) {
        bool is_pos = is_name(prop, "pos");
        RECT r{};
        if (w) {
            r = rect_in_parent(w);
        } else {
            // Without windows: as declared, else (while the rollout is
            // defined) where the control will lay out.
            Value* declared = _get_control_param(control_params, control_param_count, prop);
            if (declared != unsupplied) return declared;
            layout_data planned;
            // A plan is made just while the rollout is being defined; after that, a closed
            // rollout's undeclared position or size reads as undefined. A plan of left 13, top 40,
            // width 80, height 20 becomes the rectangle 13, 40, 93, 60, from which width reads as
            // 80 again.
            if (!parent_rollout || !parent_rollout->defining || !planned_layout(this, planned)) return undefined;
            r = {planned.left, planned.top, planned.left + planned.width, planned.top + planned.height};
        }
        if (is_pos) return new (GC_IN_HEAP) Point2Value(static_cast<float>(r.left), static_cast<float>(r.top));
        return Integer::intern(prop == n_width ? r.right - r.left : r.bottom - r.top);
    }
    // A handler of this control reads as its function: b.pressed() runs it.
    if (parent_rollout)
        for (const Rollout::Handler& h : parent_rollout->handlers)
            if (h.item == name && h.event == prop) return h.handler;
    throw UnknownPropertyError(prop, this);
}

// The value comes first in arg_list and the property name second, whereas get_property has the
// name at index 0.
Value* RolloutControl::set_property(Value** arg_list, int count) {
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    HWND w = control_window();
    if (is_name(prop, "enabled")) {
        // The flag must be stored before the call, because apply_enabled_state reads it.
        enabled = value->to_bool();
        apply_enabled_state();
    } else if (is_name(prop, "visible")) {
        visible = value->to_bool();
        if (w) ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
    } else if (prop == n_caption || prop == n_text) {
        const char* text = value->to_string();
        if (w) SetWindowTextA(w, text);
    } else if (is_name(prop, "pos")) {
        Point2 p = value->to_point2();
        if (w)
            SetWindowPos(w, nullptr, static_cast<int>(p.x), static_cast<int>(p.y), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (prop == n_width || prop == n_height) {
        // Converted before the window test, so a value that cannot be converted fails alike with
        // the rollout open or closed.
        int extent = value->to_int();
        if (w) {
            // The current rectangle supplies the side that is not being set. For 10, 20, 90, 40 a
            // width of 100 moves right to 110, and the window becomes 100 by 20 with its corner in
            // place.
            RECT r = rect_in_parent(w);
            (prop == n_width ? r.right : r.bottom) = (prop == n_width ? r.left : r.top) + extent;
            SetWindowPos(w, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    } else if (is_name(prop, "name")) {
        throw AccessorError(this, prop);
    } else {
        throw UnknownPropertyError(prop, this);
    }
    return value;
}

// Marking the parent means that a script holding one control keeps the whole rollout alive, its
// other controls included.
void RolloutControl::gc_trace() {
    gc_mark(name);
    gc_mark(caption);
    for (int i = 0; i < control_param_count; i++) gc_mark(control_params[i]);
    gc_mark(parent_rollout);
}

void RolloutControl::sprin1(CharStream* s) { s->printf("%s:%s", tag->name, item_text(name).c_str()); }

void RolloutControl::destroy() { delete this; }

BOOL RolloutControl::is_rolloutcontrol() { return TRUE; }

BOOL RolloutControl::is_kind_of(ValueMetaClass* cls) {
    return cls == &RolloutControl_class || Value::is_kind_of(cls);
}

WORD RolloutControl::next_id() {
    // Starting at the last value makes the first call wrap round to 0x100. The counter is static,
    // so ids continue from one rollout to the next instead of restarting.
    static WORD counter = last_control_id_value;
    OpeningContext* opening = current_opening();
    // Without an opening context there is no page to search, so the first candidate is taken.
    HWND page = opening ? opening->rollout->page : nullptr;
    // Skipping ids in use matters only after the counter wrapped.
    do counter = counter >= last_control_id_value ? first_control_id : static_cast<WORD>(counter + 1);
    while (page && GetDlgItem(page, counter));
    control_ID = counter;
    if (opening) opening->rollout->last_control_id = counter;
    return counter;
}

// Gives the horizontal strip that c may fill. The width comes from the open page's client area,
// else the declared width parameter, else the default, less a margin on both sides.
void layout_region(RolloutControl* c, Rollout* ro, int& left, int& width) {
    Value* declared_width = ro ? rollout_parameter(ro, n_width) : unsupplied;
    int rollout_width = ro && ro->is_open()            ? client_width(ro->page)
                        : declared_width != unsupplied ? declared_width->to_int()
                                                       : default_rollout_width;
    width = rollout_width - 2 * rollout_margin;
    left = rollout_margin;
    OpeningContext* opening = current_opening();
    // The strip is split just for the current item of a running row. With 301 pixels and 3
    // columns, integer division gives 100 per column, and the item at index 2 starts 200 pixels
    // right of the margin.
    if (opening && opening->control == c && opening->row_columns > 0) {
        width /= opening->row_columns;
        left += opening->row_index * width;
    }
}

// Defaults to the full strip or column at the given top, with the standard height. The parameters
// are applied afterwards by process_layout_params.
void RolloutControl::setup_layout(Rollout* ro, layout_data* pos, int current_y) {
    layout_region(this, ro, pos->left, pos->width);
    pos->top = current_y;
    pos->height = default_item_height;
}

// The y argument is unused because setup_layout has already put it into pos->top. Controls taking
// this path align left by default and honour a height parameter.
void RolloutControl::process_layout_params(Rollout* ro, layout_data* pos, int) {
    apply_layout_params(this, ro, pos, Name::intern("left"), true);
}

// The host's own controls centre some kinds by default.
void process_layout_params_aligned(RolloutControl* c, Rollout* ro, layout_data* pos, Value* default_align,
                                   bool takes_height) {
    apply_layout_params(c, ro, pos, default_align, takes_height);
}

Value* RolloutControl::run_event_handler(Rollout* ro, Value* event, Value** arg_list, int count) {
    if (!ro) return nullptr;
    // The control passes itself as extra so that it stays rooted while its own handler runs.
    return run_reported(ro, name, event, arg_list, count, this);
}

// ---- Rollout ----

Rollout::Rollout(Value* name, Value* title) : Value(&Rollout_class), name(name), title(title) {}

// Creates a control from its definition and appends it, so declaration order becomes layout order.
// All checks on the definition come before the factory call, and a rejected item leaves the
// rollout unchanged.
void Rollout::add_item(const RolloutItemDef& item) {
    std::string where = item.line > 0 ? " (line " + std::to_string(item.line) + ")" : std::string();
    // Registered factories are asked before the built-in ones, so a registration for a built-in
    // keyword takes precedence.
    create_fn factory = rollout_control_factory(item.keyword);
    if (!factory) factory = builtin_control_factory(item.keyword);
    if (!factory) throw RuntimeError("Unknown rollout control type: " + item_text(item.keyword) + where);
    // Controls and locals share one set of names, so an item clashing with an existing local is
    // refused as well.
    if (find_member(item.name))
        throw RuntimeError("Duplicate rollout item name: " + item_text(item.name) + where);
    Value* across = _get_control_param(const_cast<Value**>(item.parameters.data()),
                                       static_cast<int>(item.parameters.size()), Name::intern("across"));
    // begin_item later calls to_int on this value without checking it, so bad input is stopped
    // here. A value of 1 is accepted but starts no row.
    if (across != unsupplied && (across->tag != &Integer_class || across->to_int() < 1))
        throw RuntimeError("across: wants a whole number of 1 or more" + where + ", got: ", across);
    // The control under construction roots itself in this frame (see
    // RolloutControl's constructor), as the caption is.
    ScopedAllocFrame frame;
    // A missing or undefined caption falls back to the item's name. The new string is rooted
    // because the factory allocates before the control holds it.
    Value* caption = item.caption && item.caption != undefined && item.caption != unsupplied
                         ? item.caption
                         : root_in_frame(new_string(item_text(item.name)));
    RolloutControl* c = factory(item.name, caption, const_cast<Value**>(item.parameters.data()),
                                static_cast<int>(item.parameters.size()));
    if (!c) throw RuntimeError("Cannot create the rollout control " + item_text(item.name) + where);
    // The link is made after the factory returns, so a control's constructor cannot rely on it.
    // Once in controls, the control is marked by the rollout's gc_trace and no longer needs the
    // frame.
    c->parent_rollout = this;
    controls.push_back(c);
}

// Declaring a local again replaces its value and keeps its place, so names in locals stay unique.
void Rollout::add_local(Value* local_name, Value* initial) {
    for (Member& m : locals)
        if (m.name == local_name) {
            m.value = initial;
            return;
        }
    locals.push_back({local_name, initial});
}

// The target must be the rollout's own name or an existing control, so items have to be added
// before their handlers. A second handler for the same item and event replaces the first.
void Rollout::add_handler(Value* item, Value* event, Value* handler) {
    if (item != name && !find_control(item))
        throw RuntimeError("No rollout item named " + item_text(item) + " in rollout " + item_text(name));
    for (Handler& h : handlers)
        if (h.item == item && h.event == event) {
            h.handler = handler;
            return;
        }
    handlers.push_back({item, event, handler});
}

RolloutControl* Rollout::find_control(Value* item_name) const {
    for (RolloutControl* c : controls)
        if (c->name == item_name) return c;
    return nullptr;
}

RolloutControl* Rollout::find_control(WORD id) const {
    // A closed rollout matches nothing, so ids left over from an earlier opening are not mistaken
    // for live ones.
    if (id == 0 || !is_open()) return nullptr;
    for (RolloutControl* c : controls)
        if (c->control_ID == id) return c;
    return nullptr;
}

bool Rollout::find_member(Value* member) const {
    if (find_control(member)) return true;
    return std::any_of(locals.begin(), locals.end(), [member](const Member& m) { return m.name == member; });
}

// Returns nullptr for an unknown name, which keeps it distinct from a local whose value is
// undefined. get_property relies on this.
Value* Rollout::get_member(Value* member) {
    if (RolloutControl* c = find_control(member)) return c;
    for (Member& m : locals)
        if (m.name == member) return m.value;
    return nullptr;
}

// Assigns to an existing local; it neither creates one nor replaces a control.
void Rollout::set_member(Value* member, Value* value) {
    if (find_control(member))
        throw RuntimeError("Cannot assign to the rollout control " + item_text(member) + " in rollout " +
                           item_text(name));
    for (Member& m : locals)
        if (m.name == member) {
            m.value = value;
            return;
        }
    throw RuntimeError("No local named " + item_text(member) + " in rollout " + item_text(name));
}

// Built-in property names are matched before members, so a local called title is hidden here
// though get_member still finds it.
Value* Rollout::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    if (prop == n_open) return bool_result(is_open());
    if (is_name(prop, "title")) return title;
    if (is_name(prop, "rolledUp")) return bool_result(rolled_up);
    if (is_name(prop, "hwnd")) return handle_value(page);
    if (is_name(prop, "name")) return new_string(item_text(name));
    if (prop == n_width || prop == n_height) {
        if (is_open()) {
            RECT r{};
            GetClientRect(page, &r);
            return Integer::intern(prop == n_width ? r.right : r.bottom);
        }
        // With no page to measure, the declared size is used. An undeclared width has a default,
        // but an undeclared height is undefined.
        Value* declared = rollout_parameter(this, prop);
        if (declared != unsupplied) return declared;
        return prop == n_width ? Integer::intern(default_rollout_width) : undefined;
    }
    if (is_name(prop, "controls")) {
        auto* a = new (GC_IN_HEAP) Array(static_cast<int>(controls.size()));
        for (RolloutControl* c : controls) a->append(c);
        return a;
    }
    if (Value* member = get_member(prop)) return member;
    throw UnknownPropertyError(prop, this);
}

Value* Rollout::set_property(Value** arg_list, int count) {
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    if (is_name(prop, "title")) {
        const char* text = value->to_string();
        title = new_string(text);
        if (is_open()) SetWindowTextA(page, text);
        return value;
    }
    if (is_name(prop, "rolledUp")) {
        rolled_up = value->to_bool();
        // Rolling up changes the space the rollout takes, so its floater, if there is one, has to
        // arrange its rollouts again.
        if (rof) rof->layout();
        return value;
    }
    if (prop == n_width || prop == n_height) {
        int extent = value->to_int();
        if (is_open()) {
            RECT client{};
            // The extent is a client size, but SetWindowPos wants the outer one. For a 200 by 300
            // client area set to width 250, AdjustWindowRectEx grows 0, 0, 250, 300 by the frame;
            // a 1 pixel border would give 252 by 302.
            GetClientRect(page, &client);
            (prop == n_width ? client.right : client.bottom) = extent;
            DWORD style = static_cast<DWORD>(GetWindowLongA(page, GWL_STYLE));
            AdjustWindowRectEx(&client, style, FALSE, static_cast<DWORD>(GetWindowLongA(page, GWL_EXSTYLE)));
            SetWindowPos(page, nullptr, 0, 0, client.right - client.left, client.bottom - client.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            if (rof) rof->layout();
        }
        return value;
    }
    // These names can be read but not assigned. Testing them before the locals gives a clear
    // access error instead of an unknown property.
    if (prop == n_open || is_name(prop, "hwnd") || is_name(prop, "name") || is_name(prop, "controls") ||
        find_control(prop))
        throw AccessorError(this, prop);
    for (Member& m : locals)
        if (m.name == prop) {
            m.value = value;
            return value;
        }
    throw UnknownPropertyError(prop, this);
}

// A Value pointer kept in the rollout must be marked here, or the collector may free it while
// still in use.
void Rollout::gc_trace() {
    gc_mark(name);
    gc_mark(title);
    for (Value* v : parameters) gc_mark(v);
    for (RolloutControl* c : controls) gc_mark(c);
    for (Member& m : locals) {
        gc_mark(m.name);
        gc_mark(m.value);
    }
    for (Handler& h : handlers) {
        gc_mark(h.item);
        gc_mark(h.event);
        gc_mark(h.handler);
    }
    gc_mark(rof);
}

void Rollout::sprin1(CharStream* s) { s->printf("Rollout:%s", item_text(name).c_str()); }

Value* Rollout::run_handler(Value* item, Value* event, Value** arg_list, int count) {
    for (const Handler& h : handlers)
        if (h.item == item && h.event == event) {
            // The pointer is copied out first because the script may add handlers, which can
            // reallocate the vector and leave h dangling. Exceptions pass through to the caller;
            // run_reported is the variant that catches them.
            Value* handler = h.handler;
            return handler->apply(arg_list, count);
        }
    return nullptr;
}
