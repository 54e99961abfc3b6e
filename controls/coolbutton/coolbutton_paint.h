// Painting a CoolButton in its visual state.
#pragma once

#include "coolbutton.h"

// Paints the whole client area of the button's window into dc: with an
// image list, the rollout's background and the state's image; otherwise
// the state's fill, border and text. One brush and two pens at the most,
// deleted before it returns.
void paint_coolbutton(CoolButton& button, HWND hwnd, HDC dc);
