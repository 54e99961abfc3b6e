#include "toolbar_images.h"

#include "frame/scoped_gdi.h"
#include "utilities/windows/value_conversion.h"

#include "maxscript/values.h"

ScopedImageList make_toolbar_images(Value* images) {
    auto& elements = static_cast<Array*>(images)->data;
    SIZE size{};
    ScopedBitmap strip(value_to_hbitmap(elements[0], &size));
    ScopedBitmap mask(value_to_hbitmap(elements[1]));
    int count = elements[2]->to_int();
    if (!strip || count <= 0 || size.cx / count == 0) return nullptr;
    // The list draws where the mask bits are 0: the script's white.
    if (mask) mask.reset(make_inverted_bitmap(mask.get()));
    UINT flags = ILC_COLOR32 | (mask ? ILC_MASK : 0);
    ScopedImageList list(ImageList_Create(size.cx / count, size.cy, flags, count, 1));
    if (list) ImageList_Add(list.get(), strip.get(), mask.get());
    return list;
}
