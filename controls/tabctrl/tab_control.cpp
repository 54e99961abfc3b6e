// The tab control's window and its pages: creation, the replacement window
// procedure of the tab window, and every page operation.
//
// Script handlers run inside NotifyParent and inside the closing of a page,
// in the middle of these operations. Whatever a handler does to the pages
// (add, remove, replace, close the rollout), each operation finishes its
// own changes to the table and the tabs before it can run one, and loops
// that run them walk a copy held in a collector frame.

#include "tab_control.h"

#include "utilities/scene/script_function.h"
#include "utilities/windows/reparenting.h"
#include "frame/image_strip.h"
#include "frame/mouse_position.h"
#include "utilities/windows/value_conversion.h"

#include "maxscript/threads.h"

#include <algorithm>
#include <optional>

namespace {

const char control_property[] = "TABCTRLPROP";

constexpr int centred_on_screen = -50;
constexpr LONG_PTR kept_page_styles = 0x2F30FFFF;  // drops the frame, caption, popup, box and visible bits
constexpr int page_gap = 4;                         // between the tab rows and the page
constexpr int title_buffer = 128;
constexpr int title_read_buffer = 256;

// The mask goes to the list as the script gave it: white is transparent.
constexpr ImageListRules tab_image_rules{ILC_COLOR24, false};

LRESULT send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return window ? SendMessageA(window, message, wParam, lParam) : 0;
}

// A page never shows as a window of its own, nor takes the activation from
// the window the user works in: while its dialog opens, its show is held
// back and the system may not activate it. (A dialog shown on its own
// only to be hidden and turned into a child costs more than the rest of
// hosting the page, and flashes on the screen.) Openings nest when a
// page's open handler adds pages elsewhere.
struct PageOpening {
    Value* rollout;
    HWND dialog;           // the first window the opening made that is no child
    WNDPROC dialog_proc;   // its procedure while the show is held back
};
std::vector<PageOpening> pages_opening;

const PageOpening* opening_of(HWND window) {
    for (const PageOpening& o : pages_opening)
        if (o.dialog == window || (o.rollout->tag == &Rollout_class && static_cast<Rollout*>(o.rollout)->page == window))
            return &o;
    return nullptr;
}

