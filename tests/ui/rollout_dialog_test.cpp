// Rollouts opened as dialogs: the host's own controls, their events and
// properties, closing and reopening, the child subclass, bad input.

#include "ui_fixture.h"

#include "max/maxapi.h"
#include "tests/window_handles.h"

using namespace uitest;

namespace {

// The tests below rely on these details: the checkbox starts checked, so its first click clears
// it; the edit field starts with "abc"; and the edittext has a caption, which takes a window of
// its own beside the edit field.
Rollout* every_builtin(const char* rollout_name) {
    return rollout(rollout_name, "Every control",
                   {item("button", "b", "Press"), item("checkbox", "cb", "Check", {name("checked"), true_value}),
                    item("groupBox", "g", "Group"), item("label", "l", "Label"),
                    item("edittext", "e", "Edit", {name("text"), str("abc")})});
}

TEST(RolloutDialog, OpensEveryBuiltinControlAsAChildOfTheDialog) {
    Rollout* ro = every_builtin("allControls");
    call("createDialog", {ro, integer(220), integer(180)});
    ASSERT_TRUE(ro->is_open());
    EXPECT_EQ(class_of(ro->page), "#32770");
    EXPECT_EQ(sign_extended(GetWindow(ro->page, GW_OWNER)), GetCOREInterface()->GetMAXHWnd());
    EXPECT_TRUE(IsWindowVisible(ro->page));
    EXPECT_EQ(window_text_of(ro->page), "Every control");
    RECT client{};
    // The size given to createDialog is that of the client area; the frame and title bar come on
    // top of it.
    GetClientRect(ro->page, &client);
    EXPECT_EQ(client.right, 220);
    EXPECT_EQ(client.bottom, 180);

    struct Expected {
        const char* item;
        const char* window_class;
        LONG style_bits;  // the low four style bits
        const char* text;
    } table[] = {
        {"b", "Button", BS_PUSHBUTTON, "Press"}, {"cb", "Button", BS_AUTOCHECKBOX, "Check"},
        {"g", "Button", BS_GROUPBOX, "Group"},   {"l", "Static", SS_LEFT, "Label"},
        {"e", "Edit", ES_LEFT, "abc"},
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.item);
        HWND w = control_window(ro, e.item);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(sign_extended(GetParent(w)), ro->page);
        EXPECT_EQ(class_of(w), e.window_class);
        // The mask drops WS_CHILD, WS_VISIBLE and the other high bits and leaves the kind of
        // button, or the alignment of a static or edit. A checkbox must give 3, the value of
        // BS_AUTOCHECKBOX, whatever else is set.
        EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & 0xF, e.style_bits);
        EXPECT_EQ(window_text_of(w), e.text);
        // The std::string makes this a comparison of characters; two const char pointers would be
        // compared by address.
        EXPECT_EQ(ro->find_control(name(e.item))->control_window_class(), std::string(e.window_class));
    }
    EXPECT_EQ(SendMessageA(control_window(ro, "cb"), BM_GETCHECK, 0, 0), BST_CHECKED);
    call("destroyDialog", {ro});
    EXPECT_FALSE(ro->is_open());
}

TEST(RolloutDialog, AClickOnTheButtonRunsItsPressedHandlerAtOnce) {
    Rollout* ro = every_builtin("clickMe");
    Recorder* pressed = recorder();
    ro->add_handler(name("b"), n_pressed, pressed);
    call("createDialog", {ro});
    // click() sends its messages instead of posting them, so the handler has already run when it
    // returns and the count can be checked without a message pump.
    click(control_window(ro, "b"));
    EXPECT_EQ(pressed->calls, 1);
    EXPECT_TRUE(pressed->args.empty());
    click(control_window(ro, "l"));  // a label raises nothing
    EXPECT_EQ(pressed->calls, 1);
    call("destroyDialog", {ro});
}

