// Images that controls show, made from script values.
#pragma once

#include "gdi_handles.h"

#include "maxscript/values.h"

// A script bitmap or the name of an image file as a device-dependent
// bitmap; null for anything else or a file that does not load.
GdiObject<HBITMAP> bitmap_of_value(Value* image);

// The up image of a button's `images:` array #(image, mask, count,
// upIndex, ...): the upIndex-th (from 1) of count equal-width images
// side by side. Null when the array does not describe one.
GdiObject<HBITMAP> button_image(Array* images);
