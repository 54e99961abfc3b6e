// The stand-in 3ds Max core (core.dll) as modules see it: the core
// interface, the colour manager and the fixed font.
//
// Everything here belongs to the host's main thread, the one that runs the
// interpreter and the user interface.
#pragma once

#include <windows.h>

#ifdef CORE_BUILDING_DLL
#define CORE_API __declspec(dllexport)
#else
#define CORE_API __declspec(dllimport)
#endif

typedef int TimeValue;  // scene time in ticks

class CORE_API Interface {
public:
    virtual ~Interface();

    // The host's main window: a real top-level window, made on first use.
    // It owns the script dialogs and the clipboard while a script holds it.
    virtual HWND GetMAXHWnd();

    virtual TimeValue GetTime();
    virtual void SetTime(TimeValue t, BOOL redraw = TRUE);

    // Dispatches every message waiting in this thread's queue (dialog
    // keyboard messages go through the dialog manager). Answers TRUE, or
    // FALSE when a quit message was seen; that message is posted again.
    virtual BOOL CheckMAXMessages();

private:
    TimeValue time_ = 0;
};

CORE_API Interface* GetCOREInterface();
// The same object, under the name the MAXScript side uses.
extern CORE_API Interface* MAXScript_interface;

// Colour ids the controls ask for, and the colours this host gives them:
//   0 background        RGB(197,197,197)
//   1 text              RGB(0,0,0)
//   5 light edge        RGB(255,255,255)  (raised border top-left; disabled text shadow)
//   6 dark edge         RGB(100,100,100)  (raised border bottom-right; disabled text)
//   25 highlight        RGB(255,200,40)
// Any other id gives the background colour.
enum HostColorId {
    COLOR_ID_BACKGROUND = 0,
    COLOR_ID_TEXT = 1,
    COLOR_ID_LIGHT_EDGE = 5,
    COLOR_ID_DARK_EDGE = 6,
    COLOR_ID_HIGHLIGHT = 25,
};

class CORE_API IColorManager {
public:
    virtual ~IColorManager();
    virtual COLORREF GetColor(int id);
};

CORE_API IColorManager* GetColorManager();

// A fixed-pitch font owned by the host; callers select it and never delete it.
CORE_API HFONT GetFixedFont();
