#include "toolbar_images.h"

#include "frame/image_strip.h"

#include "maxscript/values.h"

namespace {

// The mask is inverted: the script's white is what is drawn.
constexpr ImageListRules toolbar_image_rules{ILC_COLOR32, true};

}  // namespace

ScopedImageList make_toolbar_images(Value* images) {
    return ImageStrip(static_cast<Array*>(images)->data).cut(toolbar_image_rules);
}