LRESULT CALLBACK hold_back_show(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const PageOpening* o = opening_of(hwnd);
    if (!o) return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
    return CallWindowProcA(o->dialog_proc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK quiet_page_opening(int code, WPARAM wParam, LPARAM lParam) {
    auto window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && opening_of(window)) return 1;
    if (code == HCBT_CREATEWND && !pages_opening.empty() && !pages_opening.back().dialog &&
        !(reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs->style & WS_CHILD)) {
        PageOpening& o = pages_opening.back();
        o.dialog = window;
        o.dialog_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hold_back_show)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class QuietOpening {
public:
    explicit QuietOpening(Value* rollout)
        : hook_(SetWindowsHookExA(WH_CBT, quiet_page_opening, nullptr, GetCurrentThreadId())) {
        pages_opening.push_back({rollout, nullptr, nullptr});
    }
    ~QuietOpening() {
        const PageOpening& o = pages_opening.back();
        if (o.dialog && IsWindow(o.dialog) &&
            GetWindowLongPtrA(o.dialog, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(hold_back_show))
            SetWindowLongPtrA(o.dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(o.dialog_proc));
        pages_opening.pop_back();
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    QuietOpening(const QuietOpening&) = delete;
    QuietOpening& operator=(const QuietOpening&) = delete;

private:
    HHOOK hook_;
};

// The rollout opened as a dialog the way a script opens it: the global
// createdialog, compiled from its name, applied to the rollout, width and
// height 0 and the position -50, -50. Errors reach the caller.
void open_as_dialog(Value* rollout) {
    ScopedAllocFrame frame;  // the parser, the source, the code and the function
    Value* create_dialog = evaluate_script_text("createdialog");
    Value* args[] = {rollout, Integer::intern(0), Integer::intern(0), Integer::intern(centred_on_screen),
                     Integer::intern(centred_on_screen)};
    QuietOpening quiet(rollout);
    create_dialog->apply(args, 5);
}

// The host subclasses a dialog's children and keeps their own procedures
// in a property; a page's children get theirs back.
BOOL CALLBACK give_back_procedure(HWND child, LPARAM) {
    if (HANDLE old = GetPropA(child, old_proc_property)) {
        RemovePropA(child, old_proc_property);
        SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    }
    return TRUE;
}

// The page becomes a hidden child; ShowPage shows the selected one. (A
// top-level window made visible only to become a child at once is mapped
// on the screen again for nothing.)
void make_child_window(HWND page, HWND parent) {
    LONG_PTR style = GetWindowLongPtrA(page, GWL_STYLE);
    SetWindowLongPtrA(page, GWL_STYLE, (style & kept_page_styles) | WS_CHILD);
    move_into(page, parent);
}

bool tabs_at_bottom(HWND tab_window) { return GetWindowLongPtrA(tab_window, GWL_STYLE) & TCS_BOTTOM; }

RECT first_tab_rect(HWND tab_window) {
    RECT r{};
    send(tab_window, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    return r;
}

// The band of tab rows moves the page area's top (or bottom) edge by band.
RECT without_tab_band(RECT area, int band, HWND tab_window) {
    if (tabs_at_bottom(tab_window)) area.bottom -= band;
    else area.top += band;
    return area;
}

void move_to(HWND window, const RECT& r) { MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE); }

// Keeps the values of a copy from the collector while handlers run.
template <class T>
std::vector<T> rooted_copy(const std::vector<T>& values) {
    for (T v : values) root_in_frame(v);
    return values;
}

}  // namespace

TabControl::TabControl(Value* name, Value* caption, Value** params, int count)
    : ModuleControl(name, caption, params, count, TabControl_class, "TabCtrl:%s") {}

void TabControl::gc_trace() {
    ModuleControl::gc_trace();
    for (Rollout* page : pages) gc_mark(page);
    gc_mark(image_strip);
    gc_mark(mask_strip);
}

// ---- the tab window ----

void TabControl::create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) {
    let_go_of_window(true);  // one of an earlier opening that is still there (moved elsewhere)
    next_id();
    parent_rollout = ro;
    Value* multiline = control_param(multiline);
    bool wraps = multiline != unsupplied && multiline->to_bool();
    layout_data pos = declared_layout(ro, current_y);

    DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | (wraps ? TCS_MULTILINE : 0);
    HWND window = CreateWindowExA(0, control_window_class(), "", style, pos.left, pos.top, pos.width, pos.height,
                                  parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(control_ID)), instance,
                                  nullptr);
    if (!window) return;  // no tab window: the page operations do nothing
    Value* min_tab_width = control_param(mintabwidth);
    if (min_tab_width != unsupplied) send(window, TCM_SETMINTABWIDTH, 0, min_tab_width->to_int());
    take_over_window(window);

    // Handlers that run while the declared pages open still see the choice
    // of the last opening (or of the script); the declared one counts after.
    SetPages(control_param(pages));
    Value* images = _get_control_param(control_params, control_param_count, n_images);
    if (images->tag == &Array_class) SetImages(static_cast<Array*>(images));
    destroy_pages = control_param(destroypages) != false_value;
}

// The ownership model of the tab control (frame/control_class.h): the
// collected object found through the window's property, protecting itself
// while the window holds it.
void TabControl::take_over_window(HWND window) {
    tab_window = window;
    owned_window = window;
    selected_index = -1;
    SetPropA(window, control_property, this);
    previous_proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(window_proc));
    held_by_window = ProtectedValue(this);
}

// The window stops holding the control and gets its own procedure back.
// One that lives on (the control takes another) loses its pages as if it
// were destroyed and keeps its tabs, without the control's image list.
// Under a procedure that subclassed it later, window_proc stays in the
// chain and passes everything on.
void TabControl::let_go_of_window(bool lives_on) {
    HWND window = owned_window;
    if (!window) return;
    owned_window = nullptr;
    if (lives_on) {
        if (tab_window == window) close_pages();
        send(window, TCM_SETIMAGELIST, 0, 0);
    }
    forget_images();
    RemovePropA(window, control_property);
    if (GetWindowLongPtrA(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(window_proc))
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_proc));
    previous_proc = nullptr;
    held_by_window.reset();  // nothing touches the control for this window after this
}

