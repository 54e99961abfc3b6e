// The stand-in core's viewports and sub-object hit tests.
//
// This host shows one viewport: a top-level window whose client area is the
// view. It looks at the object being edited, whose sub-objects are points
// in the viewport's client coordinates (set with SetEditedSubObjects; none
// at first). The viewport passes its mouse events to the current command
// mode (command_modes.h).
#pragma once

#include "maxapi.h"

#include <vector>

// One hit of a hit test.
struct HitRecord {
    DWORD distance;  // squared distance in pixels from the test point
    DWORD hitInfo;   // what was hit: for sub-objects, the 0-based index
};

// The hits of one hit test, in the order they were found.
class CORE_API HitLog {
public:
    void Clear();
    int Count() const;
    void LogHit(DWORD distance, DWORD hitInfo);
    HitRecord* Hit(int index);  // in the order found; null beyond the end
    // The nearest hit (the first found among equals), or null when empty.
    // Pointers into the log stay valid until it changes.
    HitRecord* ClosestHit();

private:
    std::vector<HitRecord> hits_;
};

// A viewport as the core hands it out: Interface::GetViewport gives it,
// Interface::ReleaseViewport takes it back.
class CORE_API ViewExp {
public:
    explicit ViewExp(HWND hwnd);
    HWND GetHWnd() const;
    void ClearSubObjHitList();
    int NumSubObjHits() const;
    HitLog& GetSubObjHitList();

private:
    HWND hwnd_;
    HitLog sub_object_hits_;
};

// Hit types of the hit tests.
enum HitType {
    HITTYPE_POINT = 1,  // the sub-objects within 4 pixels of the test point
};

// System cursors (Interface::GetSysCursor). This host has one: the
// standard cross, shown where something can be picked. Other ids give the
// standard arrow.
enum SysCursor {
    SYSCUR_SELECT = 6,
};

// ---- the host's own scene, for tests ----

// The viewport's window, created and shown on first use.
CORE_API HWND HostViewportWindow();
// Replaces the sub-objects of the edited object (points in the viewport's
// client coordinates) and redraws the viewport.
CORE_API void SetEditedSubObjects(const std::vector<POINT>& points);
// The active viewport's window, null until a viewport was made active.
CORE_API HWND HostActiveViewport();
// Viewports got with GetViewport and not yet given back.
CORE_API int HostViewportsHeld();

// What a mode's mouse handler throws while the viewport dispatches an event
// never leaves the window procedure: it is handed to the reporter, called
// inside the catch block (so it may rethrow to look at the error). The
// script runtime installs one that writes script errors to the listener.
typedef void (*MouseErrorReporter)();
CORE_API void SetMouseErrorReporter(MouseErrorReporter reporter);
