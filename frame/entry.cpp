// The library entry and the three exports the host calls.

#include "module_state.h"
#include "registration.h"

#include <commctrl.h>

ModuleState& module_state() {
    // Built on the first call, so it is ready for whoever asks first, whatever the order of static
    // construction.
    static ModuleState state;
    return state;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    ModuleState& state = module_state();
    // Must be stored before LibInit runs, since register_with_host passes it on when it registers
    // the splitter's window class.
    state.instance = instance;
    // The flag keeps the common controls from being initialised a second time.
    if (!state.common_controls_initialised) {
        state.common_controls_initialised = true;
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
    }
    return TRUE;
}

extern "C" {

__declspec(dllexport) void LibInit() { register_with_host(); }

__declspec(dllexport) const char* LibDescription() { return "KELDO MAXScript Extension"; }

// Release 6000, API 13, SDK revision 0.
__declspec(dllexport) ULONG LibVersion() { return 0x17700D00; }

}