// A window without the control is a plain tab window again.
LRESULT CALLBACK TabControl::window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* control = static_cast<TabControl*>(GetPropA(hwnd, control_property));
    if (!control)
        return CallWindowProcA(reinterpret_cast<WNDPROC>(GetClassLongPtrA(hwnd, GCLP_WNDPROC)), hwnd, message, wParam,
                               lParam);
    switch (message) {
        case WM_DESTROY: return control->on_destroy(hwnd, message, wParam, lParam);
        case WM_NCDESTROY: return control->on_nc_destroy(hwnd, message, wParam, lParam);
        case WM_LBUTTONDOWN: return control->on_left_button_down(hwnd, message, wParam, lParam);
        case WM_LBUTTONUP: return control->on_button_up(hwnd, message, wParam, lParam, left_click);
        case WM_RBUTTONUP: return control->on_button_up(hwnd, message, wParam, lParam, right_click);
        case WM_MOVE:
        case WM_SIZE: return control->on_move_or_size(hwnd, message, wParam, lParam);
        default: return control->forward(hwnd, message, wParam, lParam);
    }
}

LRESULT TabControl::forward(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(previous_proc, hwnd, message, wParam, lParam);
}

// Every page closes before the tab window goes, whatever destroy pages
// says. The control leaves the window first: what the pages' close
// handlers do to the control meanwhile changes nothing.
void TabControl::close_pages() {
    HWND host = GetParent(tab_window);
    tab_window = nullptr;
    selected_index = -1;
    ScopedAllocFrame frame;
    std::vector<Rollout*> closing = rooted_copy(pages);
    pages.clear();
    for (Rollout* page : closing)
        if (page->page && same_window(GetAncestor(page->page, GA_PARENT), host)) send(page->page, WM_CLOSE);
}

LRESULT TabControl::on_destroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd == tab_window) close_pages();
    return forward(hwnd, message, wParam, lParam);
}

LRESULT TabControl::on_nc_destroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC previous = previous_proc;
    let_go_of_window(false);
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

// The tab window selects on the press, inside its own procedure.
LRESULT TabControl::on_left_button_down(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = forward(hwnd, message, wParam, lParam);
    if (tab_window && send(tab_window, TCM_GETCURSEL) != selected_index) SyncSelection();
    return result;
}

