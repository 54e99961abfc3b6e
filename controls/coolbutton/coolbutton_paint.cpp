// Painting a CoolButton: an image of the strip over the rollout's
// background, or a fill, a one-pixel border and the text in the colours of
// the visual state.

#include "coolbutton_paint.h"

#include "frame/interned_name.h"
#include "frame/scoped_gdi.h"

#include "max/maxapi.h"
#include "maxscript/maxscript.h"

namespace {

const InternedName align_center{"align_center"};
const InternedName align_right{"align_right"};
const InternedName align_bottom{"align_bottom"};

struct Colors {
    COLORREF back, text;
};

Colors state_colors(const CoolButton& b, VisualState state) {
    switch (state) {
        case state_disabled: return {b.back_color_disabled, b.text_color_disabled2};
        case state_down: return {b.back_color_down, b.text_color_down};
        case state_over: return {b.back_color_over, b.text_color_over};
        default: return {b.back_color, b.text_color};
    }
}

// The first colour covers the left column and the top row up to right - 2,
// the second the right column and the bottom row from left + 1.
void draw_border(HDC dc, const RECT& r, COLORREF first, COLORREF second) {
    ScopedPen first_pen(CreatePen(PS_SOLID, 1, first));
    ScopedPen second_pen(CreatePen(PS_SOLID, 1, second));
    ScopedSelect selected(dc, first_pen.get());
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, second_pen.get());
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
}

// Where the text starts along one axis: centred (padding unused), at the
// far end less the padding, or at the padding.
int aligned(Value* alignment, Value* far_end, int extent, int text_extent, float padding) {
    if (alignment == align_center) return (extent - text_extent) / 2;
    if (alignment == far_end) return static_cast<int>(static_cast<float>(extent - text_extent) - padding);
    return static_cast<int>(padding);
}

int offset(int position, float by) { return static_cast<int>(static_cast<float>(position) + by); }

void paint_images(CoolButton& b, HDC dc, VisualState state) {
    if (b.parent_rollout && b.parent_rollout->page)
        SendMessageA(b.parent_rollout->page, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ImageList_Draw(b.image_list.get(), b.image_index[state], dc, 0, 0, ILD_NORMAL);
}

void paint_colors(CoolButton& b, HDC dc, const RECT& r, VisualState state) {
    Colors colors = state_colors(b, state);
    {
        ScopedBrush brush(CreateSolidBrush(colors.back));
        FillRect(dc, &r, brush.get());
    }
    if (state == state_down)
        draw_border(dc, r, b.border_color2, b.border_color1);
    else if (state == state_over || b.always_draw_border)
        draw_border(dc, r, b.border_color1, b.border_color2);

    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colors.text);
    ScopedSelect font(dc, GetFixedFont());
    const int length = static_cast<int>(b.text.size());
    SIZE extent{};
    GetTextExtentPoint32A(dc, b.text.c_str(), length, &extent);
    int x = aligned(b.horizontal_alignment, align_right, r.right - r.left, extent.cx, b.text_padding.x);
    int y = aligned(b.vertical_alignment, align_bottom, r.bottom - r.top, extent.cy, b.text_padding.y);
    x = offset(x, b.text_offset.x);
    y = offset(y, b.text_offset.y);
    if (state == state_down) {
        x = offset(x, b.text_down_offset.x);
        y = offset(y, b.text_down_offset.y);
    }
    TextOutA(dc, x, y, b.text.c_str(), length);
    if (state == state_disabled) {
        SetTextColor(dc, b.text_color_disabled1);
        TextOutA(dc, x - 1, y - 1, b.text.c_str(), length);
    }
}

}  // namespace

VisualState CoolButton::visual_state() const {
    if (window && !IsWindowEnabled(window)) return state_disabled;
    if (check_button && checked) return state_down;
    if (pressed) return hover ? state_down : state_pressed_outside;
    if (hover) return state_over;
    return state_normal;
}

void paint_coolbutton(CoolButton& b, HWND hwnd, HDC dc) {
    RECT r{};
    GetClientRect(hwnd, &r);
    VisualState state = b.visual_state();
    if (b.image_list)
        paint_images(b, dc, state);
    else
        paint_colors(b, dc, r, state);
}
