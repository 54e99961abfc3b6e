// The "DragCtrl" window: a bar the user drags with the left mouse button.
// It moves itself, either following the mouse (real-time mode) or showing
// a checkered outline until the release; it can confine the cursor to a
// clip window's client area meanwhile; and it tells its parent about the
// drag with WM_COMMAND notifications (and a listener, when one is set).
//
// A creator makes the window with CreateWindowExA (class "DragCtrl", a
// child, the instance the class was registered with) and then reaches its
// settings through drag_ctrl_of(window). The object lives exactly as long
// as the window: it goes, with its property, when the window is destroyed.
#pragma once

#include <windows.h>

inline constexpr char drag_ctrl_class_name[] = "DragCtrl";
inline constexpr char drag_ctrl_property[] = "IDRAGCTRL";

// Flags: the low four bits are the direction, the rest the look.
enum : DWORD {
    DRAG_VERT = 0x1,       // the vertical offset of a drag applies
    DRAG_HORZ = 0x2,       // the horizontal offset applies
    DRAG_BORDER = 0x100,   // paint the border
    DRAG_HANDLES = 0x200,  // paint the grip grooves
};
inline constexpr DWORD drag_direction_mask = 0xF;

// Notification codes, in the high word of the WM_COMMAND's wParam.
enum : int {
    DCN_DRAGGING = 0x10,  // after each mouse move of a drag
    DCN_DRAGDONE = 0x20,  // the drag ended; the window is in its final place
    DCN_DBLCLK = 0x40,    // left-button double-click
};

class IDragCtrlListener {
public:
    // Runs after the parent's WM_COMMAND returned, with the same code; extra is 0.
    virtual void OnDragNotify(int code, int extra) = 0;

protected:
    ~IDragCtrlListener() = default;
};

// The settings of one splitter window. The colour and flag sets repaint
// the window; the others do not.
class IDragCtrl {
public:
    virtual HWND GetHwnd() = 0;
    virtual IDragCtrlListener* GetListener() = 0;
    virtual void SetListener(IDragCtrlListener* listener) = 0;
    virtual HWND GetClipWindow() = 0;
    virtual void SetClipWindow(HWND clip) = 0;  // null: no confinement, outline on the parent
    virtual DWORD GetFlags() = 0;
    virtual void SetFlags(DWORD flags) = 0;
    virtual COLORREF GetColor() = 0;
    virtual void SetColor(COLORREF face) = 0;
    virtual COLORREF GetBorderColor1() = 0;
    virtual void SetBorderColor1(COLORREF colour) = 0;
    virtual COLORREF GetBorderColor2() = 0;
    virtual void SetBorderColor2(COLORREF colour) = 0;
    virtual bool GetRealtime() = 0;
    virtual void SetRealtime(bool realtime) = 0;

protected:
    // Only the window destroys the object.
    ~IDragCtrl() = default;
};

// Registers "DragCtrl" for instance once per process; true when the class
// is registered, now or before. A failure is tried again at the next call.
bool RegisterDragCtrlClass(HINSTANCE instance);

// The object of a splitter window; null for any other window, for one
// that is destroyed, and for one whose object could not be made.
inline IDragCtrl* drag_ctrl_of(HWND window) {
    return window ? static_cast<IDragCtrl*>(GetPropA(window, drag_ctrl_property)) : nullptr;
}
