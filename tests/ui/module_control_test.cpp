// A control that a module installs with install_rollout_control: its
// factory call, its windows in the running layout, message routing and its
// events, as the host gives them.

#include "plugins.h"
#include "probe/probe_control.h"
#include "ui_fixture.h"
#include "collector_stats.h"

using namespace uitest;

namespace {

// Loads a module that sits beside the test program and exercises the control it installs, through
// rollouts built like any others. The probe records what it is given, such as factory arguments,
// running y positions and messages, and the tests cast the found control to its own type and read
// those records back. The module is loaded on the first call and the result kept, including a null
// handle if loading fails, so a failed load is not tried again. The fixture checks that handle
// before each test.
HMODULE probe_module() {
    static HMODULE module = [] {
        init_thread_locals();
        char path[MAX_PATH];
        // The second argument fills the buffer and returns its length, so the string is built from
        // the finished path without relying on a terminator.
        std::string exe(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
        std::vector<LoadedPlugin> loaded;
        if (!load_plugin(exe.substr(0, exe.find_last_of("\\/")) + "\\uitestplugins\\probe.dlx", loaded)) return HMODULE();
        return loaded.front().module;
    }();
    return module;
}

// Asks the module for its counter through an export looked up by name. If the export is missing it
// returns -1, which makes the final count check of the last test fail instead of passing by
// accident.
int probe_destroyed() {
    auto fn = reinterpret_cast<ProbeDestroyedFn>(GetProcAddress(probe_module(), "probe_destroyed"));
    return fn ? fn() : -1;
}

// The cast is unchecked, so the named item must have been declared as a probeControl.
ProbeControl* probe(Rollout* ro, const char* item_name) {
    return static_cast<ProbeControl*>(ro->find_control(name(item_name)));
}

class ModuleControl : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // module being there.
    void SetUp() override { ASSERT_NE(probe_module(), nullptr); }
};

TEST_F(ModuleControl, TheFactoryGetsNameCaptionAndParametersAndTheBaseKeepsACopy) {
    Rollout* ro = rollout("factory", "Factory", {item("probeControl", "p", "Probe", {name("extra"), integer(7)})});
    ProbeControl* p = probe(ro, "p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->factory_name, name("p"));
    EXPECT_STREQ(p->factory_caption->to_string(), "Probe");
    // Counts array entries, not pairs: the name extra and its value 7 make 2.
    EXPECT_EQ(p->factory_count, 2);
    // The base class must hold its own array, since the one passed to the factory need not outlive
    // that call.
    EXPECT_NE(p->control_params, p->factory_params);
    EXPECT_EQ(p->control_param_count, 2);
    EXPECT_EQ(p->control_params[0], name("extra"));
    EXPECT_EQ(_get_control_param(p->control_params, p->control_param_count, name("extra"))->to_int(), 7);
    EXPECT_EQ(_get_control_param(p->control_params, p->control_param_count, name("missing")), unsupplied);
    EXPECT_EQ(p->parent_rollout, ro);
    EXPECT_EQ(printed_form(p), "Probe:p");
    EXPECT_TRUE(p->is_kind_of(&RolloutControl_class));

    // Without a caption the item's name stands in.
    Rollout* bare = rollout("bare", "Bare", {item("probeControl", "q")});
    EXPECT_STREQ(probe(bare, "q")->caption->to_string(), "q");
}

TEST_F(ModuleControl, CreateControlWindowsGetsTheRunningYAndTheLayoutIsHonoured) {
    Rollout* ro = rollout("running", "Running",
                          {item("probeControl", "p1"),
                           item("probeControl", "p2", nullptr, {name("pos"), point(100, 5)}),
                           item("probeControl", "p3", nullptr, {n_width, integer(70), n_height, integer(12)})},
                          {n_width, integer(200)});
    call("createDialog", {ro});
    ProbeControl *p1 = probe(ro, "p1"), *p2 = probe(ro, "p2"), *p3 = probe(ro, "p3");
    // Fatal, because the next line reads the first entry.
    ASSERT_EQ(p1->seen_y.size(), 1u);
    EXPECT_EQ(p1->seen_y[0], rollout_margin);
    // p1 starts at the margin and takes its default height, and the gap follows. p2 is told this y
    // although its own position overrides it.
    EXPECT_EQ(p2->seen_y[0], rollout_margin + probe_default_height + rollout_gap);
    EXPECT_EQ(p3->seen_y[0], p2->seen_y[0]);  // an item with pos: does not move the flow
    // The instance handed to the control is the script library's, not that of the module that
    // installed it.
    EXPECT_EQ(p1->seen_instance, GetModuleHandleA("MAXScrpt.dll"));

    // p3 is expected at the y it was told, with its own 70 by 12 size, while p1 and p2 fall back
    // to the probe's defaults.
    struct {
        ProbeControl* p;
        RECT wanted;
    } table[] = {
        {p1, {rollout_margin, rollout_margin, rollout_margin + probe_default_width, rollout_margin + probe_default_height}},
        {p2, {100, 5, 100 + probe_default_width, 5 + probe_default_height}},
        {p3, {rollout_margin, p3->seen_y[0], rollout_margin + 70, p3->seen_y[0] + 12}},
    };
    for (auto& row : table) {
        SCOPED_TRACE(printed_form(row.p));
        RECT r = rect_in_parent(row.p->window);
        EXPECT_EQ(r.left, row.wanted.left);
        EXPECT_EQ(r.top, row.wanted.top);
        EXPECT_EQ(r.right, row.wanted.right);
        EXPECT_EQ(r.bottom, row.wanted.bottom);
        // The page must find the window under the control's id, as routing by id depends on it.
        EXPECT_EQ(GetDlgItem(ro->page, row.p->control_ID), row.p->window);
        EXPECT_EQ(row.p->control_window(), row.p->window);
    }

    call("destroyDialog", {ro});
    call("createDialog", {ro});
    // The control object survives closing and reopening, so its record grows from one entry to
    // two.
    EXPECT_EQ(p1->seen_y.size(), 2u);  // a new opening, new windows
    EXPECT_TRUE(IsWindow(p1->window));
    call("destroyDialog", {ro});
}

TEST_F(ModuleControl, MessagesFromItsWindowReachItsHandlerWhileTheSenderWaits) {
    Rollout* ro = rollout("routed", "Routed", {item("button", "b"), item("probeControl", "p")});
    ProbeControl* p = probe(ro, "p");
    std::vector<std::string> order;
    Recorder* poked = recorder([&](Value**, int) { order.push_back("poked"); });
    ro->add_handler(name("p"), name("poked"), poked);
    ro->add_handler(name("p"), name("afterPoke"), recorder([&](Value**, int) { order.push_back("afterPoke"); }));
    call("createDialog", {ro});

    SendMessageA(p->window, WM_LBUTTONUP, 0, 0);
    order.push_back("sender resumed");
    // Both events must have finished before SendMessageA returned. Had they been queued, "sender
    // resumed" would come first.
    EXPECT_EQ(order, (std::vector<std::string>{"poked", "afterPoke", "sender resumed"}));
    ASSERT_EQ(poked->args.size(), 1u);
    EXPECT_EQ(poked->args[0]->to_int(), 42);
    ASSERT_FALSE(p->messages.empty());
    EXPECT_EQ(p->messages.back(), static_cast<UINT>(WM_COMMAND));

    // The button's own WM_COMMAND is not the probe's.
    size_t seen = p->messages.size();
    // Compared by count, because the probe already holds messages from the poke above.
    click(control_window(ro, "b"));
    EXPECT_EQ(p->messages.size(), seen);
    call("destroyDialog", {ro});
}

TEST_F(ModuleControl, NotificationsGoToTheNamedControlOrAreOfferedToEveryControl) {
    Rollout* ro = rollout("notes", "Notes", {item("probeControl", "p"), item("probeControl", "q")});
    ProbeControl *p = probe(ro, "p"), *q = probe(ro, "q");
    Recorder* notified = recorder();
    ro->add_handler(name("q"), name("notified"), notified);
    call("createDialog", {ro});

    SendMessageA(q->window, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(notified->calls, 1);
    // The first notification names q, so p must not see it at all.
    EXPECT_TRUE(p->messages.empty());

    // No id, no window: every control is asked until one answers TRUE.
    SendMessageA(p->window, WM_MBUTTONUP, 0, 0);
    EXPECT_EQ(p->messages, (std::vector<UINT>{WM_NOTIFY}));
    // One entry from the notification addressed to q and one from this round, which reaches q
    // because p, asked first, did not answer TRUE.
    EXPECT_EQ(q->messages.size(), 2u);
    EXPECT_EQ(notified->calls, 1);
    call("destroyDialog", {ro});
}

TEST_F(ModuleControl, EnabledChangesReachApplyEnabledState) {
    Rollout* ro = rollout("enabling", "Enabling", {item("probeControl", "p", nullptr, {name("enabled"), false_value})});
    ProbeControl* p = probe(ro, "p");
    EXPECT_FALSE(p->enabled);
    call("createDialog", {ro});
    // The window does not exist when the parameter is read, so the disabled state is applied once
    // during opening.
    EXPECT_EQ(p->enabled_applied, 1);
    EXPECT_FALSE(IsWindowEnabled(p->window));
    set(p, "enabled", true_value);
    // Setting the property on an open rollout applies it at once, without reopening.
    EXPECT_EQ(p->enabled_applied, 2);
    EXPECT_TRUE(IsWindowEnabled(p->window));
    EXPECT_EQ(get(p, "enabled"), true_value);
    call("destroyDialog", {ro});
}

TEST_F(ModuleControl, AHandlerThatClosesTheDialogInsideTheControlsMessageTouchesNothingFreed) {
    // Freed memory has to be overwritten for this test to mean anything. Without that, a read from
    // a destroyed control could still find its old contents and pass.
    ASSERT_TRUE(gc_poisoning());
    Rollout* ro = rollout("doomed", "Doomed", {item("probeControl", "p")});
    Recorder* after = recorder();
    // Runs while the control is still inside its own message code. It closes the dialog and forces
    // a collection, the worst moment for the control to disappear.
    ro->add_handler(name("p"), name("poked"), recorder([&](Value**, int) {
                        call("destroyDialog", {ro});
                        collect_garbage();
                    }));
    ro->add_handler(name("p"), name("afterPoke"), after);
    call("createDialog", {ro});
    // Only the handle is kept, so that the checks after the message need no pointer into the
    // control.
    HWND window = probe(ro, "p")->window;
    unprotect_value(ro);  // from now on only the host holds it
    // A baseline is taken because earlier tests may already have had probes destroyed.
    int destroyed_before = probe_destroyed();

    SendMessageA(window, WM_LBUTTONUP, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(after->calls, 1);  // the control went on with its rollout intact
    // The collection inside the handler must have spared the control while its message was still
    // being handled.
    EXPECT_EQ(probe_destroyed(), destroyed_before);

    collect_garbage();  // nothing holds the closed rollout now
    // The rollout is gone after this as well, so neither it nor the probe may be used from here
    // on.
    EXPECT_EQ(probe_destroyed(), destroyed_before + 1);
}

}  // namespace
