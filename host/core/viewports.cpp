// The host's viewport window, its ViewExp, the sub-object hit test and the
// system cursors.

#include "mode_mouse.h"

#include "gdi_handles.h"

#include <windowsx.h>

#include <cstdint>

// Runs a viewport window that passes its mouse messages to the current command mode and paints a
// small square at each sub-object point. HostViewportWindow makes the window and its ViewExp on
// demand; GetViewport then lends that view out by window handle, and ReleaseViewport counts it
// back. SubObHitTest searches the same points that paint draws and logs hits in the view it is
// given, where HitLog can pick the closest. The window, view, hold count and points live in the
// one Viewport that viewport() returns.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

const char viewport_class[] = "MxsHostViewport";
constexpr int client_width = 400, client_height = 300;
constexpr int64_t hit_radius = 4;  // pixels

struct Viewport {
    HWND hwnd = nullptr;
    ViewExp* view = nullptr;  // lives as long as the process, like the window
    int held = 0;             // views got and not given back
    HWND active = nullptr;
    std::vector<POINT> sub_objects;  // of the edited object, in client coordinates
};

// Never deleted, so code that runs late in process exit still finds a live object.
Viewport& viewport() {
    static Viewport* v = new Viewport;
    return *v;
}

void paint(HWND hwnd) {
    PaintScope painting(hwnd);
    HDC dc = painting.get();
    RECT client{};
    GetClientRect(hwnd, &client);
    GdiObject<HBRUSH> background(CreateSolidBrush(RGB(125, 125, 125)));
    GdiObject<HBRUSH> marker(CreateSolidBrush(RGB(0, 0, 255)));
    FillRect(dc, &client, background.get());
    for (const POINT& p : viewport().sub_objects) {
        // FillRect leaves out the right and bottom edges, so this is a 5 × 5 square centred on the
        // point: for x = 10 it covers 8 to 12.
        RECT r{p.x - 2, p.y - 2, p.x + 3, p.y + 3};
        FillRect(dc, &r, marker.get());
    }
}

// These macros keep the sign. With the mouse captured, a position left of or above the client area
// is negative, and LOWORD would turn -1 into 65535.
IPoint2 mouse_point(LPARAM lParam) {
    IPoint2 p;
    p.x = GET_X_LPARAM(lParam);
    p.y = GET_Y_LPARAM(lParam);
    return p;
}

void on_left_down(HWND hwnd, WPARAM keys, LPARAM lParam) {
    SetCapture(hwnd);  // the release comes back here, also past the edge
    send_to_current_mode(hwnd, ViewportMouse::left_down, keys, mouse_point(lParam));
}

void on_left_up(HWND hwnd, WPARAM keys, LPARAM lParam) {
    // Released before the mode hears of the button, so its handler runs without this window
    // holding the capture. The test leaves another window's capture alone.
    if (GetCapture() == hwnd) ReleaseCapture();
    send_to_current_mode(hwnd, ViewportMouse::left_up, keys, mouse_point(lParam));
}

// While a mode is current it shows its own cursor on every move.
BOOL on_set_cursor(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // TRUE ends the processing of the message; the default handling would put the class's arrow
    // back over the mode's cursor. Outside the client area the default still applies.
    if (LOWORD(lParam) == HTCLIENT && has_current_mode()) return TRUE;
    return static_cast<BOOL>(DefWindowProcA(hwnd, WM_SETCURSOR, wParam, lParam));
}

LRESULT CALLBACK viewport_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_LBUTTONDOWN: on_left_down(hwnd, wParam, lParam); return 0;
        case WM_LBUTTONUP: on_left_up(hwnd, wParam, lParam); return 0;
        case WM_MOUSEMOVE: send_to_current_mode(hwnd, ViewportMouse::move, wParam, mouse_point(lParam)); return 0;
        case WM_RBUTTONDOWN: send_to_current_mode(hwnd, ViewportMouse::right_down, wParam, mouse_point(lParam)); return 0;
        case WM_SETCURSOR: return on_set_cursor(hwnd, wParam, lParam);
        case WM_PAINT: paint(hwnd); return 0;
        case WM_CLOSE: return 0;  // the viewport stays while the host runs
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

