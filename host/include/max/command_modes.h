// The stand-in core's command modes: what the user's mouse in the viewports
// is doing (selecting, moving, picking...). Modes live on a stack in the
// core interface; the top one is current and receives the viewports' mouse
// events through its mouse handler.
//
// A mode is the module's object: the core keeps only a pointer to it, so
// it must stay alive while it is on the stack.
#pragma once

#include <windows.h>

// A point in a viewport's client coordinates.
struct IPoint2 {
    int x = 0, y = 0;
};

// Mouse messages a mode's handler receives.
enum MouseMessage {
    MOUSE_POINT = 1,     // a point of the mode's sequence (see below)
    MOUSE_MOVE = 2,      // the mouse moved with the left button held
    MOUSE_FREEMOVE = 6,  // the mouse moved with no button held
    MOUSE_ABORT = 8,     // a right click: the user gives up
};

// Flags of a mouse message: the keys and buttons held.
enum MouseFlags {
    MOUSE_SHIFT = 1,
    MOUSE_CTRL = 2,
    MOUSE_ALT = 4,
    MOUSE_LBUTTON = 8,
    MOUSE_MBUTTON = 16,
    MOUSE_RBUTTON = 32,
};

// Receives the mouse events of the viewports while its mode is current.
//
// Points are numbered per sequence: the first left press after the mode
// became current (or after its last sequence ended) is point 0, and every
// left release is the next point (1, 2, ...). So each click gives exactly
// one point numbered 1 or more. A sequence ends when the handler answers 0
// to a point, after the mode's number of points, or on a right click.
class MouseCallBack {
public:
    virtual ~MouseCallBack() = default;
    // hwnd is the viewport window, m the mouse in its client coordinates
    // (outside the client area while the left button is held past its
    // edge). Answers non-zero to go on, 0 to end the sequence.
    virtual int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) { return TRUE; }
};

// Redraws the foreground when a mode becomes current. Besides objects,
// a mode may name one of the predefined handlers below. This host draws no
// foreground, so it never calls them.
class ChangeForegroundCallback {
public:
    virtual ~ChangeForegroundCallback() = default;
    virtual void callback() = 0;
};
inline ChangeForegroundCallback* const CHANGE_FG_SELECTED = reinterpret_cast<ChangeForegroundCallback*>(1);
inline ChangeForegroundCallback* const CHANGE_FG_ANIMATED = reinterpret_cast<ChangeForegroundCallback*>(2);

class CommandMode {
public:
    virtual ~CommandMode() = default;
    virtual int Class() = 0;
    virtual int SuperClass() { return 0; }
    virtual int ID() = 0;  // non-zero
    // The handler of the mode's mouse events; sets *numPoints to the
    // number of points one sequence takes. Asked when the mode becomes
    // current.
    virtual MouseCallBack* MouseProc(int* numPoints) = 0;
    virtual ChangeForegroundCallback* ChangeFGProc() = 0;
    // Whether the foreground must be redrawn when this mode follows oldMode.
    virtual BOOL ChangeFG(CommandMode* oldMode) = 0;
    // Called when the mode becomes current and when it stops being current
    // (another mode pushed over it, or it is popped).
    virtual void EnterMode() = 0;
    virtual void ExitMode() = 0;
};
