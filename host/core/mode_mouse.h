// Inside core.dll: how a viewport window hands its mouse input to the
// current command mode (command_modes.cpp).
#pragma once

#include "max/maxapi.h"

enum class ViewportMouse { left_down, left_up, move, right_down };

// Turns one mouse message of a viewport into the current mode's mouse
// event (numbering its points); nothing when no mode is current. keys are
// the message's MK_* flags. Never throws: what the handler throws goes to
// the mouse error reporter.
void send_to_current_mode(HWND viewport, ViewportMouse what, WPARAM keys, IPoint2 at);

bool has_current_mode();
