// The stand-in 3ds Max core (core.dll) as modules see it: the core
// interface, the colour manager, the fixed font and custom toolbars.
// Command modes and viewports: command_modes.h, viewports.h.
//
// Everything here belongs to the host's main thread, the one that runs the
// interpreter and the user interface.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>

#ifdef CORE_BUILDING_DLL
#define CORE_API __declspec(dllexport)
#else
#define CORE_API __declspec(dllimport)
#endif

typedef int TimeValue;  // scene time in ticks

class CommandMode;
class ViewExp;
struct IPoint2;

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

    // ---- command modes (command_modes.h) ----
    // Makes mode the current one. A mode already on the stack moves to the
    // top instead of being stacked twice, so one pop ends it.
    virtual void PushCommandMode(CommandMode* mode);
    // Ends the current mode; the one below (if any) is current again.
    virtual void PopCommandMode();
    virtual CommandMode* GetCommandMode();  // the current mode, or null
    virtual int GetCommandStackSize();

    // ---- viewports (viewports.h) ----
    // The viewport of a viewport window, or null for any other window;
    // each one got must be given back with ReleaseViewport.
    virtual ViewExp* GetViewport(HWND hwnd);
    virtual void ReleaseViewport(ViewExp* vpt);  // null is ignored
    // Makes the viewport of hwnd the active one; FALSE when hwnd is none.
    virtual BOOL MakeActiveViewport(HWND hwnd);
    // Hit-tests the sub-objects of the edited object at point p of vpt and
    // logs each hit in vpt's sub-object hit list (which it does not clear).
    // Only HITTYPE_POINT hits anything here; crossing and flags change
    // nothing. Answers TRUE when something was hit.
    virtual int SubObHitTest(TimeValue t, int type, int crossing, int flags, IPoint2* p, ViewExp* vpt);
    virtual HCURSOR GetSysCursor(int id);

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

// ---- custom toolbars ----
//
// "CustToolbar" is the host's toolbar window class, registered by core.dll
// for every module (a module creates the window with its own instance). A
// toolbar shows a row of tools left to right: push buttons, check buttons
// and separators (blank gaps). When numrows is above 1 the tools wrap into
// further rows at the right edge. Buttons draw one image of the toolbar's
// image list for their state; a left click presses a button and flips a
// check button. The toolbar sends no notifications to its parent. It
// paints itself into any device context given with WM_PRINTCLIENT.
//
// The interfaces are views of one toolbar window: each Get gives a new
// one, each must be given back with its Release. A view outlives its
// window harmlessly: once the window is gone its calls do nothing and its
// queries answer null, 0 or FALSE; each such call is counted
// (custtoolbar_calls_after_window), as the platform may not forgive it.

enum ToolKind {
    CTB_PUSHBUTTON = 0,
    CTB_CHECKBUTTON = 1,
    CTB_SEPARATOR = 3,
};

// Orientation flags of a tool: the toolbar orientations it is shown in.
constexpr DWORD CTB_ALL_ORIENTATIONS = 31;

// One tool as AddTool takes it. Image indices are 0-based into the
// toolbar's image list; -1 draws no image. visible applies to separators.
struct ToolItem {
    int kind;      // a ToolKind
    int id;        // the caller's; names the button for GetICustButton
    int help_id;
    int width, height;
    DWORD orientation;
    int visible;
    int image_up, image_down, image_up_disabled, image_down_disabled;
    int image_width, image_height;
    const char* label;  // not copied; the toolbar draws no labels
    HICON icon, icon_down;
};

class ICustButton {
public:
    // A check button in its down state is filled with the highlight colour
    // while check highlighting is on (default off; default colour black,
    // RGB(0,0,0): whoever wants host colour COLOR_ID_HIGHLIGHT sets it).
    virtual void SetCheckHighlight(BOOL on) = 0;
    virtual BOOL GetCheckHighlight() = 0;
    virtual void SetHighlightColor(COLORREF color) = 0;
    virtual COLORREF GetHighlightColor() = 0;
    virtual void SetCheck(BOOL checked) = 0;  // check buttons only
    virtual BOOL IsChecked() = 0;

protected:
    ~ICustButton() = default;  // ReleaseICustButton gives it back
};

class ICustToolbar {
public:
    virtual HWND GetHwnd() = 0;  // null once the window is gone
    // The list stays the caller's: the toolbar draws from it, never destroys it.
    virtual void SetImage(HIMAGELIST images) = 0;
    // Inserts before tool pos; -1 (or any place beyond the end) appends.
    virtual void AddTool(const ToolItem& tool, int pos = -1) = 0;
    virtual int GetNumItems() = 0;
    virtual BOOL GetItem(int index, ToolItem* tool) = 0;  // the record as added
    virtual BOOL GetItemRect(int index, RECT* rect) = 0;  // its place in the client area
    // The button added under id (the first one, if several), or null.
    virtual ICustButton* GetICustButton(int id) = 0;
    // A line of the dark edge colour along the top or bottom edge (default off).
    virtual void SetTopBorder(BOOL on) = 0;
    virtual void SetBottomBorder(BOOL on) = 0;
    virtual void SetNumRows(int rows) = 0;  // at least 1 (the default); less is taken as 1
    virtual int GetNumRows() = 0;

protected:
    ~ICustToolbar() = default;  // ReleaseICustToolbar gives it back
};

// The toolbar interface of a "CustToolbar" window, or null for any other window.
CORE_API ICustToolbar* GetICustToolbar(HWND toolbar);
CORE_API void ReleaseICustToolbar(ICustToolbar* toolbar);  // null is ignored
CORE_API void ReleaseICustButton(ICustButton* button);      // null is ignored

// Toolbar and button views taken and not yet given back, in this process:
// the host's own count, for finding views that are never released.
CORE_API int live_custtoolbar_views();
// Calls made through views whose window was gone (giving a view back is no call).
CORE_API int custtoolbar_calls_after_window();

// One owner for a view: gives it back when it goes.
struct CustToolbarReleaser {
    void operator()(ICustToolbar* toolbar) const { ReleaseICustToolbar(toolbar); }
};
struct CustButtonReleaser {
    void operator()(ICustButton* button) const { ReleaseICustButton(button); }
};
using CustToolbarRef = std::unique_ptr<ICustToolbar, CustToolbarReleaser>;
using CustButtonRef = std::unique_ptr<ICustButton, CustButtonReleaser>;

#include "command_modes.h"
#include "viewports.h"
