// A rollout control that records what the host does to it. It lives in a
// test module (probe.dlx) that installs the keyword `probeControl`, as a
// real module installs its controls.
//
// Its window (class "ProbeWindow") reports like the module's own windows:
// a left release sends WM_COMMAND with code 0x10 to the rollout's window, a
// right release a WM_NOTIFY with code 7 from the control's id, a middle
// release a WM_NOTIFY that names no window and id 0.
#pragma once

#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

#include <vector>

constexpr WORD probe_command_code = 0x10;
constexpr UINT probe_notify_code = 7;
constexpr int probe_default_width = 50;
constexpr int probe_default_height = 30;

class ProbeControl : public RolloutControl {
public:
    ProbeControl(Value* name, Value* caption, Value** props, int count);

    // What the factory was given.
    Value* factory_name;
    Value* factory_caption;
    Value** factory_params;
    int factory_count;

    std::vector<int> seen_y;        // current_y at each create_control_windows
    HINSTANCE seen_instance = nullptr;
    HWND window = nullptr;          // from the last create_control_windows
    std::vector<UINT> messages;     // every handle_control_message, in order
    int enabled_applied = 0;        // apply_enabled_state calls

    void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) override;
    const char* control_window_class() override;
    // WM_COMMAND 0x10: raises `poked` with 42, then `afterPoke` (both through
    // run_event_handler; the second runs after the first one's handler
    // returned, touching this object and the rollout again).
    // WM_NOTIFY 7: raises `notified`, answers TRUE. Anything else: FALSE.
    BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) override;
    void apply_enabled_state() override;
    void sprin1(CharStream* s) override;  // Probe:<name>
    void destroy() override;              // counts into probe_destroyed()
};

// Exported by probe.dlx: how many probe controls the collector released.
typedef int (*ProbeDestroyedFn)();
