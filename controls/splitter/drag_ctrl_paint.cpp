// What a "DragCtrl" window draws: its face, border and grip grooves, and
// the checkered outline of an outline-mode drag.

#include "drag_ctrl_impl.h"

#include "frame/scoped_gdi.h"

namespace {

// A one-pixel checkerboard, made at its first use and kept for the process.
HBRUSH outline_brush() {
    static const ScopedBrush brush = [] {
        // Eight word-aligned rows of 8 pixels, alternating 0x5555 and 0xAAAA.
        WORD rows[8];
        for (int i = 0; i < 8; i++) rows[i] = i % 2 ? 0xAAAA : 0x5555;
        ScopedBitmap pattern(CreateBitmap(8, 8, 1, 1, rows));
        return ScopedBrush(pattern ? CreatePatternBrush(pattern.get()) : nullptr);
    }();
    return brush.get();
}

// Top and left in pen 1, right and bottom in pen 2; the rectangle then
// shrinks to what is inside the border.
void paint_border(HDC dc, HPEN pen1, HPEN pen2, RECT& r) {
    SelectObject(dc, pen1);
    MoveToEx(dc, r.left, r.bottom, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, pen2);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    InflateRect(&r, -3, -3);
}

// Closed outlines three pixels high across the width, every 4 pixels.
void paint_horizontal_grooves(HDC dc, HPEN pen1, HPEN pen2, const RECT& r) {
    for (int y = r.top; y < r.bottom - 3; y += 4) {
        SelectObject(dc, pen2);
        MoveToEx(dc, r.right - 1, y, nullptr);
        LineTo(dc, r.right - 1, y + 2);
        LineTo(dc, r.left, y + 2);
        SelectObject(dc, pen1);
        LineTo(dc, r.left, y);
        LineTo(dc, r.right - 1, y);
    }
}

// Closed outlines three pixels wide down the height, every 4 pixels.
void paint_vertical_grooves(HDC dc, HPEN pen1, HPEN pen2, const RECT& r) {
    for (int x = r.left; x < r.right - 3; x += 4) {
        SelectObject(dc, pen1);
        MoveToEx(dc, x, r.bottom - 1, nullptr);
        LineTo(dc, x, r.top);
        LineTo(dc, x + 2, r.top);
        SelectObject(dc, pen2);
        LineTo(dc, x + 2, r.bottom - 1);
        LineTo(dc, x, r.bottom - 1);
    }
}

}  // namespace

void DragCtrlImpl::erase_background(HDC dc) const {
    RECT client{};
    GetClientRect(window, &client);
    ScopedBrush face(CreateSolidBrush(face_colour));
    FillRect(dc, &client, face.get());
}

void DragCtrlImpl::paint() const {
    ScopedPaint paint(window);
    HDC dc = paint.get();
    RECT r{};
    GetClientRect(window, &r);
    ScopedPen pen1(CreatePen(PS_SOLID, 0, border_colour1));
    ScopedPen pen2(CreatePen(PS_SOLID, 0, border_colour2));
    // Declared after the pens, so the DC has its own pen back before they go.
    ScopedSelect restore(dc, pen1.get());
    if (flags & DRAG_BORDER) paint_border(dc, pen1.get(), pen2.get(), r);
    if (flags & DRAG_HANDLES) {
        // Grooves of a vertically moving bar run across it, and the other way.
        if (flags & DRAG_VERT) paint_horizontal_grooves(dc, pen1.get(), pen2.get(), r);
        if (flags & DRAG_HORZ) paint_vertical_grooves(dc, pen1.get(), pen2.get(), r);
    }
}

HDC OutlineDc::on(HWND target) {
    if (target != target_ || (dc_ && !IsWindow(target_))) reset();
    if (dc_ || !IsWindow(target)) return dc_;
    // The whole window, its children included: the outline goes over them.
    dc_ = GetDCEx(target, nullptr, DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc_) return nullptr;
    target_ = target;
    // Without a brush the outline uses the DC's own.
    if (HBRUSH brush = outline_brush()) previous_brush_ = SelectObject(dc_, brush);
    return dc_;
}

void OutlineDc::reset() {
    if (!dc_) return;
    // A window that is gone took its DC along.
    if (IsWindow(target_)) {
        if (previous_brush_) SelectObject(dc_, previous_brush_);
        ReleaseDC(target_, dc_);
    }
    dc_ = nullptr;
    target_ = nullptr;
    previous_brush_ = nullptr;
}

RECT DragCtrlImpl::outline_area_at(HWND target, POINT offset) const {
    RECT area{};
    GetClientRect(window, &area);
    MapWindowPoints(window, target, &offset, 1);
    OffsetRect(&area, offset.x, offset.y);
    return area;
}

void DragCtrlImpl::invert(HWND target, const RECT& area) {
    if (HDC dc = outline_dc.on(target))
        PatBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, PATINVERT);
}