// The Recorder keeps the arguments of the last call alone, so the state passed to a handler is
// checked straight after the click or character that caused it.
TEST(RolloutDialog, CheckboxAndEdittextRaiseChangedWithTheirState) {
    Rollout* ro = every_builtin("changes");
    Recorder* checked = recorder();
    Recorder* edited = recorder();
    ro->add_handler(name("cb"), n_changed, checked);
    ro->add_handler(name("e"), n_changed, edited);
    call("createDialog", {ro});

    click(control_window(ro, "cb"));
    ASSERT_EQ(checked->calls, 1);
    ASSERT_EQ(checked->args.size(), 1u);
    EXPECT_EQ(checked->args[0], false_value);  // declared checked, now cleared
    EXPECT_EQ(get(ro->find_control(name("cb")), "checked"), false_value);
    click(control_window(ro, "cb"));
    // The second click sets the box again. As args is overwritten by each call, this is the value
    // from call two.
    EXPECT_EQ(checked->args[0], true_value);

    // Setting text from a script raises nothing; a typed character does.
    set(ro->find_control(name("e")), "text", str("xyz"));
    EXPECT_EQ(edited->calls, 0);
    HWND edit = control_window(ro, "e");
    // Puts the caret behind the third character of "xyz", so that the typed Q gives "xyzQ".
    // Without it the result would depend on where the earlier text change had left the caret.
    SendMessageA(edit, EM_SETSEL, 3, 3);
    SendMessageA(edit, WM_CHAR, 'Q', 1);
    ASSERT_EQ(edited->calls, 1);
    EXPECT_STREQ(edited->args[0]->to_string(), "xyzQ");
    EXPECT_STREQ(get(ro->find_control(name("e")), "text")->to_string(), "xyzQ");
    call("destroyDialog", {ro});
}

// Handles and IDs from the first opening are copied into vectors, because the controls themselves
// drop their window on closing and take a new ID on reopening. The Rollout and its control objects
// stay the same throughout; only the windows are replaced.
TEST(RolloutDialog, ClosingTakesTheWindowsAndReopeningMakesNewOnesWithNewIds) {
    Rollout* ro = every_builtin("reopen");
    call("createDialog", {ro});
    HWND first_page = ro->page;
    std::vector<HWND> first_windows;
    std::vector<WORD> first_ids;
    for (RolloutControl* c : ro->controls) {
        first_windows.push_back(c->control_window());
        first_ids.push_back(c->control_ID);
        // GetDlgItem searches the dialog's children by ID, so this ties the ID stored in the
        // control to the one its window really has.
        EXPECT_EQ(GetDlgItem(ro->page, c->control_ID), c->control_window());
    }
    call("destroyDialog", {ro});
    EXPECT_FALSE(IsWindow(first_page));
    for (HWND w : first_windows) EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(get(ro, "hwnd")->to_int(), 0);
    // A closed control must answer null, not its old handle, which Windows could by now have given
    // to another window.
    EXPECT_EQ(ro->controls[0]->control_window(), nullptr);

    call("createDialog", {ro});
    for (size_t i = 0; i < ro->controls.size(); i++) {
        RolloutControl* c = ro->controls[i];
        HWND w = c->control_window();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(IsWindow(w));
        // Index i is the same control in both openings, so each new ID is compared with that
        // control's own former one, not with those of its neighbours.
        EXPECT_NE(c->control_ID, first_ids[i]);
        EXPECT_EQ(GetDlgItem(ro->page, c->control_ID), w);
        EXPECT_EQ(GetDlgCtrlID(w), c->control_ID);
    }
    // The hwnd property is a script Integer with the low 32 bits of the handle, so the page's
    // handle is cut down the same way before comparing.
    EXPECT_EQ(get(ro, "hwnd")->to_int(), handle_integer(ro->page));
    call("destroyDialog", {ro});
}