LRESULT TabControl::on_button_up(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int code) {
    LRESULT result = forward(hwnd, message, wParam, lParam);
    TCHITTESTINFO hit{};
    hit.pt = mouse_position(lParam);
    int tab = static_cast<int>(send(tab_window, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    NotifyParent(code, tab + 1);
    return result;
}

LRESULT TabControl::on_move_or_size(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = forward(hwnd, message, wParam, lParam);
    LayoutPages();
    return result;
}

void TabControl::NotifyParent(int code, int argument) {
    event_argument = argument;
    if (!tab_window) return;
    WORD id = LOWORD(GetWindowLongPtrA(tab_window, GWLP_ID));
    send(GetParent(tab_window), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(tab_window));
}

// ---- pages ----

HWND TabControl::page_window(int index) const { return has_page(index) ? hosted_window(pages[index]) : nullptr; }

HWND TabControl::hosted_window(Rollout* page) const {
    if (!tab_window) return nullptr;
    // A page the script closed, or closed and opened elsewhere, is no longer ours to move.
    bool hosted = page->page && same_window(GetAncestor(page->page, GA_PARENT), GetParent(tab_window));
    return hosted ? page->page : nullptr;
}

// The page's entry and its tab go from where they are now (index, unless a
// handler moved it); nothing when it is no longer a page.
void TabControl::drop_page(Rollout* page, int index) {
    if (!has_page(index) || pages[index] != page) index = FindPage(page);
    if (index == -1) return;
    pages.erase(pages.begin() + index);
    send(tab_window, TCM_DELETEITEM, index);
}

RECT TabControl::tab_area() const {
    RECT r{};
    GetClientRect(tab_window, &r);
    MapWindowPoints(tab_window, GetParent(tab_window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int TabControl::AddPage(Value* rollout, bool relayout) {
    if (!tab_window) return -1;
    open_as_dialog(rollout);
    if (rollout->tag != &Rollout_class) return -1;
    auto* ro = static_cast<Rollout*>(rollout);
    HWND page = ro->page;
    if (!page) return -1;  // its open handler closed it again
    ShowWindow(page, SW_HIDE);
    char title[title_buffer] = "";
    GetWindowTextA(page, title, sizeof title);

    // The open handler may have closed the tab control's rollout.
    int tab = -1;
    if (tab_window) {
        TCITEMA item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = title;
        item.iImage = -1;
        tab = static_cast<int>(send(tab_window, TCM_INSERTITEMA, page_count(), reinterpret_cast<LPARAM>(&item)));
    }
    if (tab == -1) {
        send(page, WM_CLOSE);  // nothing would own it
        NotifyParent(count_changed, page_count());
        return -1;
    }
    pages.push_back(ro);
    EnumChildWindows(page, give_back_procedure, 0);
    make_child_window(page, GetParent(tab_window));

    RECT first = first_tab_rect(tab_window);
    RECT placement = without_tab_band(tab_area(), first.top + first.bottom, tab_window);
    selected_index = static_cast<int>(send(tab_window, TCM_GETCURSEL));
    move_to(page, placement);
    ShowPage(tab, tab == selected_index);
    if (relayout) LayoutPages();
    NotifyParent(count_changed, page_count());
    return tab;
}

void TabControl::close_or_hide(HWND page) {
    if (destroy_pages) send(page, WM_CLOSE);
    else ShowWindow(page, SW_HIDE);
}

// The page closes while it is still a page, so its close handler sees it
// and its tab. Whatever that handler does to the pages, the entry goes
// where it is afterwards, and not at all when the handler removed it.
void TabControl::RemovePageAt(int index) {
    ScopedAllocFrame frame;
    Rollout* leaving = static_cast<Rollout*>(root_in_frame(pages[index]));
    if (HWND page = page_window(index)) close_or_hide(page);
    drop_page(leaving, index);
    SyncSelection();
    NotifyParent(count_changed, page_count());
    LayoutPages();
}

bool TabControl::RemovePage(Value* rollout) {
    int index = FindPage(rollout);
    if (index == -1) return false;
    RemovePageAt(index);
    return true;
}

int TabControl::FindPage(Value* rollout) const {
    auto found = std::find(pages.begin(), pages.end(), rollout);
    return found == pages.end() ? -1 : static_cast<int>(found - pages.begin());
}

void TabControl::SetPageTitle(int index, const char* text) {
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(text);
    send(tab_window, TCM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
}

std::string TabControl::GetPageTitle(int index) {
    char text[title_read_buffer] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    send(tab_window, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    text[sizeof text - 1] = '\0';
    return text;
}

void TabControl::SetPageImage(int index, int image) {
    TCITEMA item{};
    item.mask = TCIF_IMAGE;
    item.iImage = image;
    send(tab_window, TCM_SETITEMA, index, reinterpret_cast<LPARAM>(&item));
}

int TabControl::GetPageImage(int index) {
    TCITEMA item{};
    item.mask = TCIF_IMAGE;
    send(tab_window, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

void TabControl::SelectPage(int index) {
    if (!tab_window) return;
    send(tab_window, TCM_SETCURSEL, static_cast<WPARAM>(index));
    SyncSelection();
}

void TabControl::SyncSelection() {
    if (!tab_window) return;
    selected_index = static_cast<int>(send(tab_window, TCM_GETCURSEL));
    if (selected_index < 0 && !pages.empty()) {
        selected_index = 0;
        send(tab_window, TCM_SETCURSEL, 0);
    }
    ShowPage(selected_index, true);
    for (int i = 0; i < page_count(); i++)
        if (i != selected_index) ShowPage(i, false);
    NotifyParent(selection_synced, selected_index + 1);
}

void TabControl::LayoutPages() {
    if (!tab_window) return;
    RECT first = first_tab_rect(tab_window);
    int rows = static_cast<int>(send(tab_window, TCM_GETROWCOUNT));
    RECT area = without_tab_band(tab_area(), rows * (first.bottom - first.top) + page_gap, tab_window);
    for (int i = 0; i < page_count(); i++)
        if (HWND page = page_window(i)) move_to(page, area);
}

// A hidden tab control shows no page. Showing a shown page or hiding a
// hidden one changes nothing, so it is skipped: selecting among many pages
// touches only two of them.
void TabControl::ShowPage(int index, bool show) {
    show = show && visible;
    HWND page = page_window(index);
    if (!page || ((GetWindowLongPtrA(page, GWL_STYLE) & WS_VISIBLE) != 0) == show) return;
    ShowWindow(page, show ? SW_SHOW : SW_HIDE);
}

// The old pages close while they are still pages, then leave; the new ones
// open from a copy of the array. The loops walk copies: handlers that run
// meanwhile may change the array or the pages without disturbing them, and
// a page that a close handler added stays.
void TabControl::SetPages(Value* value) {
    if (value->tag == &Array_class && tab_window) {
        ScopedAllocFrame frame;
        std::vector<Value*> opening = rooted_copy(static_cast<Array*>(value)->data);
        std::vector<Rollout*> leaving = rooted_copy(pages);
        for (Rollout* page : leaving)
            if (HWND window = hosted_window(page)) close_or_hide(window);
        if (pages == leaving) {
            pages.clear();
            send(tab_window, TCM_DELETEALLITEMS);
        } else {
            for (Rollout* page : leaving) drop_page(page, 0);
        }
        selected_index = -1;
        try {
            for (Value* page : opening) AddPage(page, false);
        } catch (...) {
            LayoutPages();  // the pages opened so far stay, in place
            throw;
        }
        LayoutPages();
    }
    NotifyParent(count_changed, page_count());
}

Value* TabControl::GetPages() {
    auto* result = new (GC_IN_HEAP) Array(page_count());
    for (Rollout* page : pages) result->append(page);
    return result;
}

void TabControl::forget_images() {
    image_list.reset();
    image_strip = nullptr;
    mask_strip = nullptr;
}

// An images array: the strip, the mask (or anything else for none), the
// number of images in the strip, then an image number per page. It is read
// whole first, so a value that does not convert leaves the images as they
// were. A count below 1, or one above the strip's width, makes no list:
// there would be no image of at least one pixel to cut.
void TabControl::SetImages(Array* images) {
    if (!tab_window) return;
    std::optional<ImageStrip> strip;
    std::vector<int> tab_images;
    if (images->size() >= 3) {
        strip.emplace(images->data);
        for (int i = 0; i < images->size() - 3 && i < page_count(); i++)
            tab_images.push_back(image_index(images->data[3 + i]->to_int()));
    }
    send(tab_window, TCM_SETIMAGELIST, 0, 0);
    forget_images();
    if (strip && strip->can_be_cut()) {
        image_strip = images->data[0];
        mask_strip = strip->has_mask() ? images->data[1] : nullptr;
        image_list = strip->cut(tab_image_rules);
        if (image_list) send(tab_window, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(image_list.get()));
        for (int i = 0; i < static_cast<int>(tab_images.size()); i++) SetPageImage(i, tab_images[i]);
    }
    LayoutPages();
}

Value* TabControl::GetImages() {
    ScopedAllocFrame frame;
    auto* result = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(3 + page_count())));
    result->append(image_strip ? image_strip : undefined);
    result->append(mask_strip ? mask_strip : undefined);
    result->append(Integer::intern(image_list ? ImageList_GetImageCount(image_list.get()) : 0));
    for (int i = 0; i < page_count(); i++) result->append(Integer::intern(image_number(GetPageImage(i))));
    return result;
}
