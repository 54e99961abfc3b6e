// The stand-in MAXScript runtime: rollouts, floaters and the rollout
// control base.
//
// Two sides meet here:
// - the interpreter builds a Rollout from a `rollout` definition (items,
//   locals, functions, handlers) and resolves names inside its handlers
//   through find_member/get_member/set_member;
// - the user-interface layer opens it (createDialog, floaters), creates the
//   controls' windows, routes messages and runs the handlers.
#pragma once

#include "value.h"

#include <string>
#include <vector>

class Rollout;
class RolloutFloater;

// Layout record of one item: client coordinates in the rollout's window.
struct layout_data {
    int left = 0, top = 0, width = 0, height = 0;
};

// The base of every rollout control, the host's own and those a module
// installs with install_rollout_control.
class MXS_API RolloutControl : public Value {
public:
    RolloutControl(Value* name, Value* caption, Value** props, int prop_count, ValueMetaClass* cls = nullptr);
    ~RolloutControl() override;

    Value* name;             // the item's name
    Value* caption;          // the item's caption (undefined when none)
    Value** control_params;  // keyword parameters as name/value pairs
    int control_param_count; // number of Value* in control_params
    BOOL enabled = TRUE;
    Rollout* parent_rollout = nullptr;  // set when the rollout builds its windows
    WORD control_ID = 0;

    // Called by the host.
    virtual void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) = 0;
    virtual const char* control_window_class() = 0;
    virtual BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void apply_enabled_state();

    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;
    void destroy() override;
    BOOL is_rolloutcontrol() override;
    BOOL is_kind_of(ValueMetaClass* cls) override;

    // Called by the control.
    WORD next_id();
    void setup_layout(Rollout* ro, layout_data* pos, int current_y);
    void process_layout_params(Rollout* ro, layout_data* pos, int current_y);
    Value* run_event_handler(Rollout* ro, Value* event, Value** arg_list, int count);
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

    bool is_open() const { return page != nullptr; }

    // Building (by the interpreter). add_item raises a script error for a
    // keyword that no one installed.
    void add_item(const RolloutItemDef& item);
    void add_local(Value* name, Value* initial);  // also the rollout's functions
    // item: an item's name or the rollout's own name (open/close handlers).
    // handler: a callable value taking the event's arguments.
    void add_handler(Value* item, Value* event, Value* handler);

    // Names inside the rollout's handlers and functions: its items and locals.
    bool find_member(Value* name) const;
    Value* get_member(Value* name);
    void set_member(Value* name, Value* value);

    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;

    // Runs the handler for (item, event), if any; the result or null.
    Value* run_handler(Value* item, Value* event, Value** arg_list, int count);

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
    WORD last_control_id = 0;
};
