// The window utilities' script functions, registered in frame/registration.cpp.
#pragma once

#include "maxscript/value.h"

Value* dialogs_setAlpha_cf(Value** arg_list, int count);
Value* dialogs_setColorKey_cf(Value** arg_list, int count);
Value* dialogs_setAlphaAndColorKey_cf(Value** arg_list, int count);
Value* dialogs_setParent_cf(Value** arg_list, int count);
Value* dialogs_setClipChildren_cf(Value** arg_list, int count);
Value* dialogs_getState_cf(Value** arg_list, int count);
Value* dialogs_getPos_cf(Value** arg_list, int count);
Value* dialogs_getSize_cf(Value** arg_list, int count);
Value* dialogs_setSize_cf(Value** arg_list, int count);
Value* dialogs_getTitle_cf(Value** arg_list, int count);
Value* dialogs_setTitle_cf(Value** arg_list, int count);
// Gives 0, not an error, for a value that means no window.
Value* windows_getHWnd_cf(Value** arg_list, int count);
// Gives left, top, right and bottom in screen coordinates, or four zeros without a window.
Value* windows_getWindowRect_cf(Value** arg_list, int count);
// Takes destination, source, then point; (10.9, -3.5) is mapped as (10, -3).
Value* windows_mapWindowPoint_cf(Value** arg_list, int count);
Value* controls_setBackgroundColor_cf(Value** arg_list, int count);
Value* clipboard_get_cf(Value** arg_list, int count);
Value* clipboard_set_cf(Value** arg_list, int count);
Value* releaseCapture_cf(Value** arg_list, int count);
// Raises a script error unless width and height are each 1 to 65535.
Value* generateTextBitmap_cf(Value** arg_list, int count);
// Each axis uses its own resolution: at 96 pixels per inch, 48 pixels give 720 twips.
Value* pixelsToTwips_cf(Value** arg_list, int count);
Value* twipsToPixels_cf(Value** arg_list, int count);
