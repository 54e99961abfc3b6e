// What scripts read and set on a tabctrl, and the events it raises from
// its own notifications.

#include "tab_control.h"

#include "frame/interned_name.h"

#include "maxscript/threads.h"

#include <cstdlib>
#include <cstring>

namespace {

const InternedName pos_property{"pos"};
const InternedName visible_property{"visible"};
const InternedName leftclick_event{"leftclick"};
const InternedName rightclick_event{"rightclick"};
const InternedName countchanged_event{"countchanged"};
const InternedName selected_event{"selected"};

Value* event_of(int code) {
    switch (code) {
        case TabControl::left_click: return leftclick_event;
        case TabControl::right_click: return rightclick_event;
        case TabControl::count_changed: return countchanged_event;
        case TabControl::selection_synced: return selected_event;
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

// The tab control's own properties past width, height and the numbered
// ones. A set of a value of the wrong class answers undefined and changes
// nothing.
const Property<TabControl> TabControl::properties[] = {
    {"pages", [](TabControl& t) { return t.GetPages(); },
     [](TabControl& t, Value* v) {
         t.SetPages(v);
         return v;
     }},
    {"selection", [](TabControl& t) -> Value* { return Integer::intern(t.selected_index + 1); },
     [](TabControl& t, Value* v) {
         t.SelectPage(zero_based(v->to_int()));
         return v;
     }},
    {"selected",
     [](TabControl& t) -> Value* { return t.has_page(t.selected_index) ? t.pages[t.selected_index] : undefined; },
     [](TabControl& t, Value* v) {
         if (v->tag != &Rollout_class) return undefined;
         t.SelectPage(t.FindPage(v));
         return v;
     }},
    {"images", [](TabControl& t) { return t.GetImages(); },
     [](TabControl& t, Value* v) {
         if (v->tag != &Array_class) return undefined;
         t.SetImages(static_cast<Array*>(v));
         return v;
     }},
    {"padding", nullptr,
     [](TabControl& t, Value* v) {
         if (v->tag != &Point2_class) return undefined;
         Point2 p = v->to_point2();
         if (HWND window = t.control_window())
             SendMessageA(window, TCM_SETPADDING, 0, MAKELPARAM(static_cast<int>(p.x), static_cast<int>(p.y)));
         return v;
     }},
    {"destroypages", [](TabControl& t) { return bool_result(t.destroy_pages); },
     [](TabControl& t, Value* v) {
         t.destroy_pages = v == true_value;
         return v;
     }},
    // false while closed; the set is the base's
    {"visible", [](TabControl& t) { return bool_result(IsWindowVisible(t.control_window())); }, nullptr},
};

Value* TabControl::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    if (prop == n_width || prop == n_height) return window_extent(prop);
    const Property<TabControl>* own = find_property(properties, prop);
    if (own && own->get) return own->get(*this);
    bool matched = false;
    Value* numbered_value = get_numbered(prop, &matched);
    if (matched) return numbered_value;
    return ModuleControl::get_property(arg_list, count);
}

Value* TabControl::set_property(Value** arg_list, int count) {
    Value* value = arg_list[0];
    Value* prop = arg_list[1];
    if (prop == n_width || prop == n_height) {
        set_size(prop, value);
        return value;
    }
    const Property<TabControl>* own = find_property(properties, prop);
    if (own && own->set) return own->set(*this, value);
    bool matched = false;
    Value* result = set_numbered(value, prop, &matched);
    if (matched) return result;
    // The base keeps the position and the visible flag and moves, shows or
    // hides the tab window; the pages follow it.
    result = ModuleControl::set_property(arg_list, count);
    if (prop == pos_property) LayoutPages();
    else if (prop == visible_property) ShowPage(selected_index, visible);
    return result;
}
