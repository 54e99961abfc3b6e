// The host's custom toolbar: the "CustToolbar" window class and the
// ICustToolbar/ICustButton views of its windows.
//
// A window owns its state through a shared pointer kept in its extra bytes
// and dropped in WM_NCDESTROY; every view holds a weak pointer, so a view
// given back after its window died touches nothing freed.

#include "max/maxapi.h"

#include "gdi_handles.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <vector>

// Implements a toolbar control whose tools live in a ToolbarState, reached from two sides. Window
// messages come in through toolbar_proc, which finds the state in the window's extra bytes and
// paints it or follows the mouse. Modules come in through ToolbarView and ButtonView, which look
// the state up afresh on each call. Toolbar changes go through changed(), which lays the tools out
// again and asks for a repaint; button changes only repaint the button. Each view handed out must
// be given back through its release function.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

const char toolbar_class[] = "CustToolbar";
constexpr int tool_margin = 2;  // left of the first tool and above the first row
constexpr int row_gap = 1;

// rect is in client coordinates and is written by place_tools alone; painting and hit testing both
// rely on it.
struct Tool {
    ToolItem item;
    RECT rect{};
    bool checked = false;
    bool check_highlight = false;
    COLORREF highlight = 0;  // black until set: no default a caller could rely on unknowingly
};

// The image list is borrowed: nothing here destroys it, so it must outlive its use by the window.
// pressed is an index into tools, or -1.
struct ToolbarState {
    HWND hwnd = nullptr;
    HIMAGELIST images = nullptr;
    std::vector<Tool> tools;
    bool top_border = false;
    bool bottom_border = false;
    int rows = 1;
    int pressed = -1;  // the tool the left button went down on
};

using StateRef = std::shared_ptr<ToolbarState>;

bool is_button(const Tool& tool) { return tool.item.kind != CTB_SEPARATOR; }

// ---- layout and painting ----

int tool_width(const Tool& tool) { return is_button(tool) || tool.item.visible ? tool.item.width : 0; }

// Places tools left to right and starts a new row when one does not fit, until s.rows is reached;
// the last row then runs on past the edge. With a client width of 100, two rows, no top border and
// tools 40 wide and 20 high, the first two start at x = 2 and 42. The third would end at 122,
// beyond 98, so it goes to x = 2, y = 23.
void place_tools(ToolbarState& s) {
    RECT client{};
    GetClientRect(s.hwnd, &client);
    int tallest = 0;
    for (const Tool& t : s.tools) tallest = std::max(tallest, t.item.height);
    int top = tool_margin + (s.top_border ? 1 : 0);
    int x = tool_margin, row = 0;
    for (Tool& t : s.tools) {
        int width = tool_width(t);
        // The first test keeps a tool wider than the window from leaving an empty row before it.
        if (x > tool_margin && x + width > client.right - tool_margin && row < s.rows - 1) {
            row++;
            x = tool_margin;
        }
        int y = top + row * (tallest + row_gap);
        t.rect = {x, y, x + width, y + t.item.height};
        x += width;
    }
}

// Layout comes before the repaint request, so that painting and clicks see the new rectangles. It
// must follow each change to the tools, the borders, the row count or the window's size.
void changed(ToolbarState& s) {
    place_tools(s);
    InvalidateRect(s.hwnd, nullptr, TRUE);
}

COLORREF host_color(int id) { return GetColorManager()->GetColor(id); }

void fill(HDC dc, const RECT& r, COLORREF color) {
    GdiObject<HBRUSH> brush(CreateSolidBrush(color));
    FillRect(dc, &r, brush.get());
}

// A one-pixel frame: raised (light top-left) or sunken.
void draw_edge(HDC dc, const RECT& r, bool sunken) {
    COLORREF light = host_color(COLOR_ID_LIGHT_EDGE), dark = host_color(COLOR_ID_DARK_EDGE);
    COLORREF top_left = sunken ? dark : light, bottom_right = sunken ? light : dark;
    fill(dc, {r.left, r.top, r.right, r.top + 1}, top_left);
    fill(dc, {r.left, r.top, r.left + 1, r.bottom}, top_left);
    // Drawn last, these two strips take the top-right and bottom-left corner pixels that they
    // share with the first two.
    fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottom_right);
    fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottom_right);
}

