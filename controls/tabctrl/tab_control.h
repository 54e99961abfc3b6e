// The rollout control `tabctrl`: a system tab control whose pages are whole
// rollouts. Each page is opened through the script function createdialog,
// stripped of its frame, made a child of the rollout window that holds the
// tab control and laid over the tab area below the tab rows.
//
// Pages, tabs and images are numbered from 0 here; scripts number them
// from 1 and use 0 for none.
//
// Lifetimes: the pages and the image strips are traced by the control, so
// a page or strip that only the control still holds stays alive. The tab
// window holds a pointer to the control ("TABCTRLPROP"), so the control
// keeps itself from the collector until the window is gone. It keeps one
// tab window at a time: a window of an earlier opening that outlived its
// rollout (moved into another window) is let go when the rollout opens
// again. When the control leaves a tab window its pages are closed and the
// control forgets them and its image list: a new opening starts from the
// declared parameters, and page i is always tab i.
#pragma once

#include "frame/control_class.h"
#include "frame/metaclasses.h"
#include "frame/property_table.h"
#include "frame/scoped_gdi.h"

#include <windows.h>
#include <commctrl.h>

#include <climits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>


// A script's 1-based page number as a 0-based index (0 gives -1, none); the
// lowest integer stays the lowest rather than wrapping. Any number outside
// the pages names none.
inline int zero_based(int number) { return number == INT_MIN ? INT_MIN : number - 1; }

// A script's image number as a tab's image index, and back. 1 names the
// first image; 0 and every number below it mean none (-1), so each of them
// reads back as 0. A number beyond the images of the list is kept: the tab
// shows no image until the list has that many.
inline int image_index(int number) { return number < 1 ? -1 : number - 1; }
inline int image_number(int index) { return index < 0 ? 0 : index + 1; }

class TabControl : public ModuleControl {
public:
    // The codes of the WM_COMMAND notifications the tab window sends its
    // rollout; each becomes the event of the same name.
    enum Notification { left_click = 1, right_click = 2, count_changed = 4, selection_synced = 8 };

    TabControl(Value* name, Value* caption, Value** params, int count);

    // Rollout control operations.
    void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) override;
    const char* control_window_class() override { return "SysTabControl32"; }
    BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;

    // Page operations. Without a tab window (the rollout is closed) they
    // change nothing: AddPage opens nothing and gives -1.
    int AddPage(Value* rollout, bool relayout);  // the new tab's index, or -1
    bool RemovePage(Value* rollout);             // true when it was a page
    void RemovePageAt(int index);                // index within the pages
    int FindPage(Value* rollout) const;          // first page holding it, or -1
    void SetPageTitle(int index, const char* text);
    std::string GetPageTitle(int index);
    void SetPageImage(int index, int image);
    int GetPageImage(int index);  // -1 for none
    void SelectPage(int index);
    void SyncSelection();
    void LayoutPages();
    void ShowPage(int index, bool show);
    void SetPages(Value* value);
    Value* GetPages();
    void SetImages(Array* images);
    Value* GetImages();
    void NotifyParent(int code, int argument);

    int page_count() const { return static_cast<int>(pages.size()); }
    bool has_page(int index) const { return index >= 0 && index < page_count(); }

private:
    static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT forward(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT on_destroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT on_nc_destroy(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT on_left_button_down(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT on_button_up(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int code);
    LRESULT on_move_or_size(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void take_over_window(HWND window);
    void let_go_of_window(bool lives_on);
    void close_pages();
    void close_or_hide(HWND page);
    HWND page_window(int index) const;          // null when the page is not open in our rollout
    HWND hosted_window(Rollout* page) const;    // the same for a rollout
    void drop_page(Rollout* page, int index);   // its entry and tab, found again if moved
    RECT tab_area() const;              // the tab window's client area in its parent
    void forget_images();

    static const Property<TabControl> properties[];
    Value* get_numbered(Value* prop, bool* matched);
    Value* set_numbered(Value* value, Value* prop, bool* matched);
    void set_size(Value* prop, Value* value);

    int selected_index = -1;
    HWND tab_window = nullptr;     // null while the rollout is closed, and once its WM_DESTROY came
    HWND owned_window = nullptr;   // the window whose procedure the control replaced, which holds it
    WNDPROC previous_proc = nullptr;
    ProtectedValue held_by_window;  // the control, while owned_window holds it
    Value* image_strip = nullptr;
    Value* mask_strip = nullptr;
    ScopedImageList image_list;
    std::vector<Rollout*> pages;  // page i is tab i
    bool destroy_pages = true;
    int event_argument = 0;
};