TEST(RolloutDialog, EveryChildIsSubclassedAndStillBehaves) {
    Rollout* ro = every_builtin("subclassed");
    Recorder* pressed = recorder();
    ro->add_handler(name("b"), n_pressed, pressed);
    call("createDialog", {ro});
    int children = 0;
    // Starts at the topmost child and follows the siblings down, so it also meets windows that
    // belong to no item of their own, such as the edittext's caption.
    for (HWND w = GetWindow(ro->page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        SCOPED_TRACE(class_of(w));
        children++;
        HANDLE old = GetPropA(w, old_proc_property);
        ASSERT_NE(old, nullptr);
        // The property holds the window procedure from before the subclassing. If it equalled the
        // current one, the window would not be subclassed at all, or would pass messages on to
        // itself without end.
        EXPECT_NE(reinterpret_cast<LONG_PTR>(old), GetWindowLongPtrA(w, GWLP_WNDPROC));
    }
    EXPECT_EQ(children, 6);  // five controls and the edittext's caption
    click(control_window(ro, "b"));
    EXPECT_EQ(pressed->calls, 1);
    call("destroyDialog", {ro});
}

// Covers both ways to close, the close box and destroyDialog, and checks that using the second
// after the first does not run the close handler again.
TEST(RolloutDialog, OpenAndCloseHandlersRunOnceEachWithTheWindowsInPlace) {
    Rollout* ro = every_builtin("openClose");
    bool controls_existed_at_close = false;
    Recorder* opened = recorder();
    // The action looks the button up while the close handler runs, so it shows whether the
    // children still exist then. It captures locals by reference, so the dialog has to be closed
    // before this test returns.
    Recorder* closed = recorder([&](Value**, int) { controls_existed_at_close = IsWindow(control_window(ro, "b")); });
    ro->add_handler(ro->name, n_open, opened);
    ro->add_handler(ro->name, n_close, closed);
    call("createDialog", {ro});
    EXPECT_EQ(opened->calls, 1);
    SendMessageA(ro->page, WM_CLOSE, 0, 0);  // the close box
    EXPECT_FALSE(ro->is_open());
    EXPECT_EQ(closed->calls, 1);
    EXPECT_TRUE(controls_existed_at_close);
    call("destroyDialog", {ro});  // closed: nothing happens
    EXPECT_EQ(closed->calls, 1);
}

// The hard case for object lifetime: destroyDialog and a full collection both happen inside the
// button's own click, so the button's window procedure and the host's event code return into a
// dialog that no longer exists.
TEST(RolloutDialog, AHandlerThatDestroysItsOwnDialogLeavesNothingBehind) {
    Rollout* ro = every_builtin("selfDestruct");
    Recorder* closed = recorder();
    ro->add_handler(ro->name, n_close, closed);
    ro->add_handler(name("b"), n_pressed, recorder([&](Value**, int) {
                        call("destroyDialog", {ro});
                        collect_garbage();  // whatever is freed now is poisoned
                    }));
    call("createDialog", {ro});
    // The handle is fetched beforehand because control_window gives null once the dialog is
    // closed, and IsWindow needs the old value.
    HWND button = control_window(ro, "b");
    click(button);
    EXPECT_FALSE(ro->is_open());
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(closed->calls, 1);
    // Collects again now that no handler is running, so that anything held just for the length of
    // the event can go as well before the rollout is reopened.
    collect_garbage();
    call("createDialog", {ro});  // the rollout is whole
    EXPECT_TRUE(IsWindow(control_window(ro, "b")));
    call("destroyDialog", {ro});
}

// Neither exception may reach the test: the host has to catch both where it runs the handlers,
// print them and carry on. One that came through would leave the lambda and fail the test.
TEST(RolloutDialog, HandlerErrorsGoToTheListenerAndTheDialogStays) {
    Rollout* ro = every_builtin("failing");
    ro->add_handler(name("b"), n_pressed, recorder([](Value**, int) { throw RuntimeError("bad handler"); }));
    ro->add_handler(ro->name, n_open, recorder([](Value**, int) { throw RuntimeError("bad open"); }));
    std::string out = listener_output([&] {
        call("createDialog", {ro});
        click(control_window(ro, "b"));
    });
    // The first line names the owner of the handler and the event. For the rollout's own handler
    // that is the rollout, "failing.open()"; for an item's it is the item's name alone,
    // "b.pressed()".
    EXPECT_NE(out.find("-- Error occurred in failing.open()\n-- Runtime error: bad open"), std::string::npos) << out;
    EXPECT_NE(out.find("-- Error occurred in b.pressed()\n-- Runtime error: bad handler"), std::string::npos) << out;
    EXPECT_TRUE(ro->is_open());
    call("destroyDialog", {ro});
}

// One property lookup serves three kinds of name: the rollout's own properties, its items and its
// locals. The test reads them closed and then open, since open and hwnd change with the window.
TEST(RolloutDialog, RolloutPropertiesFollowItsWindow) {
    Rollout* ro = every_builtin("props");
    ro->add_local(name("counter"), integer(3));
    EXPECT_EQ(get(ro, "open"), false_value);
    EXPECT_EQ(get(ro, "hwnd")->to_int(), 0);
    // An item's name gives the control object itself, not a copy or its value, so the pointers are
    // equal.
    EXPECT_EQ(get(ro, "b"), ro->find_control(name("b")));
    EXPECT_EQ(get(ro, "counter")->to_int(), 3);
    set(ro, "counter", integer(4));
    EXPECT_EQ(ro->get_member(name("counter"))->to_int(), 4);
    call("createDialog", {ro});
    EXPECT_EQ(get(ro, "open"), true_value);
    set(ro, "title", str("Renamed"));
    EXPECT_EQ(window_text_of(ro->page), "Renamed");
    EXPECT_STREQ(get(ro, "title")->to_string(), "Renamed");
    EXPECT_EQ(get(ro, "controls")->tag, &Array_class);
    // The kind of error matters: a name that exists but cannot be assigned gives AccessorError,
    // while a name the rollout does not know gives UnknownPropertyError.
    EXPECT_THROW(set(ro, "open", false_value), AccessorError);
    EXPECT_THROW(set(ro, "b", integer(1)), AccessorError);
    EXPECT_THROW(get(ro, "nonsense"), UnknownPropertyError);
    EXPECT_EQ(printed_form(ro), "Rollout:props");
    EXPECT_EQ(printed_form(&Rollout_class), "RolloutClass");
    EXPECT_EQ(printed_form(&RolloutFloater_class), "RolloutFloater");
    EXPECT_EQ(printed_form(&RolloutControl_class), "RolloutControl");
    call("destroyDialog", {ro});
}

TEST(RolloutDialog, CommonControlPropertiesActOnTheWindow) {
    Rollout* ro = every_builtin("common");
    RolloutControl* b = ro->find_control(name("b"));
    EXPECT_EQ(printed_form(b), "ButtonControl:b");
    // The class's own tag is compared with the metaclass, which shows that classOf returned a
    // class value and not an instance.
    EXPECT_EQ(b->classOf_vf(nullptr, 0)->tag, &ValueMetaClass_class);
    EXPECT_EQ(b->superClassOf_vf(nullptr, 0), &RolloutControl_class);
    EXPECT_TRUE(b->is_kind_of(&RolloutControl_class));
    EXPECT_TRUE(b->is_rolloutcontrol());
    EXPECT_EQ(get(b, "pos"), undefined);  // closed, no pos:
    call("createDialog", {ro});
    // Has to be read after createDialog, as a closed control has no window. It is read again after
    // the reopening below for the same reason.
    HWND w = b->control_window();

    set(b, "enabled", false_value);
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_EQ(get(b, "enabled"), false_value);
    set(b, "visible", false_value);
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(get(b, "visible"), false_value);
    set(b, "pos", point(30, 40));
    // GetWindowRect answers in screen coordinates; rect_in_parent maps them to the dialog's client
    // area, where pos is measured. The point 30, 40 must come back unchanged, wherever the dialog
    // stands.
    RECT r = rect_in_parent(w);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    Point2 p = get(b, "pos")->to_point2();
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    set(b, "caption", str("Again"));
    EXPECT_EQ(window_text_of(w), "Again");
    // Set as caption and read as text: for a button both names reach the same string.
    EXPECT_STREQ(get(b, "text")->to_string(), "Again");
    EXPECT_STREQ(get(b, "name")->to_string(), "b");
    EXPECT_THROW(get(b, "frobnicate"), UnknownPropertyError);
    EXPECT_THROW(set(b, "frobnicate", integer(1)), UnknownPropertyError);
    // A known property with a value of the wrong type is a ConversionError, distinct from the
    // unknown names above.
    EXPECT_THROW(set(b, "enabled", str("no")), ConversionError);

    // enabled and visible hold across reopening; the caption starts afresh.
    call("destroyDialog", {ro});
    call("createDialog", {ro});
    w = b->control_window();
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_EQ(window_text_of(w), "Press");
    call("destroyDialog", {ro});
}

// The arguments after the rollout are width, height, x and y. Sizes are checked on the client
// rectangle and places on the window rectangle, because the place is that of the outer frame on
// the screen.
TEST(RolloutDialog, DeclaredAndGivenSizesAndPlaces) {
    Rollout* ro = rollout("sized", "Sized", {item("button", "b")}, {n_width, integer(250), n_height, integer(90)});
    call("createDialog", {ro});
    RECT client{};
    GetClientRect(ro->page, &client);
    EXPECT_EQ(client.right, 250);
    EXPECT_EQ(client.bottom, 90);
    call("destroyDialog", {ro});

    call("createDialog", {ro, integer(120), integer(60), integer(33), integer(44)});
    GetClientRect(ro->page, &client);
    // The size in the call wins over the declared 250 by 90.
    EXPECT_EQ(client.right, 120);
    EXPECT_EQ(client.bottom, 60);
    RECT frame{};
    GetWindowRect(ro->page, &frame);
    EXPECT_EQ(frame.left, 33);
    EXPECT_EQ(frame.top, 44);
    call("destroyDialog", {ro});

    // 0 and -50, as a tab control asks: the declared size, the default place.
    call("createDialog", {ro, integer(0), integer(0), integer(-50), integer(-50)});
    GetClientRect(ro->page, &client);
    EXPECT_EQ(client.right, 250);
    GetWindowRect(ro->page, &frame);
    // The default place is not a fixed one, so the test asks just that the -50 was not taken
    // literally.
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    call("destroyDialog", {ro});
}

TEST(RolloutDialog, BadInputGivesClearErrors) {
    Rollout* ro = rollout("bad", "Bad", {item("button", "b")});
    EXPECT_THROW(ro->add_item(item("frobnicator", "f")), RuntimeError);
    EXPECT_THROW(ro->add_item(item("button", "b")), RuntimeError);  // the name is taken
    EXPECT_THROW(ro->add_handler(name("missing"), n_pressed, recorder()), RuntimeError);
    EXPECT_THROW(call("createDialog", {integer(3)}), TypeError);
    EXPECT_THROW(call("createDialog", {}), ArgCountError);
    EXPECT_THROW(call("destroyDialog", {str("x")}), TypeError);
    // Closing a rollout that is not open is answered with ok, not an error, so scripts may call
    // destroyDialog without checking first.
    EXPECT_EQ(call("destroyDialog", {ro}), ok);  // never opened
    call("createDialog", {ro});
    // A second createDialog is refused while the dialog is open, and the refusal must leave the
    // first dialog standing, as the next line checks.
    EXPECT_THROW(call("createDialog", {ro}), RuntimeError);
    EXPECT_TRUE(ro->is_open());
    call("destroyDialog", {ro});
    // The checks above look at the exception type alone; these two fix the exact wording, with the
    // offending keyword or name filled in.
    EXPECT_EQ(error_of([&] { ro->add_item(item("frobnicator", "f")); }),
              "-- Runtime error: Unknown rollout control type: frobnicator");
    EXPECT_EQ(error_of([&] { ro->add_handler(name("missing"), n_pressed, recorder()); }),
              "-- Runtime error: No rollout item named missing in rollout bad");
}

// The rollout has no items, so the point 50, 30, the middle of its 100 by 60 client area, cannot
// fall on a control and must show the plain background.
TEST(RolloutDialog, TheDialogPaintsTheHostBackground) {
    Rollout* ro = rollout("painted", "Painted", {}, {n_width, integer(100), n_height, integer(60)});
    call("createDialog", {ro});
    Value* c = call("uitest.pixel", {ro, point(50, 30)});
    ASSERT_EQ(c->tag, &Color_class);
    EXPECT_EQ(c->to_colorref(), GetColorManager()->GetColor(COLOR_ID_BACKGROUND));
    call("destroyDialog", {ro});
}

}  // namespace