int image_for_state(const ToolItem& item, bool down, bool enabled) {
    if (enabled) return down ? item.image_down : item.image_up;
    return down ? item.image_down_disabled : item.image_up_disabled;
}

void paint_button(HDC dc, const ToolbarState& s, int index) {
    const Tool& t = s.tools[index];
    // A held button looks the same as a checked one, but the highlight colour needs the check
    // itself.
    bool down = t.checked || s.pressed == index;
    bool highlighted = t.checked && t.check_highlight;
    fill(dc, t.rect, highlighted ? t.highlight : host_color(COLOR_ID_BACKGROUND));
    draw_edge(dc, t.rect, down);
    // Enabling belongs to the whole window; a single tool has no such state.
    int image = image_for_state(t.item, down, IsWindowEnabled(s.hwnd) != FALSE);
    // A negative image index means there is no picture, and only the face and edge are drawn.
    if (!s.images || image < 0) return;
    // Centres the image: in a button 24 wide, an image 16 wide starts 4 pixels in.
    int x = t.rect.left + (t.rect.right - t.rect.left - t.item.image_width) / 2;
    int y = t.rect.top + (t.rect.bottom - t.rect.top - t.item.image_height) / 2;
    ImageList_Draw(s.images, image, dc, x, y, ILD_NORMAL);
}

void paint_toolbar(const ToolbarState& s, HDC dc) {
    RECT client{};
    GetClientRect(s.hwnd, &client);
    // The background has to be filled here because WM_ERASEBKGND leaves it alone. Separators are
    // not drawn and show up as gaps.
    fill(dc, client, host_color(COLOR_ID_BACKGROUND));
    COLORREF edge = host_color(COLOR_ID_DARK_EDGE);
    if (s.top_border) fill(dc, {client.left, client.top, client.right, client.top + 1}, edge);
    if (s.bottom_border) fill(dc, {client.left, client.bottom - 1, client.right, client.bottom}, edge);
    for (int i = 0; i < static_cast<int>(s.tools.size()); i++)
        if (is_button(s.tools[i])) paint_button(dc, s, i);
}

LRESULT on_paint(const ToolbarState& s) {
    PaintScope paint(s.hwnd);
    paint_toolbar(s, paint.get());
    return 0;
}

// ---- input ----

int button_at(const ToolbarState& s, LPARAM lParam) {
    // While the mouse is captured, coordinates can be negative. The cast to short turns 0xFFFF
    // into -1 instead of 65535.
    POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    for (int i = 0; i < static_cast<int>(s.tools.size()); i++)
        if (is_button(s.tools[i]) && PtInRect(&s.tools[i].rect, p)) return i;
    return -1;
}

LRESULT on_left_down(ToolbarState& s, LPARAM lParam) {
    s.pressed = button_at(s, lParam);
    if (s.pressed < 0) return 0;
    // Capture brings the button-up here even when the mouse is let go outside the window.
    SetCapture(s.hwnd);
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return 0;
}

LRESULT on_left_up(ToolbarState& s, LPARAM lParam) {
    int pressed = s.pressed;
    if (pressed < 0) return 0;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; the local copy still
    // says which tool was pressed.
    s.pressed = -1;
    // Letting go over another tool or outside cancels the click, and only check buttons change
    // state.
    if (button_at(s, lParam) == pressed && s.tools[pressed].item.kind == CTB_CHECKBUTTON)
        s.tools[pressed].checked = !s.tools[pressed].checked;
    ReleaseCapture();  // WM_CAPTURECHANGED finds nothing pressed any more
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return 0;
}

// Reached with a tool still pressed when something else takes the capture, so the press is dropped
// without a toggle.
LRESULT on_capture_changed(ToolbarState& s) {
    if (s.pressed >= 0) {
        s.pressed = -1;
        InvalidateRect(s.hwnd, nullptr, TRUE);
    }
    return 0;
}

// ---- the window ----

StateRef* state_slot(HWND hwnd) { return reinterpret_cast<StateRef*>(GetWindowLongPtrA(hwnd, 0)); }

LRESULT on_nccreate(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    // The window's extra bytes can hold only a plain pointer, so the shared pointer itself is put
    // on the heap and on_ncdestroy deletes it.
    auto* slot = new StateRef(std::make_shared<ToolbarState>());
    (*slot)->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(slot));
    return DefWindowProcA(hwnd, WM_NCCREATE, wParam, lParam);
}

