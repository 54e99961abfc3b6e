// probe.dlx: a test module with one rollout control, ProbeControl.

#include "probe_control.h"

namespace {

// Filled in by DllMain at process attach, before an export such as LibInit can be called. LibInit
// registers the window class under this instance and create_control_windows makes the window with
// it; the two must match for the class name to be found.
HINSTANCE module_instance = nullptr;
int destroyed_count = 0;

// The parent and the ID are read before the switch, and nothing uses hwnd after a SendMessageA,
// because the parent's handling may have destroyed this window by the time the call returns.
LRESULT CALLBACK probe_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND parent = GetParent(hwnd);
    WORD id = static_cast<WORD>(GetDlgCtrlID(hwnd));
    switch (message) {
        case WM_LBUTTONUP:
            SendMessageA(parent, WM_COMMAND, MAKEWPARAM(id, probe_command_code), reinterpret_cast<LPARAM>(hwnd));
            return 0;
        case WM_RBUTTONUP: {
            // A header on this stack frame is enough, since SendMessageA returns only when the
            // parent has dealt with it. A posted message would outlive it.
            NMHDR header{hwnd, id, probe_notify_code};
            SendMessageA(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
            return 0;
        }
        case WM_MBUTTONUP: {
            NMHDR header{nullptr, 0, probe_notify_code};
            SendMessageA(parent, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
            return 0;
        }
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// A failed allocation becomes a null result; any other exception still passes to the caller.
RolloutControl* make_probe(Value* name, Value* caption, Value** props, int count) {
    try {
        return new (GC_IN_HEAP) ProbeControl(name, caption, props, count);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// factory_params keeps the pointer as given and copies no values, so it can be read only while the
// caller's array lives.
ProbeControl::ProbeControl(Value* name, Value* caption, Value** props, int count)
    : RolloutControl(name, caption, props, count),
      factory_name(name),
      factory_caption(caption),
      factory_params(props),
      factory_count(count) {}

void ProbeControl::create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) {
    // Recorded before the layout calls receive current_y, so the list holds the value the host
    // passed in.
    seen_y.push_back(current_y);
    seen_instance = instance;
    // Has to come before CreateWindowExA: control_ID goes into the menu argument, which for a
    // child window is its ID.
    next_id();
    parent_rollout = ro;
    layout_data pos;
    setup_layout(ro, &pos, current_y);
    pos.width = probe_default_width;
    pos.height = probe_default_height;
    process_layout_params(ro, &pos, current_y);
    window = CreateWindowExA(0, "ProbeWindow", "", WS_CHILD | WS_VISIBLE, pos.left, pos.top, pos.width, pos.height,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_ID)), module_instance, nullptr);
}

const char* ProbeControl::control_window_class() { return "ProbeWindow"; }

BOOL ProbeControl::handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) {
    messages.push_back(message);
    if (message == WM_COMMAND && HIWORD(wParam) == probe_command_code) {
        Value* arg = Integer::intern(42);
        run_event_handler(ro, Name::intern("poked"), &arg, 1);
        run_event_handler(ro, Name::intern("afterPoke"), nullptr, 0);
        return FALSE;
    }
    // The message is tested first because lParam points to an NMHDR only for WM_NOTIFY. The idFrom
    // test then turns away a header with another ID, such as the 0 of a middle release, which ends
    // in FALSE.
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == probe_notify_code &&
        reinterpret_cast<NMHDR*>(lParam)->idFrom == control_ID) {
        run_event_handler(ro, Name::intern("notified"), nullptr, 0);
        return TRUE;
    }
    return FALSE;
}

void ProbeControl::apply_enabled_state() {
    enabled_applied++;
    RolloutControl::apply_enabled_state();
}

void ProbeControl::sprin1(CharStream* s) { s->printf("Probe:%s", name->to_string()); }

void ProbeControl::destroy() {
    // Counted before the base call, after which this object may be gone. The counter is at file
    // scope so that it outlasts the controls.
    destroyed_count++;
    RolloutControl::destroy();
}

extern "C" {

__declspec(dllexport) int probe_destroyed() { return destroyed_count; }

__declspec(dllexport) void LibInit() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = probe_window_proc;
    wc.hInstance = module_instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ProbeWindow";
    // The class is registered before the keyword is installed, so that it exists when the first
    // control makes its window.
    RegisterClassA(&wc);
    install_rollout_control(Name::intern("probeControl"), make_probe);
}

__declspec(dllexport) const char* LibDescription() { return "rollout control probe"; }
__declspec(dllexport) ULONG LibVersion() { return MAX_API_VERSION_WORD; }

}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) module_instance = instance;
    return TRUE;
}
