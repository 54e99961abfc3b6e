// Costs of the tab control against what it is built on, measured in the
// same process and reported as ratios:
//   pages set to 100 rollouts             vs  createDialog of the same 100 alone,
//                                             each refused the activation as the
//                                             control refuses it to its pages      (goal <= 1.3)
//   selecting another of the 100 pages    vs  TCM_SETCURSEL and the two ShowWindow
//                                             calls a change of page needs          (goal <= 1.3)
//
// After the figures it prints where the time of the 100 pages goes: the
// opening with and without the dialog's show, the hosting of the opened
// dialogs done step by step by bare calls, and the messages of each.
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
// For taking the control's time apart, the dialog's show can be held back
// too, as the control holds it back: until the opening ends, the dialog's
// procedure drops the show from every change of its position.
bool holding_back_show = false;
HWND held_dialog = nullptr;
WNDPROC held_dialog_proc = nullptr;

LRESULT CALLBACK without_show(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
    return CallWindowProcA(held_dialog_proc, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK quiet_opening(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) return 1;
    if (code == HCBT_CREATEWND && holding_back_show && !held_dialog &&
        !(reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs->style & WS_CHILD)) {
        held_dialog = reinterpret_cast<HWND>(wParam);
        held_dialog_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(held_dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(without_show)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void open_without_activation(Value* create_dialog, Value* rollout, bool hold_back_show = false) {
    Value* args[] = {rollout, Integer::intern(0), Integer::intern(0), Integer::intern(-50), Integer::intern(-50)};
    holding_back_show = hold_back_show;
    HHOOK hook = SetWindowsHookExA(WH_CBT, quiet_opening, nullptr, GetCurrentThreadId());
    create_dialog->apply(args, 5);
    UnhookWindowsHookEx(hook);
    if (held_dialog && IsWindow(held_dialog))
        SetWindowLongPtrA(held_dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(held_dialog_proc));
    held_dialog = nullptr;
}

// ---- where the time of 100 pages goes ----

// Milliseconds summed per step over a whole round.
struct Steps {
    std::vector<std::pair<const char*, double>> spent;
    template <class Work>
    void time(const char* step, Work work) {
        double ms = milliseconds(work);
        for (auto& [name, total] : spent)
            if (name == step) return void(total += ms);
        spent.push_back({step, ms});
    }
};

BOOL CALLBACK give_back_procedure(HWND child, LPARAM) {
    if (HANDLE old = GetPropA(child, old_proc_property)) {
        RemovePropA(child, old_proc_property);
        SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    }
    return TRUE;
}

// What the control does to a page once its dialog is open, by bare calls
// on the same kind of windows: a tab of its own in a plain tab window, the
// host's subclass taken off the children, the dialog made a hidden child
// of the rollout's window, placed, the first one shown; then every page
// placed again, as the layout after the last page does.
void host_by_bare_calls(const std::vector<HWND>& dialogs, HWND tab_window, Steps& steps) {
    HWND parent = GetParent(tab_window);
    for (size_t i = 0; i < dialogs.size(); i++) {
        HWND page = dialogs[i];
        char title[128] = "";
        steps.time("hide, title, tab", [&] {
            ShowWindow(page, SW_HIDE);
            GetWindowTextA(page, title, sizeof title);
            TCITEMA item{};
            item.mask = TCIF_TEXT | TCIF_IMAGE;
            item.pszText = title;
            item.iImage = -1;
            SendMessageA(tab_window, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
        });
        steps.time("children's procedures back", [&] {
            EnumChildWindows(page, give_back_procedure, 0);
        });
        steps.time("made a child", [&] {
            LONG_PTR style = GetWindowLongPtrA(page, GWL_STYLE);
            SetWindowLongPtrA(page, GWL_STYLE, (style & 0x2F30FFFF) | WS_CHILD);
            SetParent(page, parent);
        });
        steps.time("placed, shown when first", [&] {
            MoveWindow(page, 10, 30, 380, 260, TRUE);
            ShowWindow(page, i == 0 ? SW_SHOW : SW_HIDE);
        });
    }
    steps.time("all placed again", [&] {
        for (HWND page : dialogs) MoveWindow(page, 10, 32, 380, 258, TRUE);
    });
}

// Messages that reach window procedures while work runs.
int message_count = 0;

LRESULT CALLBACK count_message(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) message_count++;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

int messages_of(const std::function<void()>& work) {
    message_count = 0;
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, count_message, nullptr, GetCurrentThreadId());
    work();
    UnhookWindowsHookEx(hook);
    return message_count;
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

// The control's setting of pages against the baseline, taken apart: the
// openings with and without the show, and the control's hosting of the
// opened dialogs done step by step by bare calls on a tab window of its
// own. Printed, not judged.
void where_the_time_goes(HWND rollout_window, Array* pages, const std::function<void()>& set_pages,
                         const std::function<void()>& open_shown, const std::function<void()>& open_quiet,
                         const std::function<void()>& close_all) {
    HWND bare_tabs = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 10, 400,
                                     300, rollout_window, nullptr, GetModuleHandleA(nullptr), nullptr);
    std::vector<HWND> dialogs;
    Steps steps;
    auto open_and_host = [&] {
        close_all();
        open_quiet();
        dialogs.clear();
        for (Value* p : pages->data) dialogs.push_back(static_cast<Rollout*>(p)->page);
    };
    auto close_hosted = [&] {
        for (HWND page : dialogs) SendMessageA(page, WM_CLOSE, 0, 0);
        SendMessageA(bare_tabs, TCM_DELETEALLITEMS, 0, 0);
    };
    std::vector<double> shown_ms, quiet_ms, hosting_ms, ours_ms;
    for (int i = 0; i < rounds; i++) {
        close_all();
        shown_ms.push_back(milliseconds(open_shown));
        close_all();
        quiet_ms.push_back(milliseconds(open_quiet));
        close_all();
        ours_ms.push_back(milliseconds(set_pages));
        open_and_host();
        hosting_ms.push_back(milliseconds([&] { host_by_bare_calls(dialogs, bare_tabs, steps); }));
        close_hosted();
    }
    // The messages, counted apart from the timed rounds (the count costs).
    close_all();
    int shown_messages = messages_of(open_shown);
    close_all();
    int quiet_messages = messages_of(open_quiet);
    close_all();
    int our_messages = messages_of(set_pages);
    open_and_host();
    int hosting_messages = messages_of([&] {
        Steps untimed;
        host_by_bare_calls(dialogs, bare_tabs, untimed);
    });
    close_hosted();
    close_all();
    DestroyWindow(bare_tabs);

    double ours = median(ours_ms), quiet = median(quiet_ms), hosting = median(hosting_ms);
    std::printf("where the time of 100 pages goes (medians of %d rounds; messages sent to window procedures):\n"
                "  pages set (the control)                          %8.1f ms  %6d messages\n"
                "  createDialog, activation refused (the baseline)  %8.1f ms  %6d messages\n"
                "  the same with the show held back too             %8.1f ms  %6d messages\n"
                "  hosting those by bare calls                      %8.1f ms  %6d messages\n",
                rounds, ours, our_messages, median(shown_ms), shown_messages, quiet, quiet_messages, hosting,
                hosting_messages);
    for (auto& [step, total] : steps.spent) std::printf("    %-44s %8.1f ms\n", step, total / rounds);
    std::printf("  the control beyond that opening and hosting      %8.1f ms\n", ours - quiet - hosting);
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
    auto set_pages = [&] { set(tabs, "pages", pages); };
    auto open_shown = [&] {
        for (Value* p : pages->data) open_without_activation(create_dialog, p);
    };
    bool met = report("pages set to 100 rollouts", alternate(rounds, set_pages, open_shown, close_all), 1.3);
    auto open_quiet = [&] {
        for (Value* p : pages->data) open_without_activation(create_dialog, p, true);
    };
    where_the_time_goes(host->page, pages, set_pages, open_shown, open_quiet, close_all);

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
