// pixelsToTwips and twipsToPixels: 1440 twips to the logical inch of the
// screen, or of the window given as parent:.

#include "window_functions.h"

#include "value_conversion.h"

#include "frame/interned_name.h"
#include "frame/scoped_gdi.h"

#include "maxscript/maxscript.h"

namespace {

const InternedName parent_key{"parent"};

struct Resolution {
    int x, y;  // logical pixels per inch across and down
};

Resolution resolution_of(HDC dc) { return {GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)}; }

// The resolution of a window, or of the screen for none; a window whose
// context cannot be had (a stale handle) counts as none.
Resolution resolution_for(HWND window) {
    if (window) {
        ScopedWindowDc dc(window);
        if (dc.get()) return resolution_of(dc.get());
    }
    ScopedWindowDc screen(nullptr);
    return resolution_of(screen.get());
}

// Worked in double precision and rounded to float once, so that whole
// results stay whole (1 pixel at 120 dpi is 12 twips, not 12.000001)
// whatever the compiler does with float intermediates.
typedef float (*UnitConversion)(double value, int pixels_per_inch);

float to_twips(double pixels, int pixels_per_inch) { return static_cast<float>(pixels / pixels_per_inch * 1440.0); }

float to_pixels(double twips, int pixels_per_inch) {
    const float per_twip = 0.00069444446f;  // the float nearest 1/1440
    return static_cast<float>(pixels_per_inch * (twips * per_twip));
}

// One positional point, then any keyword arguments.
Value* convert_point(const char* name, UnitConversion convert, Value** arg_list, int count) {
    bool one_positional = count == 1 || (count > 1 && arg_list[1] == keyarg_marker);
    if (!one_positional) throw ArgCountError(name, 1, count_positional_args(arg_list, count));
    Point2 p = arg_list[0]->to_point2();
    HWND parent = value_to_hwnd(_get_key_arg_or_default(arg_list, count, parent_key, undefined));
    Resolution r = resolution_for(parent);
    return new (GC_IN_HEAP) Point2Value(convert(p.x, r.x), convert(p.y, r.y));
}

}  // namespace

Value* pixelsToTwips_cf(Value** arg_list, int count) {
    return convert_point("PixelsToTwips", to_twips, arg_list, count);
}

Value* twipsToPixels_cf(Value** arg_list, int count) {
    return convert_point("TwipsToPixels", to_pixels, arg_list, count);
}
