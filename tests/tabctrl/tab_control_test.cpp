// The tab control as only code sees it: the notifications it sends its
// rollout, page geometry after the tab window moves, a tab window that
// refuses a tab, and lifetimes under the collector with freed values
// poisoned.

#include "tests/ui/ui_fixture.h"
#include "tests/windows/module_calls.h"
#include "collector_stats.h"

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using uitest::item;
using uitest::Recorder;
using uitest::recorder;

const char tab_property[] = "TABCTRLPROP";

Rollout* tab_host(const char* rollout_name, std::vector<Value*> tab_params = {}) {
    std::vector<Value*> params = {name("width"), integer(300), name("height"), integer(220)};
    params.insert(params.end(), tab_params.begin(), tab_params.end());
    return uitest::rollout(rollout_name, rollout_name, {item("tabctrl", "tc", nullptr, params)},
                           {n_width, integer(320), n_height, integer(260)});
}

Rollout* page(const char* rollout_name) {
    return uitest::rollout(rollout_name, rollout_name, {item("button", "b", "B")});
}

RolloutControl* tabs_of(Rollout* ro) { return ro->find_control(name("tc")); }
HWND tab_window(Rollout* ro) { return tabs_of(ro)->control_window(); }

Value* get(Value* v, const char* prop) { return uitest::get(v, prop); }
Value* set(Value* v, const char* prop, Value* value) { return uitest::set(v, prop, value); }

RECT rect_in_parent(HWND hwnd) { return uitest::rect_in_parent(hwnd); }

// The tab window's client area less its tab rows and 4 pixels.
RECT page_area(HWND tabs) {
    RECT area{}, first{};
    GetClientRect(tabs, &area);
    MapWindowPoints(tabs, GetParent(tabs), reinterpret_cast<POINT*>(&area), 2);
    SendMessageA(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    area.top += static_cast<int>(SendMessageA(tabs, TCM_GETROWCOUNT, 0, 0)) * (first.bottom - first.top) + 4;
    return area;
}

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Records the WM_COMMAND messages that reach a window, in front of its own
// procedure.
struct CommandLog {
    static std::vector<std::pair<WPARAM, LPARAM>>& entries() {
        static std::vector<std::pair<WPARAM, LPARAM>> log;
        return log;
    }
    static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, "test.previous"));
        if (message == WM_COMMAND) entries().push_back({wParam, lParam});
        return CallWindowProcA(previous, hwnd, message, wParam, lParam);
    }
};

void subclass(HWND hwnd, WNDPROC proc) {
    SetPropA(hwnd, "test.previous", reinterpret_cast<HANDLE>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)));
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

class TabControlTest : public testing::Test {
protected:
    void SetUp() override { rivuvovi_module(); }
};

TEST_F(TabControlTest, NotificationsCarryTheTabIdAndWindowAndComeInTheirOrder) {
    Rollout* host = tab_host("notified");
    Rollout* a = page("notified_a");
    Rollout* b = page("notified_b");
    call("createDialog", {host});
    HWND tabs = tab_window(host);
    subclass(host->page, CommandLog::proc);
    CommandLog::entries().clear();

    Value* pages = new (GC_IN_HEAP) Array(2);
    static_cast<Array*>(pages)->append(a);
    static_cast<Array*>(pages)->append(b);
    set(tabs_of(host), "pages", pages);
    call("tabctrl.removePage", {tabs_of(host), integer(1)});

    std::vector<int> codes;
    for (auto& [wParam, lParam] : CommandLog::entries()) {
        EXPECT_EQ(LOWORD(wParam), tabs_of(host)->control_ID);
        EXPECT_EQ(reinterpret_cast<HWND>(lParam), tabs);
        codes.push_back(HIWORD(wParam));
    }
    // pages: a count per page and one at the end; removal: selection, then count.
    EXPECT_EQ(codes, (std::vector<int>{4, 4, 4, 8, 4}));
    call("destroyDialog", {host});
}

