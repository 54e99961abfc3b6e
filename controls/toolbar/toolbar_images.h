// The image list of a toolbar, built from a script's `images:` array
// #(strip, mask, count): one horizontal strip of equal cells, an optional
// mask strip of the same size whose white pixels mark what is drawn, and
// the number of cells.
#pragma once

#include "frame/scoped_gdi.h"

#include "maxscript/value.h"

// The list for an images array of three elements, or null when the strip
// does not convert to a bitmap, the count is 0 or less, or the strip is
// narrower than the count (cells would be 0 pixels wide). Raises only the
// count's conversion error.
ScopedImageList make_toolbar_images(Value* images);
