// Layout of rollout items, and rollouts inside floaters.

#include "ui_fixture.h"

#include "max/maxapi.h"
#include "tests/window_handles.h"

#include <algorithm>

using namespace uitest;

namespace {

// Opens rollouts through script calls and then measures the real windows that result, mostly in
// coordinates relative to their parent. The layout tests cover explicit positions, flowing items
// and alignment. The floater tests share a fixture with one open floater and two rollouts that are
// not yet open, and the last group checks the host interface, its message pump, its colours and
// its fixed font. Dialogs that a test opens successfully are closed again before it ends.
// Rectangles that merely share an edge do not count as overlapping, because IntersectRect reports
// an empty intersection for them.
bool overlap(const RECT& a, const RECT& b) {
    RECT common;
    return IntersectRect(&common, &a, &b) != 0;
}

TEST(Layout, ExplicitPosWidthAndHeightAreHonouredExactly) {
    Rollout* ro = rollout("exact", "Exact",
                          {item("button", "b", "B", {name("pos"), point(11, 17), n_width, integer(73), n_height, integer(29)}),
                           item("label", "l", "L", {name("pos"), point(90, 60)}),
                           item("edittext", "e", "", {name("pos"), point(5, 100), n_width, integer(120), n_height, integer(22)})},
                          {n_width, integer(220)});
    call("createDialog", {ro});
    RECT b = rect_in_parent(control_window(ro, "b"));
    EXPECT_EQ(b.left, 11);
    EXPECT_EQ(b.top, 17);
    EXPECT_EQ(b.right - b.left, 73);
    EXPECT_EQ(b.bottom - b.top, 29);
    // The label is given a position but no size, so only its top left corner is determined by the
    // script and its extent stays unchecked.
    RECT l = rect_in_parent(control_window(ro, "l"));
    EXPECT_EQ(l.left, 90);
    EXPECT_EQ(l.top, 60);
    RECT e = rect_in_parent(control_window(ro, "e"));
    EXPECT_EQ(e.left, 5);
    EXPECT_EQ(e.top, 100);
    EXPECT_EQ(e.right - e.left, 120);
    EXPECT_EQ(e.bottom - e.top, 22);
    // No height given: the window reaches just below the lowest item.
    RECT client{};
    GetClientRect(ro->page, &client);
    // The edit box reaches furthest down: 100 + 22 = 122, against 17 + 29 = 46 for the button. The
    // bottom margin is added below that.
    EXPECT_EQ(client.bottom, 122 + rollout_margin);
    call("destroyDialog", {ro});
}

TEST(Layout, FlowingItemsStackWithoutOverlapInDeclarationOrder) {
    Rollout* ro = rollout("flow", "Flow",
                          {item("button", "b1", "First"), item("checkbox", "c", "Check"), item("label", "l", "A label"),
                           item("groupBox", "g", "Group"), item("edittext", "e", "Name"),
                           item("button", "b2", "Last", {n_height, integer(40)})},
                          {n_width, integer(200)});
    call("createDialog", {ro});
    // Filled in the order of the controls list, so indices 0 to 5 stand for b1, c, l, g, e and b2
    // in the checks below.
    std::vector<RECT> rects;
    for (RolloutControl* c : ro->controls) rects.push_back(rect_in_parent(c->control_window()));
    for (size_t i = 1; i < rects.size(); i++) {
        SCOPED_TRACE(i);
        // The gap is a lower bound between neighbours, not an exact distance.
        EXPECT_GE(rects[i].top, rects[i - 1].bottom + rollout_gap);
        // Checking against all earlier items, 15 pairs for the six items, also catches one that
        // lands on something further up than its direct neighbour.
        for (size_t j = 0; j < i; j++) EXPECT_FALSE(overlap(rects[i], rects[j]));
    }
    EXPECT_EQ(rects[0].top, rollout_margin);
    EXPECT_EQ(rects[5].bottom - rects[5].top, 40);
    // Buttons and labels are centred, the others start at the margin.
    EXPECT_EQ(rects[0].left, (200 - (rects[0].right - rects[0].left)) / 2);
    EXPECT_EQ(rects[1].left, rollout_margin);
    EXPECT_EQ(rects[3].left, rollout_margin);
    // The group box has no width of its own here, so it spans the row and ends one margin short of
    // the 200 pixel client width.
    EXPECT_EQ(rects[3].right, 200 - rollout_margin);
    RECT client{};
    GetClientRect(ro->page, &client);
    // The rollout has no height either, so the client area must end one margin below the last
    // flowing item.
    EXPECT_EQ(client.bottom, rects[5].bottom + rollout_margin);
    call("destroyDialog", {ro});
}

TEST(Layout, AlignAndOffsetPlaceAnItemInItsRow) {
    struct Case {
        const char* align;
        int dx, dy;
        // Expected left edge for a button 60 wide in a client area 200 wide. Centred that is (200
        // - 60) / 2 = 70; aligned right it is 200 - margin - 60, and an offset of -5 moves it a
        // further 5 to the left.
        int wanted_left;
    } cases[] = {
        {"left", 0, 0, rollout_margin},
        {"right", 0, 0, 200 - rollout_margin - 60},
        {"center", 0, 0, 70},
        {"right", -5, 3, 200 - rollout_margin - 60 - 5},
        {"left", 12, 0, rollout_margin + 12},
    };
    for (const Case& c : cases) {
        // The offset is part of the trace because "left" and "right" both occur twice in the
        // table.
        SCOPED_TRACE(std::string(c.align) + " " + std::to_string(c.dx));
        Rollout* ro = rollout("aligned", "Aligned",
                              {item("button", "b", "B",
                                    {name("align"), name(c.align), n_width, integer(60), name("offset"),
                                     point(static_cast<float>(c.dx), static_cast<float>(c.dy))})},
                              {n_width, integer(200)});
        call("createDialog", {ro});
        RECT r = rect_in_parent(control_window(ro, "b"));
        EXPECT_EQ(r.left, c.wanted_left);
        // The vertical offset is added to the normal flow position: the row with dy 3 starts at
        // margin + 3, the others at the margin.
        EXPECT_EQ(r.top, rollout_margin + c.dy);
        call("destroyDialog", {ro});
    }
}

TEST(Layout, BadLayoutValuesRaiseWhileOpeningAndLeaveTheRolloutClosed) {
    // Building the rollout must succeed even with a string as width. The value is converted only
    // when the dialog is opened, which is where the exception is expected.
    Rollout* ro = rollout("badLayout", "Bad layout", {item("button", "b", "B", {n_width, str("wide")})});
    EXPECT_THROW(call("createDialog", {ro}), ConversionError);
    EXPECT_FALSE(ro->is_open());
    // A failed opening must not leave a window handle behind for scripts to read, so the property
    // is back at 0.
    EXPECT_EQ(get(ro, "hwnd")->to_int(), 0);
}

// Gives each test a fresh open floater and two closed rollouts. A test adds the rollouts itself,
// so it can attach handlers first.
class Floater : public testing::Test {
protected:
    void SetUp() override {
        floater = call("newRolloutFloater", {str("Tools"), integer(240), integer(400), integer(40), integer(50)});
        // The fixture holds the floater by a plain pointer, which does not keep it alive for the
        // collector. It is therefore protected before the rollouts below are made, and released in
        // TearDown.
        protect_value(floater);
        f = static_cast<RolloutFloater*>(floater);
        first = rollout("first", "First", {item("button", "b", "One")});
        second = rollout("second", "Second", {item("checkbox", "c", "Two"), item("label", "l", "Three")});
    }
    void TearDown() override {
        // Must come before the protection is dropped. It also runs after tests that have already
        // closed the floater, which is fine because closing it a second time does nothing.
        call("closeRolloutFloater", {floater});
        unprotect_value(floater);
    }
    Value* floater;
    RolloutFloater* f;
    Rollout* first;
    Rollout* second;
};

TEST_F(Floater, ItsRolloutsAreStackedChildWindowsOfTheFloater) {
    EXPECT_EQ(printed_form(floater), "RolloutFloater:Tools");
    ASSERT_TRUE(IsWindow(f->window));
    // For a top-level window GA_PARENT yields the desktop window, so this shows that the floater
    // is not a child of the main window.
    EXPECT_EQ(GetAncestor(f->window, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(window_text_of(f->window), "Tools");
    RECT frame{};
    GetWindowRect(f->window, &frame);
    EXPECT_EQ(frame.left, 40);
    EXPECT_EQ(frame.right - frame.left, 240);

    call("addRollout", {first, floater});
    call("addRollout", {second, floater});
    ASSERT_TRUE(first->is_open() && second->is_open());
    // Handles for the same window may differ in their upper 32 bits, so the result of GetParent is
    // brought to one form before the comparison.
    EXPECT_EQ(sign_extended(GetParent(first->page)), f->window);
    EXPECT_EQ(sign_extended(GetParent(second->page)), f->window);
    EXPECT_TRUE(GetWindowLongA(first->page, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(first->rof, f);
    RECT client{}, a = rect_in_parent(first->page), b = rect_in_parent(second->page);
    GetClientRect(f->window, &client);
    EXPECT_EQ(a.top, 0);
    // The first page starts at the very top of the client area, and the gap appears only between
    // pages.
    EXPECT_EQ(b.top, a.bottom + rollout_gap);
    // The page takes the client width of the floater, whatever width the rollout would have had as
    // a dialog.
    EXPECT_EQ(a.right - a.left, client.right);
    EXPECT_EQ(sign_extended(GetParent(control_window(second, "c"))), second->page);
    Value* list = get(floater, "rollouts");
    // Fatal on purpose: the cast on the next line is only valid for an array.
    ASSERT_EQ(list->tag, &Array_class);
    EXPECT_EQ(static_cast<Array*>(list)->data, (std::vector<Value*>{first, second}));
    EXPECT_EQ(call("uitest.isWindow", {floater}), true_value);
}

TEST_F(Floater, RemovingARolloutClosesItAndMovesTheRestUp) {
    Recorder* closed = recorder();
    // Handlers for the rollout itself, as opposed to one of its items, are filed under the
    // rollout's own name.
    first->add_handler(first->name, n_close, closed);
    call("addRollout", {first, floater});
    call("addRollout", {second, floater});
    // Saved now because the rollout is closed by the removal, and the old handle is needed to show
    // that its window is gone.
    HWND page = first->page;
    call("removeRollout", {first, floater});
    EXPECT_FALSE(first->is_open());
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(closed->calls, 1);
    EXPECT_EQ(first->rof, nullptr);
    EXPECT_EQ(f->rollouts, (std::vector<Rollout*>{second}));
    EXPECT_EQ(rect_in_parent(second->page).top, 0);
    EXPECT_EQ(call("removeRollout", {first, floater}), ok);  // no longer there: nothing
    call("destroyDialog", {second});                          // a floater's rollout: left alone
    EXPECT_TRUE(second->is_open());
}

TEST_F(Floater, ClosingTheFloaterClosesEveryRolloutAndRefusesNewOnes) {
    Recorder* closed_first = recorder();
    Recorder* closed_second = recorder();
    first->add_handler(first->name, n_close, closed_first);
    second->add_handler(second->name, n_close, closed_second);
    call("addRollout", {first, floater});
    call("addRollout", {second, floater});
    // SendMessageA returns only after the window has handled the message, so the results can be
    // checked at once without pumping.
    SendMessageA(f->window, WM_CLOSE, 0, 0);  // the close box
    EXPECT_FALSE(f->is_open());
    EXPECT_EQ(get(floater, "open"), false_value);
    EXPECT_FALSE(first->is_open() || second->is_open());
    EXPECT_EQ(closed_first->calls, 1);
    EXPECT_EQ(closed_second->calls, 1);
    EXPECT_EQ(error_of([&] { call("addRollout", {first, floater}); }),
              "-- Runtime error: addRollout: the floater is closed: RolloutFloater:Tools");
    EXPECT_EQ(call("closeRolloutFloater", {floater}), ok);  // closed: nothing
}

TEST_F(Floater, BadArgumentsAreScriptErrors) {
    call("createDialog", {first});
    EXPECT_THROW(call("addRollout", {first, floater}), RuntimeError);  // open elsewhere
    // Closed again so that the calls below fail because of their argument types and not because
    // the rollout is open.
    call("destroyDialog", {first});
    EXPECT_THROW(call("addRollout", {floater, floater}), TypeError);
    EXPECT_THROW(call("addRollout", {first, first}), TypeError);
    EXPECT_THROW(call("newRolloutFloater", {str("x")}), ArgCountError);
    EXPECT_THROW(call("closeRolloutFloater", {first}), TypeError);
    // None of the refused calls may leave a rollout behind in the floater's list.
    EXPECT_TRUE(f->rollouts.empty());
}

TEST(CoreInterface, TheMainWindowIsOneRealTopLevelWindow) {
    HWND main_window = GetCOREInterface()->GetMAXHWnd();
    ASSERT_TRUE(IsWindow(main_window));
    EXPECT_EQ(GetAncestor(main_window, GA_PARENT), GetDesktopWindow());
    EXPECT_FALSE(GetWindowLongA(main_window, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(MAXScript_interface, GetCOREInterface());
    EXPECT_EQ(MAXScript_interface->GetMAXHWnd(), main_window);
    // The main window has to survive a close request, since the other tests in the process share
    // it.
    SendMessageA(main_window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(main_window));
}

TEST(CoreInterface, TheMessageCheckDispatchesWaitingMessagesAndTimeIsKept) {
    Rollout* ro = rollout("pumped", "Pumped", {item("button", "b")});
    Recorder* pressed = recorder();
    ro->add_handler(name("b"), n_pressed, pressed);
    call("createDialog", {ro});
    HWND b = control_window(ro, "b");
    // Posted, not sent, so it waits in the queue. The low word of wParam carries the control id,
    // the high word the notification code, and lParam the button's handle, as a real click would.
    PostMessageA(ro->page, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED), reinterpret_cast<LPARAM>(b));
    EXPECT_EQ(pressed->calls, 0);
    // Pumps the queue on this thread, and the handler runs inside this call.
    EXPECT_TRUE(GetCOREInterface()->CheckMAXMessages());
    EXPECT_EQ(pressed->calls, 1);
    call("destroyDialog", {ro});

    // Written through one pointer and read through the other to show that both share the same
    // state. The time is set back to 0 afterwards because it outlives this test.
    GetCOREInterface()->SetTime(4800);
    EXPECT_EQ(MAXScript_interface->GetTime(), 4800);
    GetCOREInterface()->SetTime(0);
}

TEST(CoreInterface, ColourIdsGiveTheDocumentedColours) {
    struct {
        int id;
        COLORREF colour;
    } table[] = {{0, RGB(197, 197, 197)}, {1, RGB(0, 0, 0)},          {5, RGB(255, 255, 255)},
                 {6, RGB(100, 100, 100)}, {25, RGB(255, 200, 40)},    {99, RGB(197, 197, 197)}};
    // The id is printed with a failure because the loop has no other trace. Id 99 is expected to
    // give the same grey as id 0.
    for (auto& row : table) EXPECT_EQ(GetColorManager()->GetColor(row.id), row.colour) << row.id;
}

TEST(CoreInterface, TheFixedFontIsFixedPitchAndAlwaysTheSame) {
    HFONT font = GetFixedFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetFixedFont(), font);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE narrow{}, wide{};
    GetTextExtentPoint32A(dc, "iiii", 4, &narrow);
    GetTextExtentPoint32A(dc, "WWWW", 4, &wide);
    // The font must be deselected before the screen context is released. It is not deleted,
    // because the same handle is returned to later callers.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(metrics.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);  // the bit set means variable pitch
    // Measures the property directly: four narrow letters must take as much room as four wide
    // ones.
    EXPECT_EQ(narrow.cx, wide.cx);
}

}  // namespace