// Every window that is shown while pages open, with whether it was a child.
struct ShowLog {
    static std::vector<std::pair<HWND, bool>>& shown() {
        static std::vector<std::pair<HWND, bool>> log;
        return log;
    }
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam) {
        auto* message = reinterpret_cast<CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && message->message == WM_WINDOWPOSCHANGED &&
            (reinterpret_cast<WINDOWPOS*>(message->lParam)->flags & SWP_SHOWWINDOW))
            shown().push_back({message->hwnd, (GetWindowLongPtrA(message->hwnd, GWL_STYLE) & WS_CHILD) != 0});
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

TEST_F(TabControlTest, PagesNeverShowAsWindowsOfTheirOwnNorTakeTheActivation) {
    Rollout* host = tab_host("quiet");
    call("createDialog", {host});
    SetActiveWindow(host->page);
    HWND active = GetActiveWindow();
    Value* pages = kept(new (GC_IN_HEAP) Array(3));
    std::vector<Rollout*> opened;
    for (const char* page_name : {"quiet_a", "quiet_b", "quiet_c"}) {
        opened.push_back(page(page_name));
        static_cast<Array*>(pages)->append(opened.back());
    }
    ShowLog::shown().clear();
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROCRET, ShowLog::hook, nullptr, GetCurrentThreadId());
    set(tabs_of(host), "pages", pages);
    call("tabctrl.addPage", {tabs_of(host), page("quiet_d")});
    UnhookWindowsHookEx(hook);

    for (auto& [window, child] : ShowLog::shown()) EXPECT_TRUE(child) << "a top-level window was shown";
    EXPECT_EQ(GetActiveWindow(), active);
    // The selected page alone is shown, as a child of the rollout's window.
    EXPECT_TRUE(IsWindowVisible(opened[0]->page));
    EXPECT_EQ(GetParent(opened[0]->page), host->page);
    EXPECT_FALSE(IsWindowVisible(opened[1]->page));
    EXPECT_FALSE(IsWindowVisible(opened[2]->page));
    // Each page has its dialog procedure back once it is open.
    for (Rollout* p : opened) EXPECT_EQ(GetWindowLongPtrA(p->page, GWLP_WNDPROC), GetClassLongPtrA(p->page, GCLP_WNDPROC));
    call("destroyDialog", {host});
}

TEST_F(TabControlTest, PagesFollowTheTabWindowWhenItMovesOrResizes) {
    Rollout* host = tab_host("moved", {name("multiline"), true_value});
    call("createDialog", {host});
    HWND tabs = tab_window(host);
    std::vector<Rollout*> pages;
    for (int i = 0; i < 6; i++) {
        std::string page_name = "moved_page_" + std::to_string(i);
        pages.push_back(page(page_name.c_str()));
        call("tabctrl.addPage", {tabs_of(host), pages.back()});
    }
    auto all_pages_lie_over_the_tab_area = [&] {
        for (Rollout* p : pages)
            if (!same_rect(rect_in_parent(p->page), page_area(tabs))) return false;
        return true;
    };
    EXPECT_TRUE(all_pages_lie_over_the_tab_area());

    MoveWindow(tabs, 4, 6, 120, 200, TRUE);  // narrow: the tabs wrap into more rows
    EXPECT_GE(SendMessageA(tabs, TCM_GETROWCOUNT, 0, 0), 2);
    EXPECT_TRUE(all_pages_lie_over_the_tab_area());
    SetWindowPos(tabs, nullptr, 10, 12, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(rect_in_parent(pages[0]->page).left, 10);
    EXPECT_TRUE(all_pages_lie_over_the_tab_area());
    call("destroyDialog", {host});
}

TEST_F(TabControlTest, DestroyingTheTabWindowClosesEveryPageInOrderWhateverTheirHandlersDo) {
    Rollout* host = tab_host("destroyed", {name("destroypages"), false_value});
    Rollout* extra = page("destroyed_extra");
    std::vector<Rollout*> pages;
    std::vector<std::string> closed;
    for (const char* page_name : {"destroyed_a", "destroyed_b", "destroyed_c"}) {
        Rollout* p = page(page_name);
        pages.push_back(p);
        // Each close handler changes the pages: adds one, removes the next.
        p->add_handler(p->name, n_close, recorder([&closed, host, extra, page_name](Value**, int) {
            closed.push_back(page_name);
            call("tabctrl.addPage", {tabs_of(host), extra});
            call("tabctrl.removePage", {tabs_of(host), integer(1)});
        }));
    }
    call("createDialog", {host});
    for (Rollout* p : pages) call("tabctrl.addPage", {tabs_of(host), p});

    DestroyWindow(tab_window(host));
    EXPECT_EQ(closed, (std::vector<std::string>{"destroyed_a", "destroyed_b", "destroyed_c"}));
    for (Rollout* p : pages) EXPECT_FALSE(p->is_open());
    EXPECT_FALSE(extra->is_open());
    EXPECT_EQ(static_cast<Array*>(get(tabs_of(host), "pages"))->size(), 0);
    EXPECT_EQ(call("tabctrl.addPage", {tabs_of(host), extra})->to_int(), 0);
    call("destroyDialog", {host});
}

// A tab window that refuses every new tab.
LRESULT CALLBACK refusing_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TCM_INSERTITEMA) return -1;
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, "test.previous"));
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

