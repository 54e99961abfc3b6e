// Costs of the tab control against what it is built on, measured in the
// same process and reported as ratios:
//   pages set to 100 rollouts             vs  createDialog of the same 100 alone,
//                                             each refused the activation as the
//                                             control refuses it to its pages      (goal <= 1.3)
//   selecting another of the 100 pages    vs  TCM_SETCURSEL and the two ShowWindow
//                                             calls a change of page needs          (goal <= 1.3)
//
//   tools/bench tabctrl_bench
//
// Each side runs in alternation and the medians are compared, so a slow
// moment of the machine falls on both. Exits 1 when a goal is missed.

#include "loaded_module.h"

#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

#include "timing.h"

#include <commctrl.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int page_count = 100;
constexpr int rounds = 9;
constexpr int selections_per_round = 40;

Value* global(const char* name) { return get_global(Name::intern(name)); }

// While a baseline dialog opens, the system may not activate it: the
// control opens its pages so, and activating a window is work of its own.
LRESULT CALLBACK refuse_activation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void open_without_activation(Value* create_dialog, Value* rollout) {
    Value* args[] = {rollout, Integer::intern(0), Integer::intern(0), Integer::intern(-50), Integer::intern(-50)};
    HHOOK hook = SetWindowsHookExA(WH_CBT, refuse_activation, nullptr, GetCurrentThreadId());
    create_dialog->apply(args, 5);
    UnhookWindowsHookEx(hook);
}

Rollout* new_rollout(const std::string& name, std::vector<const char*> buttons) {
    auto* ro = new (GC_IN_HEAP) Rollout(Name::intern(name.c_str()), new (GC_IN_HEAP) String(name.c_str()));
    root_in_frame(ro);
    for (const char* b : buttons) {
        RolloutItemDef def;
        def.keyword = Name::intern("button");
        def.name = Name::intern(b);
        def.caption = new (GC_IN_HEAP) String(b);
        ro->add_item(def);
    }
    return ro;
}

void set(Value* v, const char* prop, Value* value) {
    Value* args[] = {value, Name::intern(prop)};
    v->set_property(args, 2);
}

}  // namespace

int main() {
    if (!load_rivuvovi()) return 2;
    ScopedAllocFrame frame;

    Rollout* host = new_rollout("bench_host", {});
    RolloutItemDef tab;
    tab.keyword = Name::intern("tabctrl");
    tab.name = Name::intern("tc");
    tab.caption = undefined;
    tab.parameters = {Name::intern("width"), Integer::intern(400), Name::intern("height"), Integer::intern(300)};
    host->add_item(tab);
    host->parameters = {n_width, Integer::intern(420), n_height, Integer::intern(320)};
    Value* create_dialog = global("createDialog");
    Value* destroy_dialog = global("destroyDialog");
    create_dialog->apply(reinterpret_cast<Value**>(&host), 1);
    RolloutControl* tabs = host->find_control(Name::intern("tc"));

    auto* pages = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(page_count)));
    for (int i = 0; i < page_count; i++) pages->append(new_rollout("bench_page_" + std::to_string(i), {"a", "b", "c"}));
    auto* no_pages = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(0)));
    auto close_all = [&] {
        set(tabs, "pages", no_pages);
        for (Value* p : pages->data) destroy_dialog->apply(&p, 1);
        collect_garbage();
    };
    bool met = report("pages set to 100 rollouts",
                      alternate(rounds, [&] { set(tabs, "pages", pages); },
                                [&] {
                                    for (Value* p : pages->data) open_without_activation(create_dialog, p);
                                },
                                close_all),
                      1.3);

    // Selection: the control's way, then by hand on the same windows, each
    // moving between pages far apart.
    close_all();
    set(tabs, "pages", pages);
    HWND tab_window = tabs->control_window();
    auto page_window = [&](int i) { return static_cast<Rollout*>(pages->data[i])->page; };
    int shown = 0;
    auto next_page = [&] { return (shown + 37) % page_count; };
    auto select_ours = [&] {
        for (int i = 0; i < selections_per_round; i++) {
            shown = next_page();
            set(tabs, "selection", Integer::intern(shown + 1));
        }
    };
    auto select_bare = [&] {
        for (int i = 0; i < selections_per_round; i++) {
            int next = next_page();
            SendMessageA(tab_window, TCM_SETCURSEL, static_cast<WPARAM>(next), 0);
            ShowWindow(page_window(shown), SW_HIDE);
            ShowWindow(page_window(next), SW_SHOW);
            shown = next;
        }
    };
    met &= report("selecting another of 100 pages (x40)", alternate(rounds, select_ours, select_bare), 1.3);
    close_all();
    destroy_dialog->apply(reinterpret_cast<Value**>(&host), 1);
    return met ? 0 : 1;
}
