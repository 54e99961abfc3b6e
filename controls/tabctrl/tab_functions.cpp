// tabctrl.*: each checks its count, then the class of each argument in
// turn (by identity: 1.0 is no page number), and only then changes
// anything. Numbers that name no page never raise.

#include "tab_functions.h"

#include "tab_control.h"

#include "maxscript/maxscript.h"

namespace {

// Returns only when the tag is exactly the expected class; the callers' static_casts rest on that.
void check_class(const char* fn, Value* value, ValueMetaClass* expected) {
    if (value->tag != expected) throw TypeError(fn, value, expected);
}

// The tab control and the 0-based page index of a (tab control, page number) pair.
TabControl* tabs_and_page(const char* fn, Value** arg_list, int* index) {
    check_class(fn, arg_list[0], &TabControl_class);
    check_class(fn, arg_list[1], &Integer_class);
    *index = zero_based(arg_list[1]->to_int());
    // The index goes back without a range check: page number 0 gives -1, and with 3 pages number 4
    // gives 3. A caller that needs an existing page has to ask has_page.
    return static_cast<TabControl*>(arg_list[0]);
}

TabControl* tabs_and_rollout(const char* fn, Value** arg_list) {
    check_class(fn, arg_list[0], &TabControl_class);
    check_class(fn, arg_list[1], &Rollout_class);
    return static_cast<TabControl*>(arg_list[0]);
}

}  // namespace

Value* tabctrl_addPage_cf(Value** arg_list, int count) {
    check_arg_count(tabctrl.addPage, 2, count);
    TabControl* tabs = tabs_and_rollout("tabctrl.addPage", arg_list);
    // AddPage gives -1 when it adds nothing, as with a closed rollout, so the + 1 turns failure
    // into 0 and index 2 into page number 3.
    return Integer::intern(tabs->AddPage(arg_list[1], true) + 1);
}

Value* tabctrl_removePage_cf(Value** arg_list, int count) {
    check_arg_count(tabctrl.removePage, 2, count);
    check_class("tabctrl.removePage", arg_list[0], &TabControl_class);
    auto* tabs = static_cast<TabControl*>(arg_list[0]);
    // The page may be given in two ways, so its class selects the branch instead of going through
    // check_class.
    Value* page = arg_list[1];
    if (page->tag == &Rollout_class) {
        // The bool result is dropped: a rollout that is no page also ends in ok.
        tabs->RemovePage(page);
    } else if (page->tag == &Integer_class) {
        int index = zero_based(page->to_int());
        // RemovePageAt takes an index within the pages, so the test must come first. With 3 pages,
        // number 3 removes index 2, while 0 and 4 do nothing.
        if (tabs->has_page(index)) tabs->RemovePageAt(index);
    }
    return ok;
}

Value* tabctrl_getPageIndex_cf(Value** arg_list, int count) {
    check_arg_count(tabctrl.getPageIndex, 2, count);
    TabControl* tabs = tabs_and_rollout("tabctrl.getPageIndex", arg_list);
    // A rollout held by several pages gives the first one's number; one that is no page gives -1 +
    // 1 = 0.
    return Integer::intern(tabs->FindPage(arg_list[1]) + 1);
}

Value* tabctrl_setPageTitle_cf(Value** arg_list, int count) {
    check_arg_count(tabctrl.setPageTitle, 3, count);
    int index;
    TabControl* tabs = tabs_and_page("tabctrl.setPageTitle", arg_list, &index);
    // Checked last, so a wrong tab control or page number is reported before a wrong title.
    check_class("tabctrl.setPageTitle", arg_list[2], &String_class);
    tabs->SetPageTitle(index, arg_list[2]->to_string());
    return ok;
}

Value* tabctrl_getPageTitle_cf(Value** arg_list, int count) {
    check_arg_count(tabctrl.getPageTitle, 2, count);
    int index;
    TabControl* tabs = tabs_and_page("tabctrl.getPageTitle", arg_list, &index);
    // Undefined keeps a missing page distinct from a page whose title is empty.
    if (!tabs->has_page(index)) return undefined;
    return new (GC_IN_HEAP) String(tabs->GetPageTitle(index).c_str());
}

Value* tabctrl_setPageImage_cf(Value** arg_list, int count) {
    check_arg_count(tabctrl.setPageImage, 3, count);
    int index;
    TabControl* tabs = tabs_and_page("tabctrl.setPageImage", arg_list, &index);
    check_class("tabctrl.setPageImage", arg_list[2], &Integer_class);
    // Image number 3 is passed as index 2; 0 or a negative number is passed as -1, which means no
    // image.
    tabs->SetPageImage(index, image_index(arg_list[2]->to_int()));
    return ok;
}

Value* tabctrl_getPageImage_cf(Value** arg_list, int count) {
    check_arg_count(tabctrl.getPageImage, 2, count);
    int index;
    TabControl* tabs = tabs_and_page("tabctrl.getPageImage", arg_list, &index);
    // A missing page gives undefined, whereas an existing page without an image gives 0.
    if (!tabs->has_page(index)) return undefined;
    return Integer::intern(image_number(tabs->GetPageImage(index)));
}