TEST_F(TabControlTest, APageWhoseTabIsRefusedIsClosedAndTheCountReportedUnchanged) {
    Rollout* host = tab_host("refusing");
    Rollout* kept = page("refusing_kept");
    Rollout* refused = page("refusing_refused");
    Recorder* counts = recorder();
    Recorder* closed = recorder();
    host->add_handler(name("tc"), name("countchanged"), counts);
    refused->add_handler(refused->name, n_close, closed);
    call("createDialog", {host});
    EXPECT_EQ(call("tabctrl.addPage", {tabs_of(host), kept})->to_int(), 1);

    subclass(tab_window(host), refusing_proc);
    EXPECT_EQ(call("tabctrl.addPage", {tabs_of(host), refused})->to_int(), 0);
    EXPECT_FALSE(refused->is_open());
    EXPECT_EQ(closed->calls, 1);
    ASSERT_EQ(counts->args.size(), 1u);
    EXPECT_EQ(counts->args[0]->to_int(), 1);
    EXPECT_EQ(static_cast<Array*>(get(tabs_of(host), "pages"))->size(), 1);
    EXPECT_TRUE(kept->is_open());
    call("destroyDialog", {host});
}

TEST_F(TabControlTest, NumberedPropertiesReadLikeAFormattedScan) {
    Rollout* host = tab_host("numbered");
    Rollout* a = page("numbered_a");
    Rollout* b = page("numbered_b");
    call("createDialog", {host});
    RolloutControl* tabs = tabs_of(host);
    call("tabctrl.addPage", {tabs, a});
    call("tabctrl.addPage", {tabs, b});
    struct Case {
        const char* property;
        Value* expected;
    } cases[] = {
        {"page1", a},       {"page2x", b},      {"page 2", b},           {"page+1", a},
        {"page-1", undefined}, {"page0", undefined}, {"page99999999999", undefined},
        {"page-99999999999", undefined}, {"page3", undefined},
    };
    for (const Case& c : cases) EXPECT_EQ(get(tabs, c.property), c.expected) << c.property;
    EXPECT_EQ(get(tabs, "image1x")->to_int(), 0);
    EXPECT_EQ(std::string(get(tabs, "title2")->to_string()), "numbered_b");
    // Names that are no numbered property go to the base and its error.
    EXPECT_NE(error_of([&] { get(tabs, "title"); }).find("Unknown property: \"title\""), std::string::npos);

    // What the sets give back.
    EXPECT_EQ(set(tabs, "page1", b), undefined);
    EXPECT_EQ(get(tabs, "page1"), a);
    EXPECT_EQ(set(tabs, "selected", integer(2)), undefined);
    EXPECT_EQ(set(tabs, "images", integer(2)), undefined);
    EXPECT_EQ(set(tabs, "padding", integer(6)), undefined);
    Value* title = text("T");
    EXPECT_EQ(set(tabs, "title9", title), title);
    call("destroyDialog", {host});
}

// ---- lifetimes ----

// A rollout and a bitmap file name that say when the collector frees them.
class WatchedRollout : public Rollout {
public:
    WatchedRollout(const char* rollout_name, bool* freed)
        : Rollout(::name(rollout_name), text(rollout_name)), freed(freed) {}
    ~WatchedRollout() override { *freed = true; }
    bool* freed;
};

