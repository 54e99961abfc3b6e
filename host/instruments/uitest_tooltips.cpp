// `uitest` functions for popups that windows own, tooltips among them:
//
//   uitest.popups w        #(#(hwnd, class, style, exStyle), ...): the top-level windows
//                          owned by w's top-level window (a child cannot own a popup: the
//                          system gives the popup to the child's top-level window)
//   uitest.tooltipTools w  the tools of a "tooltips_class32" window:
//                          #(#(hwnd, id, #(left, top, right, bottom), text, flags), ...)

#include "uitest_support.h"

#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <commctrl.h>

#include <vector>

namespace {

// Reads two kinds of window state back into script arrays for tests: the popups a window owns, and
// the tools registered with a tooltip control. A popup query climbs to the argument's top-level
// window, enumerates the windows of that window's thread and records those it owns. A tooltip
// query checks the window class, asks the control for its tool count and turns each record it gets
// back into an array. Both root their outer array before making further values, since a collection
// could otherwise take it half built.
std::string class_name(HWND hwnd) {
    char name[128] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// Carries the wanted owner into the enumeration callback, and the matches out, through its single
// LPARAM.
struct OwnerSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK note_if_owned(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<OwnerSearch*>(lParam);
    if (same_window(GetWindow(hwnd, GW_OWNER), search->owner)) search->found.push_back(hwnd);
    // TRUE keeps the enumeration going, so several popups of one owner are all found.
    return TRUE;
}

std::vector<HWND> owned_by(HWND owner) {
    OwnerSearch search{owner, {}};
    // The callbacks run before EnumThreadWindows returns, so passing the address of a local is
    // sound.
    EnumThreadWindows(GetWindowThreadProcessId(owner, nullptr), note_if_owned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Value* popups_cf(Value** arg_list, int count) {
    check_arg_count(uitest.popups, 1, count);
    // GA_ROOT follows parents, not owners: given a popup, this lists what that popup owns itself.
    HWND owner = GetAncestor(uitest_window_arg("uitest.popups", arg_list[0]), GA_ROOT);
    auto* result = new (GC_IN_HEAP) Array;
    ScopedAllocFrame frame;
    root_in_frame(result);
    for (HWND popup : owned_by(owner)) {
        auto* entry = new (GC_IN_HEAP) Array(4);
        // Appended while still empty, so the entry is reachable through the rooted result as its
        // String and numbers are made.
        result->append(entry);
        entry->append(handle_value(popup));
        entry->append(new (GC_IN_HEAP) String(class_name(popup).c_str()));
        entry->append(uitest_int(GetWindowLongA(popup, GWL_STYLE)));
        entry->append(uitest_int(GetWindowLongA(popup, GWL_EXSTYLE)));
    }
    return result;
}

Value* tool_record(const TTTOOLINFOA& tool, const char* text) {
    auto* entry = new (GC_IN_HEAP) Array(5);
    ScopedAllocFrame frame;
    // The caller's array does not hold this entry yet, so it needs a root of its own here.
    root_in_frame(entry);
    entry->append(handle_value(tool.hwnd));
    entry->append(uitest_int(static_cast<INT_PTR>(tool.uId)));
    auto* rect = new (GC_IN_HEAP) Array(4);
    entry->append(rect);
    for (LONG v : {tool.rect.left, tool.rect.top, tool.rect.right, tool.rect.bottom}) rect->append(uitest_int(v));
    entry->append(new (GC_IN_HEAP) String(text));
    entry->append(uitest_int(tool.uFlags));
    return entry;
}

Value* tooltipTools_cf(Value** arg_list, int count) {
    check_arg_count(uitest.tooltipTools, 1, count);
    HWND tip = uitest_window_arg("uitest.tooltipTools", arg_list[0]);
    // Tooltip messages lie in the WM_USER range, where a window of another class would read them
    // as its own private messages.
    if (class_name(tip) != TOOLTIPS_CLASSA) throw RuntimeError("uitest.tooltipTools: not a tooltip: ", arg_list[0]);
    int tools = static_cast<int>(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
    auto* result = new (GC_IN_HEAP) Array(tools);
    ScopedAllocFrame frame;
    root_in_frame(result);
    for (int i = 0; i < tools; i++) {
        char text[1024] = "";
        TTTOOLINFOA tool{};
        // This size leaves out the structure's later lpReserved member, which older common
        // controls refuse.
        tool.cbSize = TTTOOLINFOA_V2_SIZE;
        tool.lpszText = text;
        // A tool the control does not return is skipped, so the result can be shorter than the
        // count.
        if (!SendMessageA(tip, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(&tool))) continue;
        result->append(tool_record(tool, text));
    }
    return result;
}

// UITEST(popups) defines popups_pf, which binds popups_cf to the name "popups" in uitest.
#define UITEST(name) Primitive name##_pf(#name, "uitest", name##_cf)
UITEST(popups);
UITEST(tooltipTools);
#undef UITEST

}  // namespace