LRESULT on_ncdestroy(HWND hwnd) {
    // Takes the slot over and frees it on return, which drops the window's reference. The state
    // lives on only while a view's call is still holding it, and that call then finds a null hwnd.
    std::unique_ptr<StateRef> slot(state_slot(hwnd));
    // Messages arriving after this find no slot and get default handling.
    SetWindowLongPtrA(hwnd, 0, 0);
    if (slot) (*slot)->hwnd = nullptr;
    return 0;
}

LRESULT CALLBACK toolbar_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) return on_nccreate(hwnd, wParam, lParam);
    StateRef* slot = state_slot(hwnd);
    // Some messages, such as WM_GETMINMAXINFO, arrive before WM_NCCREATE has stored the slot.
    if (!slot) return DefWindowProcA(hwnd, message, wParam, lParam);
    ToolbarState& s = **slot;
    switch (message) {
        case WM_NCDESTROY: return on_ncdestroy(hwnd);
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers the whole client area
        case WM_PAINT: return on_paint(s);
        case WM_PRINTCLIENT: paint_toolbar(s, reinterpret_cast<HDC>(wParam)); return 0;
        // Row breaks depend on the client width, so a new size needs a new layout.
        case WM_SIZE: changed(s); return 0;
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
        case WM_LBUTTONDOWN:
        // With CS_DBLCLKS the second of two quick presses arrives as a double click. Treating it
        // as a press keeps fast clicking from losing every other toggle.
        case WM_LBUTTONDBLCLK: return on_left_down(s, lParam);
        case WM_LBUTTONUP: return on_left_up(s, lParam);
        case WM_CAPTURECHANGED: return on_capture_changed(s);
        default: return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

// Global: modules create toolbars with their own instance handle.
ATOM register_toolbar_class() {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = toolbar_proc;
    // Windows clears these bytes, so the slot reads as null until WM_NCCREATE fills it.
    wc.cbWndExtra = sizeof(StateRef*);
    wc.hInstance = reinterpret_cast<HINSTANCE>(&__ImageBase);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = toolbar_class;
    return RegisterClassA(&wc);
}

// Registered as core.dll loads, before any module can ask for the class.
const ATOM toolbar_atom = register_toolbar_class();

// ---- the views ----

int live_views = 0;
int calls_after_window = 0;

// The state of a view's window, or null once the window is gone; such a
// call is counted, for tests that look for modules using dead views.
StateRef reach(const std::weak_ptr<ToolbarState>& state) {
    // The returned reference keeps the state alive for the rest of the call, even if the window is
    // destroyed during it.
    StateRef s = state.lock();
    if (!s) calls_after_window++;
    return s;
}

// Counts itself among the live views while it exists.
struct CountedView {
    CountedView() { live_views++; }
    ~CountedView() { live_views--; }
    CountedView(const CountedView&) = delete;
    CountedView& operator=(const CountedView&) = delete;
};

// Remembers a tool's id and not its index or address, because AddTool can shift or move the tools.
// If the tool cannot be found, setters do nothing and getters return zero.
class ButtonView final : public ICustButton, CountedView {
public:
    ButtonView(std::weak_ptr<ToolbarState> state, int id) : state_(std::move(state)), id_(id) {}

    void SetCheckHighlight(BOOL on) override { update([on](Tool& t) { t.check_highlight = on != FALSE; }); }
    BOOL GetCheckHighlight() override { return read([](Tool& t) { return BOOL(t.check_highlight); }); }
    void SetHighlightColor(COLORREF color) override { update([color](Tool& t) { t.highlight = color; }); }
    COLORREF GetHighlightColor() override { return read([](Tool& t) { return t.highlight; }); }
    void SetCheck(BOOL checked) override {
        // Checking any other kind of button leaves it unchecked.
        update([checked](Tool& t) { t.checked = checked && t.item.kind == CTB_CHECKBUTTON; });
    }
    BOOL IsChecked() override { return read([](Tool& t) { return BOOL(t.checked); }); }

private:
    Tool* tool(ToolbarState& s) const {
        // Where ids repeat, the first matching button is used.
        for (Tool& t : s.tools)
            if (is_button(t) && t.item.id == id_) return &t;
        return nullptr;
    }
    template <class F> void update(F change) {
        StateRef s = reach(state_);
        if (Tool* t = s ? tool(*s) : nullptr) {
            change(*t);
            InvalidateRect(s->hwnd, &t->rect, TRUE);
        }
    }
    template <class F> auto read(F query) -> decltype(query(std::declval<Tool&>())) {
        StateRef s = reach(state_);
        Tool* t = s ? tool(*s) : nullptr;
        // The call inside decltype is never evaluated, so a null t is harmless there; it only
        // names the type whose zero value is returned.
        return t ? query(*t) : decltype(query(*t)){};
    }

    std::weak_ptr<ToolbarState> state_;
    int id_;
};

class ToolbarView final : public ICustToolbar, CountedView {
public:
    explicit ToolbarView(std::weak_ptr<ToolbarState> state) : state_(std::move(state)) {}

    HWND GetHwnd() override {
        StateRef s = reach(state_);
        return s ? s->hwnd : nullptr;
    }
    void SetImage(HIMAGELIST images) override {
        update([images](ToolbarState& s) { s.images = images; });
    }
    void AddTool(const ToolItem& item, int pos) override {
        update([&item, pos](ToolbarState& s) {
            Tool tool{item};
            // A position outside the list appends: with three tools, 1 inserts before the second,
            // while -1 and 7 both add at the end.
            auto at = pos < 0 || pos > static_cast<int>(s.tools.size()) ? s.tools.end() : s.tools.begin() + pos;
            s.tools.insert(at, tool);
        });
    }
    int GetNumItems() override {
        StateRef s = reach(state_);
        return s ? static_cast<int>(s->tools.size()) : 0;
    }
    BOOL GetItem(int index, ToolItem* item) override {
        // When the index is out of range the result is FALSE and *item is left untouched;
        // GetItemRect behaves alike.
        return with_tool(index, [item](const Tool& t) { *item = t.item; });
    }
    BOOL GetItemRect(int index, RECT* rect) override {
        return with_tool(index, [rect](const Tool& t) { *rect = t.rect; });
    }
    ICustButton* GetICustButton(int id) override {
        StateRef s = reach(state_);
        if (!s) return nullptr;
        bool found = std::any_of(s->tools.begin(), s->tools.end(),
                                 [id](const Tool& t) { return is_button(t) && t.item.id == id; });
        // Each call makes a new view, which the caller returns through ReleaseICustButton.
        // Separators never match, even with the same id.
        return found ? new ButtonView(s, id) : nullptr;
    }
    void SetTopBorder(BOOL on) override {
        update([on](ToolbarState& s) { s.top_border = on != FALSE; });
    }
    void SetBottomBorder(BOOL on) override {
        update([on](ToolbarState& s) { s.bottom_border = on != FALSE; });
    }
    void SetNumRows(int rows) override {
        // At least one row is kept, as place_tools counts up to rows - 1.
        update([rows](ToolbarState& s) { s.rows = std::max(rows, 1); });
    }
    int GetNumRows() override {
        StateRef s = reach(state_);
        return s ? s->rows : 0;
    }

private:
    template <class F> BOOL with_tool(int index, F use) {
        StateRef s = reach(state_);
        if (!s || index < 0 || index >= static_cast<int>(s->tools.size())) return FALSE;
        use(s->tools[index]);
        return TRUE;
    }
    template <class F> void update(F change) {
        if (StateRef s = reach(state_)) {
            change(*s);
            changed(*s);
        }
    }

    std::weak_ptr<ToolbarState> state_;
};

}  // namespace

ICustToolbar* GetICustToolbar(HWND hwnd) {
    // The class is checked first, because another class's extra bytes would not hold a state
    // pointer.
    if (!hwnd || !toolbar_atom || GetClassWord(hwnd, GCW_ATOM) != toolbar_atom) return nullptr;
    StateRef* slot = state_slot(hwnd);
    return slot ? new ToolbarView(*slot) : nullptr;
}

// Deletes as the concrete type, so the pointer must come from GetICustToolbar; null is allowed.
void ReleaseICustToolbar(ICustToolbar* toolbar) { delete static_cast<ToolbarView*>(toolbar); }

void ReleaseICustButton(ICustButton* button) { delete static_cast<ButtonView*>(button); }

int live_custtoolbar_views() { return live_views; }

int custtoolbar_calls_after_window() { return calls_after_window; }