class WatchedString : public String {
public:
    WatchedString(const char* s, bool* freed) : String(s), freed(freed) {}
    ~WatchedString() override { *freed = true; }
    bool* freed;
};

// A 32 x 16 24-bit bitmap file.
std::string strip_file() {
    const char* path = "tabctrl_strip.bmp";
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = 32;
    info.biHeight = 16;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::vector<BYTE> pixels(32 * 3 * 16, 0x80);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* f = std::fopen(path, "wb");
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info, sizeof info, 1, f);
    std::fwrite(pixels.data(), 1, pixels.size(), f);
    std::fclose(f);
    return path;
}

TEST_F(TabControlTest, PagesAndStripsOnlyTheControlHoldsLiveUntilTheControlLetsGo) {
    ASSERT_TRUE(gc_poisoning());
    Rollout* host = tab_host("holding");
    call("createDialog", {host});
    bool page_freed = false, strip_freed = false;
    {
        ScopedAllocFrame frame;
        auto* p = static_cast<Rollout*>(root_in_frame(new (GC_IN_HEAP) WatchedRollout("holding_page", &page_freed)));
        p->add_item(item("button", "b", "B"));
        call("tabctrl.addPage", {tabs_of(host), p});
        call("destroyDialog", {p});  // no longer open: only the control holds it now
        auto* images = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(4)));
        images->append(new (GC_IN_HEAP) WatchedString(strip_file().c_str(), &strip_freed));
        images->append(undefined);
        images->append(integer(2));
        images->append(integer(2));
        set(tabs_of(host), "images", images);
    }
    collect_garbage();
    EXPECT_FALSE(page_freed);
    EXPECT_FALSE(strip_freed);
    auto* images = static_cast<Array*>(get(tabs_of(host), "images"));
    EXPECT_EQ(std::string(images->data[0]->to_string()), "tabctrl_strip.bmp");
    EXPECT_EQ(images->data[2]->to_int(), 2);
    EXPECT_EQ(images->data[3]->to_int(), 2);
    EXPECT_EQ(static_cast<Array*>(get(tabs_of(host), "pages"))->data[0]->tag, &Rollout_class);

    call("destroyDialog", {host});  // the control forgets its pages and images with its window
    collect_garbage();
    EXPECT_TRUE(page_freed);
    EXPECT_TRUE(strip_freed);
}

// Counts, as the tab window gets its last messages, the times the control
// it points to had already been freed (freed values are poisoned).
int freed_control_seen = 0;

LRESULT CALLBACK checking_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY || message == WM_NCDESTROY)
        if (auto* control = static_cast<uint32_t*>(GetPropA(hwnd, tab_property)))
            if (*control == 0xDDDDDDDDu) freed_control_seen++;
    auto previous = reinterpret_cast<WNDPROC>(GetPropA(hwnd, "test.previous"));
    return CallWindowProcA(previous, hwnd, message, wParam, lParam);
}

TEST_F(TabControlTest, TheControlOutlivesItsWindowWhenNothingElseHoldsItsRollout) {
    ASSERT_TRUE(gc_poisoning());
    // The dialog and its pages are held only by their open windows; a
    // page's close handler collects garbage while the dialog closes. While
    // they are built, a frame holds them.
    HWND host_window = nullptr;
    {
        ScopedAllocFrame frame;
        auto* host = static_cast<Rollout*>(root_in_frame(new (GC_IN_HEAP) Rollout(name("unheld"), text("Unheld"))));
        std::vector<Value*> params = {name("width"), integer(300), name("height"), integer(220)};
        host->add_item(item("tabctrl", "tc", nullptr, params));
        call("createDialog", {host});
        host_window = host->page;
        for (const char* page_name : {"unheld_a", "unheld_b"}) {
            auto* p = static_cast<Rollout*>(root_in_frame(new (GC_IN_HEAP) Rollout(name(page_name), text(page_name))));
            p->add_item(item("button", "b", "B"));
            p->add_handler(p->name, n_close, recorder([](Value**, int) { collect_garbage(); }));
            call("tabctrl.addPage", {tabs_of(host), p});
        }
        subclass(tab_window(host), checking_proc);
    }
    collect_garbage();
    ASSERT_TRUE(IsWindow(host_window));
    SendMessageA(host_window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(host_window));
    EXPECT_EQ(freed_control_seen, 0);
    collect_garbage();
}

