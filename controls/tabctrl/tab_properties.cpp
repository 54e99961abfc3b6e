// What scripts read and set on a tabctrl, and the events it raises from
// its own notifications.

#include "tab_control.h"

#include "maxscript/threads.h"

#include <cstdlib>
#include <cstring>

namespace {

struct TabNames {
    Value* pages = Name::intern("pages");
    Value* selection = Name::intern("selection");
    Value* selected = Name::intern("selected");
    Value* padding = Name::intern("padding");
    Value* destroypages = Name::intern("destroypages");
    Value* visible = Name::intern("visible");
    Value* pos = Name::intern("pos");
    Value* leftclick = Name::intern("leftclick");
    Value* rightclick = Name::intern("rightclick");
    Value* countchanged = Name::intern("countchanged");
};

const TabNames& names() {
    static const TabNames interned;
    return interned;
}

Value* event_of(int code) {
    switch (code) {
        case TabControl::left_click: return names().leftclick;
        case TabControl::right_click: return names().rightclick;
        case TabControl::count_changed: return names().countchanged;
        case TabControl::selection_synced: return names().selected;
        default: return nullptr;
    }
}

// The number in a numbered property name, read as a formatted scan of
// prefix and "%d" reads it: the prefix exactly, case included, then
// optional spaces and a sign, then digits; what follows is ignored.
// Numbers beyond the integer range saturate, so they name no page.
bool numbered(Value* prop, const char* prefix, long* number) {
    if (prop->tag != &Name_class) return false;
    const char* text = prop->to_string();
    size_t length = std::strlen(prefix);
    if (std::strncmp(text, prefix, length) != 0) return false;
    char* end = nullptr;
    *number = std::strtol(text + length, &end, 10);
    return end != text + length;
}

enum class Numbered { none, page, image, title };

// Which numbered property prop names; index becomes the page it names, or
// -1 when the number names none of the count pages.
Numbered numbered_kind(Value* prop, int count, int* index) {
    long number = 0;
    Numbered kind = numbered(prop, "page", &number)    ? Numbered::page
                    : numbered(prop, "image", &number) ? Numbered::image
                    : numbered(prop, "title", &number) ? Numbered::title
                                                       : Numbered::none;
    *index = number >= 1 && number <= count ? static_cast<int>(number - 1) : -1;
    return kind;
}

}  // namespace

BOOL TabControl::handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND || wParam < 0x10000 || wParam > 0x8FFFF) return FALSE;
    Value* event = event_of(HIWORD(wParam));
    if (!event) return FALSE;
    ScopedAllocFrame frame;
    Value* argument = root_in_frame(Integer::intern(event_argument));
    run_event_handler(ro, event, &argument, 1);
    return FALSE;
}

void TabControl::set_size(Value* prop, Value* value) {
    if (set_window_extent(prop, value->to_int())) LayoutPages();
}

Value* TabControl::get_numbered(Value* prop, bool* matched) {
    int i = -1;
    Numbered kind = numbered_kind(prop, page_count(), &i);
    *matched = kind != Numbered::none;
    if (i == -1) return undefined;
    switch (kind) {
        case Numbered::page: return pages[i];
        case Numbered::image: return Integer::intern(image_number(GetPageImage(i)));
        default: return new (GC_IN_HEAP) String(GetPageTitle(i).c_str());
    }
}

Value* TabControl::set_numbered(Value* value, Value* prop, bool* matched) {
    int i = -1;
    Numbered kind = numbered_kind(prop, page_count(), &i);
    *matched = kind != Numbered::none;
    if (kind == Numbered::page) return undefined;  // pages are set as a whole
    if (i == -1) return value;
    if (kind == Numbered::image) SetPageImage(i, image_index(value->to_int()));
    else SetPageTitle(i, value->to_string());
    return value;
}

Value* TabControl::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    const TabNames& n = names();
    if (prop == n_width || prop == n_height) return window_extent(prop);
    if (prop == n.pages) return GetPages();
    if (prop == n.selection) return Integer::intern(selected_index + 1);
    if (prop == n.selected) return has_page(selected_index) ? pages[selected_index] : undefined;
    if (prop == n_images) return GetImages();
    if (prop == n.destroypages) return bool_result(destroy_pages);
    if (prop == n.visible) return bool_result(IsWindowVisible(control_window()));  // false while closed
    bool matched = false;
    Value* numbered_value = get_numbered(prop, &matched);
    if (matched) return numbered_value;
    return ModuleControl::get_property(arg_list, count);
}

Value* TabControl::set_property(Value** arg_list, int count) {
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    const TabNames& n = names();
    if (prop == n_width || prop == n_height) {
        set_size(prop, value);
        return value;
    }
    if (prop == n.pos) {
        Value* result = ModuleControl::set_property(arg_list, count);
        LayoutPages();
        return result;
    }
    if (prop == n.pages) {
        SetPages(value);
        return value;
    }
    if (prop == n.selection) {
        SelectPage(zero_based(value->to_int()));
        return value;
    }
    if (prop == n.selected) {
        if (value->tag != &Rollout_class) return undefined;
        SelectPage(FindPage(value));
        return value;
    }
    if (prop == n_images) {
        if (value->tag != &Array_class) return undefined;
        SetImages(static_cast<Array*>(value));
        return value;
    }
    if (prop == n.padding) {
        if (value->tag != &Point2_class) return undefined;
        Point2 p = value->to_point2();
        if (HWND window = control_window())
            SendMessageA(window, TCM_SETPADDING, 0, MAKELPARAM(static_cast<int>(p.x), static_cast<int>(p.y)));
        return value;
    }
    if (prop == n.destroypages) {
        destroy_pages = value == true_value;
        return value;
    }
    if (prop == n.visible) {
        Value* result = ModuleControl::set_property(arg_list, count);  // keeps the flag, shows or hides the tab window
        ShowPage(selected_index, visible);
        return result;
    }
    bool matched = false;
    Value* result = set_numbered(value, prop, &matched);
    if (matched) return result;
    return ModuleControl::set_property(arg_list, count);
}
