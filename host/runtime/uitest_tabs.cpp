// `uitest` functions that read a system tab control ("SysTabControl32")
// back, for tests of controls built on it. Items are numbered from 0, as
// the tab control numbers them.
//
//   uitest.tabItemRect w i     #(left, top, width, height) of item i in the tab window's
//                              client area; undefined when there is no such item
//   uitest.tabItem w i         #(text, image index) of item i (-1: no image); undefined
//                              when there is no such item

#include "rollout_host.h"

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

Value* tabItemRect_cf(Value** arg_list, int count) {
    check_arg_count(uitest.tabItemRect, 2, count);
    HWND tabs = tab_window_arg("uitest.tabItemRect", arg_list[0]);
    RECT r{};
    if (!SendMessageA(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(arg_list[1]->to_int()), reinterpret_cast<LPARAM>(&r)))
        return undefined;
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
    if (!SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(arg_list[1]->to_int()), reinterpret_cast<LPARAM>(&item)))
        return undefined;
    ScopedAllocFrame frame;  // the string below is a new value
    auto* a = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(2)));
    a->append(new (GC_IN_HEAP) String(text));
    a->append(Integer::intern(item.iImage));
    return a;
}

Primitive tabItemRect_pf("tabItemRect", "uitest", tabItemRect_cf);
Primitive tabItem_pf("tabItem", "uitest", tabItem_cf);

}  // namespace
