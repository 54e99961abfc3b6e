// The core interface's command-mode stack and the mouse sequence of the
// current mode.

#include "mode_mouse.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The mouse handler of the current mode and where its sequence stands.
struct CurrentMouse {
    MouseCallBack* handler = nullptr;
    int points = 0;           // points one sequence takes
    int next_point = 0;       // 0 while no sequence is under way
    unsigned generation = 0;  // changes whenever the current mode changes
};

std::vector<CommandMode*> mode_stack;  // the current mode last
CurrentMouse mouse;
MouseErrorReporter mouse_error_reporter = nullptr;

void become_current(CommandMode* mode) {
    mouse.generation++;
    mouse.next_point = 0;
    mouse.points = 0;
    mouse.handler = nullptr;
    if (!mode) return;
    mode->EnterMode();
    mouse.handler = mode->MouseProc(&mouse.points);
}

void report_mouse_error() {
    if (mouse_error_reporter) {
        mouse_error_reporter();
        return;
    }
    std::fputs("core: a mouse handler failed\n", stderr);
}

int mouse_flags(WPARAM keys) {
    int flags = 0;
    if (keys & MK_SHIFT) flags |= MOUSE_SHIFT;
    if (keys & MK_CONTROL) flags |= MOUSE_CTRL;
    if (GetKeyState(VK_MENU) < 0) flags |= MOUSE_ALT;
    if (keys & MK_LBUTTON) flags |= MOUSE_LBUTTON;
    if (keys & MK_MBUTTON) flags |= MOUSE_MBUTTON;
    if (keys & MK_RBUTTON) flags |= MOUSE_RBUTTON;
    return flags;
}

// Calls the handler; true when it answered to go on. An error counts as
// going on: the mode stays as it was.
bool call_handler(HWND viewport, int message, int point, WPARAM keys, IPoint2 at) {
    try {
        return mouse.handler->proc(viewport, message, point, mouse_flags(keys), at) != 0;
    } catch (...) {
        report_mouse_error();
        return true;
    }
}

// A point of the sequence. The handler may change the mode meanwhile (and
// so the sequence); then the new mode's sequence is left alone.
void send_point(HWND viewport, WPARAM keys, IPoint2 at) {
    unsigned generation = mouse.generation;
    int point = mouse.next_point++;
    bool go_on = call_handler(viewport, MOUSE_POINT, point, keys, at);
    if (generation != mouse.generation) return;
    if (!go_on || mouse.next_point >= mouse.points) mouse.next_point = 0;
}

}  // namespace

void send_to_current_mode(HWND viewport, ViewportMouse what, WPARAM keys, IPoint2 at) {
    if (!mouse.handler) return;
    switch (what) {
        case ViewportMouse::left_down:
            if (mouse.next_point == 0) send_point(viewport, keys, at);
            break;
        case ViewportMouse::left_up:
            if (mouse.next_point > 0) send_point(viewport, keys, at);
            break;
        case ViewportMouse::move:
            call_handler(viewport, (keys & MK_LBUTTON) ? MOUSE_MOVE : MOUSE_FREEMOVE, mouse.next_point, keys, at);
            break;
        case ViewportMouse::right_down:
            mouse.next_point = 0;
            call_handler(viewport, MOUSE_ABORT, 0, keys, at);
            break;
    }
}

bool has_current_mode() { return mouse.handler != nullptr; }

void SetMouseErrorReporter(MouseErrorReporter reporter) { mouse_error_reporter = reporter; }

void Interface::PushCommandMode(CommandMode* mode) {
    if (!mode) return;
    if (CommandMode* previous = GetCommandMode()) previous->ExitMode();
    mode_stack.erase(std::remove(mode_stack.begin(), mode_stack.end(), mode), mode_stack.end());
    mode_stack.push_back(mode);
    become_current(mode);
}

void Interface::PopCommandMode() {
    if (mode_stack.empty()) return;
    CommandMode* ending = mode_stack.back();
    mode_stack.pop_back();
    ending->ExitMode();
    become_current(GetCommandMode());
}

CommandMode* Interface::GetCommandMode() { return mode_stack.empty() ? nullptr : mode_stack.back(); }

int Interface::GetCommandStackSize() { return static_cast<int>(mode_stack.size()); }
