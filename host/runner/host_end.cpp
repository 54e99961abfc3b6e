/*
 * Ends the host in two separate steps: end_host closes and unloads while messages can still be
 * handled, and end_process then stops the process. Windows go before the plugins because
 * destroying a window calls its window procedure, which may be a module's code.
 */
#include "host_end.h"

#include "plugins.h"

#include "max/maxapi.h"
#include "max/notify.h"
#include "maxscript/rollouts.h"

#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

void end_command_modes() {
    Interface* core = GetCOREInterface();
    // The depth is read once, so the number of pops is fixed even if ending a mode changes the
    // stack.
    for (int left = core->GetCommandStackSize(); left > 0; left--) core->PopCommandMode();
}

void handle_queued_messages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message is dropped so that those queued behind it are still handled.
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The system's input-method window of each thread is the system's to end.
bool is_systems(HWND hwnd) {
    char name[16] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return lstrcmpiA(name, "IME") == 0;
}

BOOL CALLBACK collect_window(HWND hwnd, LPARAM list) {
    if (!is_systems(hwnd)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

// Top-level and message-only windows of this thread.
std::vector<HWND> own_windows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), collect_window, reinterpret_cast<LPARAM>(&windows));
    // Message-only windows are searched across threads, hence the thread check. Collecting first
    // matters: the search continues from hwnd, which must still exist.
    for (HWND hwnd = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, nullptr); hwnd;
         hwnd = FindWindowExA(HWND_MESSAGE, hwnd, nullptr, nullptr))
        if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) collect_window(hwnd, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

void destroy_own_windows() {
    // Destroying one may destroy others (owned popups): each is looked at again.
    for (HWND hwnd : own_windows())
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

}  // namespace

void end_host() {
    close_everything_open();
    end_command_modes();
    BroadcastNotification(NOTIFY_SYSTEM_SHUTDOWN);
    handle_queued_messages();
    destroy_own_windows();
    unload_plugins();
}

void end_process(int status) {
    // TerminateProcess does not flush C streams, so buffered output would be lost without this.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));  // not reached
}