HWND create_viewport_window() {
    // The address of __ImageBase is the handle of the module this code is linked into, also when
    // that is a DLL and not the program itself.
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&__ImageBase);
    WNDCLASSA wc{};
    wc.lpfnWndProc = viewport_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = viewport_class;
    RegisterClassA(&wc);  // fails harmlessly when already registered
    DWORD style = WS_OVERLAPPED | WS_CAPTION;
    RECT frame{0, 0, client_width, client_height};
    // Grows the rectangle from client to window size. Its left and top may become negative, hence
    // the subtractions below.
    AdjustWindowRect(&frame, style, FALSE);
    // In the lower right of the screen, away from the dialogs scripts open.
    HWND hwnd = CreateWindowExA(0, viewport_class, "Perspective", style, 840, 560, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (!hwnd) return nullptr;
    // Shows the window without taking the focus from the one in use. Messages already arrive
    // during this function, before viewport().hwnd is set, so the handlers work with the hwnd they
    // are passed.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    return hwnd;
}

bool is_viewport(HWND hwnd) { return hwnd && hwnd == viewport().hwnd; }

}  // namespace

// ---- hit logs ----

void HitLog::Clear() { hits_.clear(); }
int HitLog::Count() const { return static_cast<int>(hits_.size()); }
void HitLog::LogHit(DWORD distance, DWORD hitInfo) { hits_.push_back({distance, hitInfo}); }
// The pointer leads into the vector, so a later LogHit or Clear can invalidate it.
HitRecord* HitLog::Hit(int index) { return index >= 0 && index < Count() ? &hits_[index] : nullptr; }

// Null when nothing was hit; among equal distances the first logged wins.
HitRecord* HitLog::ClosestHit() {
    HitRecord* closest = nullptr;
    for (HitRecord& hit : hits_)
        if (!closest || hit.distance < closest->distance) closest = &hit;
    return closest;
}

// ---- ViewExp ----

ViewExp::ViewExp(HWND hwnd) : hwnd_(hwnd) {}
HWND ViewExp::GetHWnd() const { return hwnd_; }
void ViewExp::ClearSubObjHitList() { sub_object_hits_.Clear(); }
int ViewExp::NumSubObjHits() const { return sub_object_hits_.Count(); }
HitLog& ViewExp::GetSubObjHitList() { return sub_object_hits_; }

// ---- the core interface ----

ViewExp* Interface::GetViewport(HWND hwnd) {
    if (!is_viewport(hwnd)) return nullptr;
    viewport().held++;
    return viewport().view;
}

// Null, a view other than the present one and surplus releases are ignored, so the count does not
// fall below 0.
void Interface::ReleaseViewport(ViewExp* vpt) {
    if (vpt && vpt == viewport().view && viewport().held > 0) viewport().held--;
}

BOOL Interface::MakeActiveViewport(HWND hwnd) {
    if (!is_viewport(hwnd)) return FALSE;
    viewport().active = hwnd;
    return TRUE;
}

// Adds to the view's hit list without clearing it, so a caller who wants fresh results calls
// ClearSubObjHitList first. Each hit's info is the index of the point in the list given to
// SetEditedSubObjects.
int Interface::SubObHitTest(TimeValue, int type, int, int, IPoint2* p, ViewExp* vpt) {
    if (!p || !vpt || type != HITTYPE_POINT) return FALSE;
    const std::vector<POINT>& points = viewport().sub_objects;
    int hits = 0;
    for (size_t i = 0; i < points.size(); i++) {
        // Widened before subtracting, since the difference of two 32-bit coordinates may not fit
        // in 32 bits.
        int64_t dx = int64_t(points[i].x) - p->x, dy = int64_t(points[i].y) - p->y;
        int64_t squared = dx * dx + dy * dy;
        // Compares squares to avoid a root, and the edge counts as a hit. Offsets 3 and 2 give 13,
        // within 16, and are logged with distance 13; offsets 3 and 3 give 18 and are skipped.
        if (squared > hit_radius * hit_radius) continue;
        vpt->GetSubObjHitList().LogHit(static_cast<DWORD>(squared), static_cast<DWORD>(i));
        hits++;
    }
    return hits > 0;
}

HCURSOR Interface::GetSysCursor(int id) { return LoadCursorA(nullptr, id == SYSCUR_SELECT ? IDC_CROSS : IDC_ARROW); }

// ---- the host's own scene ----

HWND HostViewportWindow() {
    Viewport& v = viewport();
    // Also true after a failed creation, which leaves a null handle, so the next call tries again.
    if (!IsWindow(v.hwnd)) {
        v.hwnd = create_viewport_window();
        v.view = new ViewExp(v.hwnd);  // the old one may still be held: it stays
    }
    return v.hwnd;
}

// May be called before the window exists: the points are kept and drawn at its first paint.
void SetEditedSubObjects(const std::vector<POINT>& points) {
    viewport().sub_objects = points;
    if (IsWindow(viewport().hwnd)) InvalidateRect(viewport().hwnd, nullptr, TRUE);
}

HWND HostActiveViewport() { return viewport().active; }
int HostViewportsHeld() { return viewport().held; }
