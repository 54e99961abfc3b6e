// The image strip of a control's `images` array: elements 1 to 3, the strip
// (a bitmap or a file name), its mask (anything that is no bitmap for none)
// and the number of equal cells the strip is cut into. CoolButton, tabctrl
// and toolbar read it alike and cut it by their own rules; what follows the
// third element, and how many elements an array needs, is each control's.
#pragma once

#include "scoped_gdi.h"

#include "maxscript/value.h"

#include <vector>

// How a control's image list is made from the strip.
struct ImageListRules {
    UINT colour_flags;  // ILC_COLOR24 or ILC_COLOR32; ILC_MASK is added when there is a mask
    // An image list draws where its mask bits are 0, and a mask's white
    // pixels become 1 bits: as given, white marks what stays transparent;
    // inverted, white marks what is drawn.
    bool invert_mask;
};

class ImageStrip {
public:
    // Converts the strip, the mask and the count, in that order, from an
    // array of at least three elements; the count's conversion error
    // reaches the caller, a strip or mask that gives no bitmap is none.
    explicit ImageStrip(const std::vector<Value*>& elements);

    bool has_strip() const { return strip_ != nullptr; }
    bool has_mask() const { return mask_ != nullptr; }
    // A strip to cut: one with a count of at least 1 and at least a pixel per cell.
    bool can_be_cut() const;
    // The cells as a new image list, the strip's count of images initially
    // and growing by one; null when the strip cannot be cut or the list
    // cannot be made.
    ScopedImageList cut(const ImageListRules& rules) const;

private:
    SIZE size_{};
    ScopedBitmap strip_;
    ScopedBitmap mask_;
    int count_ = 0;
};
