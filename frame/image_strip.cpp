/*
 * Converts a script's strip, mask and count once, then cuts them into an image list by the
 * caller's rules.
 */
#include "image_strip.h"

#include "utilities/windows/value_conversion.h"

// size_ is declared before strip_, so it is zeroed first and then filled by the strip's
// conversion.
ImageStrip::ImageStrip(const std::vector<Value*>& elements)
    : strip_(value_to_hbitmap(elements[0], &size_)),
      mask_(value_to_hbitmap(elements[1])),
      count_(elements[2]->to_int()) {}

// The count is tested before it divides; 10 pixels for 16 cells gives width 0 and is refused.
bool ImageStrip::can_be_cut() const { return strip_ && count_ > 0 && size_.cx / count_ > 0; }

ScopedImageList ImageStrip::cut(const ImageListRules& rules) const {
    if (!can_be_cut()) return nullptr;
    ScopedBitmap inverted_mask(mask_ && rules.invert_mask ? make_inverted_bitmap(mask_.get()) : nullptr);
    HBITMAP mask = rules.invert_mask ? inverted_mask.get() : mask_.get();
    ScopedImageList list(
        ImageList_Create(size_.cx / count_, size_.cy, rules.colour_flags | (mask ? ILC_MASK : 0), count_, 1));
    if (list) ImageList_Add(list.get(), strip_.get(), mask);
    return list;
}
