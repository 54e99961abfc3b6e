// `uitest` functions that read a system tab control ("SysTabControl32")
// back, for tests of controls built on it. Items and images are numbered
// from 1, as scripts number tabs; the tab control's own indices start at 0.
//
//   uitest.tabItemRect w n     #(left, top, width, height) of tab n in the tab window's
//                              client area; undefined when there is no such tab
//   uitest.tabItem w n         #(text, image number) of tab n (0: no image); undefined
//                              when there is no such tab

#include "rollouts/rollout_host.h"

#include "maxscript/primitives.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <commctrl.h>

namespace {

HWND tab_window_arg(const char* fn, Value* v) {
    HWND hwnd = window_of_value(v);
    char name[64] = "";
    if (hwnd) GetClassNameA(hwnd, name, sizeof name);
    if (lstrcmpiA(name, WC_TABCONTROLA) != 0) throw RuntimeError(std::string(fn) + ": no tab control for ", v);
    return hwnd;
}

// Tab n (from 1) as the tab control's index; 0 and below name no tab.
WPARAM tab_index(Value* n) {
    int number = n->to_int();
    return number < 1 ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(number - 1);
}

Value* tabItemRect_cf(Value** arg_list, int count) {
    check_arg_count(uitest.tabItemRect, 2, count);
    HWND tabs = tab_window_arg("uitest.tabItemRect", arg_list[0]);
    RECT r{};
    if (!SendMessageA(tabs, TCM_GETITEMRECT, tab_index(arg_list[1]), reinterpret_cast<LPARAM>(&r))) return undefined;
    ScopedAllocFrame frame;  // the array, while its Integers are made
    auto* a = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(4)));
    for (LONG v : {r.left, r.top, r.right - r.left, r.bottom - r.top}) a->append(Integer::intern(v));
    return a;
}

Value* tabItem_cf(Value** arg_list, int count) {
    check_arg_count(uitest.tabItem, 2, count);
    HWND tabs = tab_window_arg("uitest.tabItem", arg_list[0]);
    char text[256] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!SendMessageA(tabs, TCM_GETITEMA, tab_index(arg_list[1]), reinterpret_cast<LPARAM>(&item))) return undefined;
    ScopedAllocFrame frame;  // the string below is a new value
    auto* a = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(2)));
    a->append(new (GC_IN_HEAP) String(text));
    a->append(Integer::intern(item.iImage < 0 ? 0 : item.iImage + 1));
    return a;
}

Primitive tabItemRect_pf("tabItemRect", "uitest", tabItemRect_cf);
Primitive tabItem_pf("tabItem", "uitest", tabItem_cf);

}  // namespace
