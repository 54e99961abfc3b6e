// The state of one "DragCtrl" window and what its window procedure does
// with it. Only the splitter's own sources see this; everyone else goes
// through IDragCtrl.
#pragma once

#include "drag_ctrl.h"

// The device context a drag draws its outline with, with the outline brush
// selected. It is held from the first outline of a drag to its end, as
// tracking loops hold theirs: getting one per draw costs more than the draw.
class OutlineDc {
public:
    OutlineDc() = default;
    OutlineDc(const OutlineDc&) = delete;
    OutlineDc& operator=(const OutlineDc&) = delete;
    ~OutlineDc() { reset(); }

    // The DC of target, made anew when the target changed; null when the
    // target is gone or gives no DC.
    HDC on(HWND target);
    // Gives the DC back (its brush deselected); nothing when none is held.
    void reset();

private:
    HWND target_ = nullptr;
    HDC dc_ = nullptr;
    HGDIOBJ previous_brush_ = nullptr;  // null: no brush was selected
};

class DragCtrlImpl final : public IDragCtrl {
public:
    // Stores the defaults and attaches itself to window as its property.
    explicit DragCtrlImpl(HWND window);

    HWND GetHwnd() override { return window; }
    IDragCtrlListener* GetListener() override { return listener; }
    void SetListener(IDragCtrlListener* l) override { listener = l; }
    HWND GetClipWindow() override { return clip_window; }
    void SetClipWindow(HWND clip) override { clip_window = clip; }
    DWORD GetFlags() override { return flags; }
    void SetFlags(DWORD f) override;
    COLORREF GetColor() override { return face_colour; }
    void SetColor(COLORREF c) override;
    COLORREF GetBorderColor1() override { return border_colour1; }
    void SetBorderColor1(COLORREF c) override;
    COLORREF GetBorderColor2() override { return border_colour2; }
    void SetBorderColor2(COLORREF c) override;
    bool GetRealtime() override { return realtime; }
    void SetRealtime(bool r) override { realtime = r; }

    // Input. Each may run script handlers that destroy the window; after
    // that the object is gone, so the window procedure touches nothing.
    void begin_drag(POINT at);
    void mouse_move(POINT at);
    void end_drag(POINT at);
    void end_drag_at_cursor();
    void double_click();

    // Painting (drag_ctrl_paint.cpp).
    void erase_background(HDC dc) const;
    void paint() const;

    // WM_NCDESTROY: a drag in progress is abandoned without notifying (the
    // capture, the cursor and the screen are given back), the property is
    // removed and the object released once no call of it is running.
    void window_destroyed();

private:
    ~DragCtrlImpl() = default;

    void repaint() const;
    POINT offset_of(POINT at) const;
    // The splitter's client area moved by offset, in target's client area.
    RECT outline_area_at(HWND target, POINT offset) const;
    void move_by(POINT offset) const;
    void release_mouse();
    void erase_outline();
    // Inverts a rectangle of target's client area with the outline brush:
    // done twice, the screen is as before.
    void invert(HWND target, const RECT& area);
    void show_direction_cursor();
    // Sends the notification; false when the window was destroyed meanwhile
    // (and with it this object).
    bool notify(int code);
    // Runs a call that may re-enter the window procedure (and so destroy
    // the window); false when it did, and this object is then gone.
    template <class Call>
    bool survives(Call call);

    HWND window;
    HWND clip_window = nullptr;
    bool dragging = false;
    POINT grab{0, 0};
    bool outline_shown = false;
    // Where the outline on the screen is, in its target's client area: it
    // is erased there even if the splitter moved or changed size meanwhile.
    RECT outline_area{0, 0, 0, 0};
    DWORD flags = DRAG_VERT | DRAG_HORZ;
    COLORREF face_colour;
    COLORREF border_colour1;
    COLORREF border_colour2;
    bool realtime = false;
    IDragCtrlListener* listener = nullptr;

    // The window the outline on the screen was drawn on: its erasure must
    // hit the same window even if the clip window changed meanwhile.
    HWND outline_target = nullptr;
    OutlineDc outline_dc;
    // The cursor this window set last. While a drag holds the capture no
    // WM_SETCURSOR comes between moves, so it is still the cursor shown.
    HCURSOR cursor_set = nullptr;
    // The press confined the cursor, so the end of the drag frees it, even
    // when the clip window was taken away meanwhile.
    bool cursor_confined = false;
    int running_calls = 0;  // calls that may re-enter, in progress
    bool destroyed = false;
};