// ---- one tab window at a time ----

// Ends the test process with a failure when a scope outlasts its time: a
// message loop that never ends would otherwise hold the test for good.
class Watchdog {
public:
    Watchdog(DWORD ms, std::string what)
        : done_(CreateEventA(nullptr, TRUE, FALSE, nullptr)), thread_([this, ms, what] {
              if (WaitForSingleObject(done_, ms) != WAIT_TIMEOUT) return;
              std::fprintf(stderr, "watchdog: %s did not end within %lu ms\n", what.c_str(), ms);
              std::fflush(stderr);
              TerminateProcess(GetCurrentProcess(), 3);
          }) {}
    ~Watchdog() {
        SetEvent(done_);
        thread_.join();
        CloseHandle(done_);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    HANDLE done_;
    std::thread thread_;
};

// A tab window of one opening outlives it (moved into another dialog, or
// left in a dialog that got a bare WM_DESTROY); the rollout opens and
// closes again. The control takes the new window and gives the old one
// back to its own procedure: the old one stays a working tab window whose
// paint is validated, the host's message loop ends, and the control's
// hold on itself ends with its windows, so nothing holds it afterwards.
TEST_F(TabControlTest, AControlKeepsOneTabWindowAndGivesAnOutlivedOneBackToItsOwnProcedure) {
    ASSERT_TRUE(gc_poisoning());
    struct Case {
        const char* how;
        void (*outlive)(Rollout* host, Rollout* other);
    } cases[] = {
        {"moved",
         [](Rollout* host, Rollout* other) {
             call("dialogs.setParent", {tabs_of(host), other});
             call("destroyDialog", {host});
         }},
        {"bare_destroy", [](Rollout* host, Rollout*) { SendMessageA(host->page, WM_DESTROY, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        std::string prefix = std::string("outlived_") + c.how;
        Rollout* other = uitest::rollout((prefix + "_other").c_str(), "other", {}, {n_width, integer(300), n_height, integer(300)});
        Rollout* p = page((prefix + "_page").c_str());
        auto* declared = kept(new (GC_IN_HEAP) Array(1));
        declared->append(p);
        bool host_freed = false;
        HWND old_tabs = nullptr, old_dialog = nullptr;
        {
            ScopedAllocFrame frame;  // the host rollout: held by nothing but its open window afterwards
            auto* host = static_cast<Rollout*>(root_in_frame(new (GC_IN_HEAP) WatchedRollout((prefix + "_host").c_str(), &host_freed)));
            host->parameters = {n_width, integer(300), n_height, integer(300)};
            host->add_item(item("tabctrl", "tc", nullptr,
                                {name("width"), integer(200), name("height"), integer(150), name("pages"), declared}));
            call("createDialog", {other});
            call("createDialog", {host});
            old_tabs = tab_window(host);
            old_dialog = host->page;
            c.outlive(host, other);
            call("createDialog", {host});
            EXPECT_TRUE(p->is_open()) << "the declared page opens again";
            EXPECT_NE(tab_window(host), old_tabs);
            call("destroyDialog", {host});
        }
        {
            Watchdog watchdog(5000, std::string("the message loop after ") + c.how);
            call("sleep", {kept(Float::intern(0.1f))});
        }
        ASSERT_TRUE(IsWindow(old_tabs));
        EXPECT_EQ(GetPropA(old_tabs, tab_property), nullptr);
        InvalidateRect(old_tabs, nullptr, TRUE);
        UpdateWindow(old_tabs);
        EXPECT_FALSE(GetUpdateRect(old_tabs, nullptr, FALSE)) << "its paint was validated";
        EXPECT_EQ(SendMessageA(old_tabs, TCM_GETITEMCOUNT, 0, 0), 1) << "it still answers as a tab window";

        call("destroyDialog", {other});
        if (IsWindow(old_dialog)) DestroyWindow(old_dialog);
        EXPECT_FALSE(IsWindow(old_tabs));
        collect_garbage();
        EXPECT_TRUE(host_freed) << "the control still held itself";
    }
}

}  // namespace
