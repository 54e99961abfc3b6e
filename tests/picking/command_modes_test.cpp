// The core's command-mode stack, the numbering of mouse points, the
// viewport's hit test and its error reporting, driven through the core's
// C++ interface and real messages to the viewport window.

#include "max/maxapi.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One call of a mode's mouse handler. Equality covers all five fields, so a test can compare whole
// sequences at once.
struct MouseEvent {
    int msg, point, flags, x, y;
    bool operator==(const MouseEvent& o) const {
        return msg == o.msg && point == o.point && flags == o.flags && x == o.x && y == o.y;
    }
};

// GoogleTest uses this to print events when a comparison fails.
std::ostream& operator<<(std::ostream& out, const MouseEvent& e) {
    return out << "{msg " << e.msg << ", point " << e.point << ", flags " << e.flags << ", at " << e.x << "," << e.y
               << "}";
}

// A mode that records what the core asks of it and answers as told.
class RecordingMode : public CommandMode, public MouseCallBack {
public:
    // The default of 9999 points is more than any test here clicks, so such a sequence ends by an
    // abort or by the handler's answer.
    RecordingMode(std::string name, int points = 9999) : name(std::move(name)), points(points) {}

    int Class() override { return 1; }
    int ID() override { return 500; }
    // The mode is its own mouse handler, so the core's events arrive in proc() below. The log
    // entry shows when the core asks.
    MouseCallBack* MouseProc(int* numPoints) override {
        log.push_back(name + " asked");
        *numPoints = points;
        return this;
    }
    ChangeForegroundCallback* ChangeFGProc() override { return CHANGE_FG_SELECTED; }
    BOOL ChangeFG(CommandMode*) override { return FALSE; }
    void EnterMode() override { log.push_back(name + " enter"); }
    void ExitMode() override { log.push_back(name + " exit"); }

    // The event is stored before the answer is worked out, so a call whose answer throws is still
    // recorded.
    int proc(HWND, int msg, int point, int flags, IPoint2 m) override {
        events.push_back({msg, point, flags, m.x, m.y});
        return answer ? answer(events.back()) : TRUE;
    }

    std::string name;
    int points;
    std::vector<MouseEvent> events;
    // When empty, the handler answers TRUE and the sequence goes on.
    std::function<int(const MouseEvent&)> answer;
    // Shared by all modes, so that the order of calls between two modes can be checked.
    static std::vector<std::string> log;
};
std::vector<std::string> RecordingMode::log;

Interface* core() { return GetCOREInterface(); }

// Popping calls ExitMode on the mode that leaves, so the modes must still exist when this runs.
void end_all_modes() {
    while (core()->GetCommandMode()) core()->PopCommandMode();
}

HWND viewport() { return HostViewportWindow(); }

// SendMessage returns after the window has handled the message, so a test can check the events at
// once without a message loop.
void send(UINT message, WPARAM keys, int x, int y) { SendMessageA(viewport(), message, keys, MAKELPARAM(x, y)); }
void click(int x, int y) {
    send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    send(WM_LBUTTONUP, 0, x, y);
}

// The modes belong to the fixture: they outlive the stack, which ends in TearDown.
class CommandModes : public testing::Test {
protected:
    void SetUp() override {
        // The stack is emptied before the log is cleared, as popping a mode adds an exit entry.
        end_all_modes();
        RecordingMode::log.clear();
    }
    void TearDown() override { end_all_modes(); }
    RecordingMode& make(const char* name, int points = 9999) { return modes.emplace_back(name, points); }

    // A deque because adding at its end leaves existing elements in place. The tests hold
    // references and the core holds pointers to earlier modes while more are made.
    std::deque<RecordingMode> modes;
};

TEST_F(CommandModes, ARepushedModeMovesToTheTopAndEachChangeEntersAndExits) {
    RecordingMode& a = make("a");
    RecordingMode& b = make("b");
    core()->PushCommandMode(&a);
    core()->PushCommandMode(&b);
    core()->PushCommandMode(&a);
    // Pushing a mode that is already on the stack moves it: after a, b, a there are two entries,
    // not three.
    EXPECT_EQ(core()->GetCommandStackSize(), 2);
    EXPECT_EQ(core()->GetCommandMode(), &a);
    core()->PopCommandMode();
    EXPECT_EQ(core()->GetCommandMode(), &b);
    core()->PopCommandMode();
    EXPECT_EQ(core()->GetCommandMode(), nullptr);
    core()->PopCommandMode();  // nothing left: nothing happens
    EXPECT_EQ(core()->GetCommandStackSize(), 0);
    core()->PushCommandMode(nullptr);
    EXPECT_EQ(core()->GetCommandStackSize(), 0);
    // By step: the first push gives two entries, the next two pushes and the first pop three each
    // (exit, enter, asked), and the last pop one. The empty pop and the null push add nothing.
    std::vector<std::string> wanted = {"a enter", "a asked", "a exit", "b enter", "b asked", "b exit", "a enter",
                                       "a asked", "a exit", "b enter", "b asked", "b exit"};
    EXPECT_EQ(RecordingMode::log, wanted);
}

// The first press is point 0 and its release point 1. After that only releases count, so the
// second click gives just point 2. Moves carry the number of the point to come, here 3, and the
// right button aborts with point 0.
TEST_F(CommandModes, EveryClickIsOnePointAfterThePressThatStartsTheSequence) {
    RecordingMode& mode = make("m");
    core()->PushCommandMode(&mode);
    click(10, 20);
    click(11, 21);
    send(WM_MOUSEMOVE, MK_LBUTTON, 12, 22);
    send(WM_MOUSEMOVE, 0, 13, 23);
    send(WM_RBUTTONDOWN, MK_RBUTTON, 14, 24);
    send(WM_RBUTTONUP, 0, 14, 24);  // no event of its own
    click(15, 25);
    std::vector<MouseEvent> wanted = {
        {MOUSE_POINT, 0, MOUSE_LBUTTON, 10, 20}, {MOUSE_POINT, 1, 0, 10, 20},
        {MOUSE_POINT, 2, 0, 11, 21},  // the second press adds no point
        {MOUSE_MOVE, 3, MOUSE_LBUTTON, 12, 22},  {MOUSE_FREEMOVE, 3, 0, 13, 23},
        {MOUSE_ABORT, 0, MOUSE_RBUTTON, 14, 24},  // and the sequence starts again
        {MOUSE_POINT, 0, MOUSE_LBUTTON, 15, 25}, {MOUSE_POINT, 1, 0, 15, 25},
    };
    EXPECT_EQ(mode.events, wanted);
}

TEST_F(CommandModes, ASequenceEndsAfterItsPointsOrWhenTheHandlerAnswersZero) {
    RecordingMode& two = make("two", 2);
    core()->PushCommandMode(&two);
    click(1, 1);
    click(2, 2);
    std::vector<int> points;
    for (const MouseEvent& e : two.events) points.push_back(e.point);
    // The limit of two points is used up by one click, so the second click starts again at 0.
    EXPECT_EQ(points, (std::vector<int>{0, 1, 0, 1}));

    RecordingMode& refusing = make("refusing");
    // Refusing point 1 ends the sequence just as a limit of two does, although this mode allows
    // 9999.
    refusing.answer = [](const MouseEvent& e) { return e.point == 1 ? FALSE : TRUE; };
    core()->PushCommandMode(&refusing);
    click(1, 1);
    click(2, 2);
    points.clear();
    for (const MouseEvent& e : refusing.events) points.push_back(e.point);
    EXPECT_EQ(points, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(CommandModes, KeysAndPointsPastTheEdgeReachTheHandler) {
    RecordingMode& mode = make("m");
    core()->PushCommandMode(&mode);
    send(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, 0, 0);
    // Each coordinate travels as a 16-bit word: -7 is sent as 65529 and has to be read back as
    // signed. The left button is already up in the release, so only the shift flag remains.
    SendMessageA(viewport(), WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(-7, -9));
    ASSERT_EQ(mode.events.size(), 2u);
    EXPECT_EQ(mode.events[0].flags, MOUSE_LBUTTON | MOUSE_SHIFT | MOUSE_CTRL);
    EXPECT_EQ(mode.events[1], (MouseEvent{MOUSE_POINT, 1, MOUSE_SHIFT, -7, -9}));
}

TEST_F(CommandModes, AModeThatChangesTheModesInItsHandlerLeavesTheNewOneAlone) {
    RecordingMode& next = make("next");
    RecordingMode& first = make("first");
    first.answer = [&](const MouseEvent& e) {
        // The switch happens inside the handler, which still answers TRUE. That answer belongs to
        // the old mode's sequence and must not advance the count of the new one.
        if (e.point == 1) core()->PushCommandMode(&next);
        return TRUE;
    };
    core()->PushCommandMode(&first);
    click(5, 5);
    click(6, 6);  // goes to the new mode: its own first press is point 0
    ASSERT_EQ(next.events.size(), 2u);
    EXPECT_EQ(next.events[0].point, 0);
    EXPECT_EQ(next.events[1].point, 1);

    RecordingMode& ending = make("ending");
    ending.answer = [](const MouseEvent& e) {
        // Here the mode removes itself and also answers zero. The mode below must come back to the
        // top, and ending gets no further event.
        if (e.point == 1) core()->PopCommandMode();
        return e.point == 1 ? FALSE : TRUE;
    };
    core()->PushCommandMode(&ending);
    click(7, 7);
    EXPECT_EQ(core()->GetCommandMode(), &next);
    EXPECT_EQ(ending.events.size(), 2u);
}

int reported = 0;
std::string last_report;
// Rethrows the exception being handled to learn its type, so it has to be called from within a
// catch block. With no exception in flight the bare throw would end the process.
void record_report() {
    reported++;
    try {
        throw;
    } catch (const std::exception& e) {
        last_report = e.what();
    }
}

TEST_F(CommandModes, WhatAHandlerThrowsGoesToTheReporterAndTheModeStays) {
    SetMouseErrorReporter(record_report);
    RecordingMode& failing = make("failing");
    failing.answer = [](const MouseEvent& e) -> int {
        // The press passes as point 0 and each of the two releases throws.
        if (e.msg == MOUSE_POINT && e.point >= 1) throw std::runtime_error("handler failed");
        return TRUE;
    };
    core()->PushCommandMode(&failing);
    reported = 0;
    click(3, 3);
    click(4, 4);
    EXPECT_EQ(reported, 2);
    EXPECT_EQ(last_report, "handler failed");
    EXPECT_EQ(core()->GetCommandMode(), &failing);
    // A sequence restarted by the failure would have taken the second press as a new point 0,
    // making four events.
    EXPECT_EQ(failing.events.size(), 3u);  // point 0, then two failing points
}

TEST_F(CommandModes, NoModeNoEvents) {
    click(1, 1);
    send(WM_MOUSEMOVE, 0, 2, 2);  // nothing to deliver to, nothing breaks
    EXPECT_EQ(core()->GetCommandMode(), nullptr);
}

TEST(Viewports, OnlyTheViewportWindowHasAViewAndEachIsGivenBack) {
    ViewExp* view = core()->GetViewport(viewport());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetHWnd(), viewport());
    // The two failed lookups below must not add to this count, as a single valid release brings it
    // back to 0.
    EXPECT_EQ(HostViewportsHeld(), 1);
    EXPECT_EQ(core()->GetViewport(core()->GetMAXHWnd()), nullptr);
    EXPECT_EQ(core()->GetViewport(nullptr), nullptr);
    core()->ReleaseViewport(view);
    core()->ReleaseViewport(view);  // once too often: ignored
    core()->ReleaseViewport(nullptr);
    EXPECT_EQ(HostViewportsHeld(), 0);
    EXPECT_FALSE(core()->MakeActiveViewport(core()->GetMAXHWnd()));
    EXPECT_TRUE(core()->MakeActiveViewport(viewport()));
    EXPECT_EQ(HostActiveViewport(), viewport());
}

// Distance is measured in a straight line and 4 itself still counts. From 12,14 the point 12,13 is
// 1 pixel away, but 10,10 is about 4.5 away and is missed. From 13,10 the distances are 3, 1 and
// about 3.2, so all three are logged and index 1 is closest.
TEST(Viewports, AHitTestLogsEverySubObjectWithinFourPixels) {
    SetEditedSubObjects({{10, 10}, {14, 10}, {12, 13}, {100, 100}});
    ViewExp* view = core()->GetViewport(viewport());
    struct Case {
        IPoint2 at;
        std::vector<DWORD> hits;  // logged in index order
        int closest;              // -1: none
    } cases[] = {
        {{10, 10}, {0, 1, 2}, 0},  // 1 lies exactly 4 pixels away
        {{6, 10}, {0}, 0},
        {{12, 10}, {0, 1, 2}, 0},  // 0 and 1 equally near: the first logged
        {{13, 10}, {0, 1, 2}, 1},
        {{12, 14}, {2}, 2},
        {{50, 50}, {}, -1},
        {{104, 100}, {3}, 3},
        {{103, 103}, {}, -1},  // 4.2 pixels away
    };
    for (const Case& c : cases) {
        // Hits add up from test to test, so each case starts with an empty list.
        view->ClearSubObjHitList();
        // The hit test takes a pointer to a point it could change, so it gets a copy of the
        // constant case.
        IPoint2 at = c.at;
        // The answer says whether anything was hit, not how many: three hits still give 1.
        EXPECT_EQ(core()->SubObHitTest(core()->GetTime(), HITTYPE_POINT, 0, 0, &at, view), c.hits.empty() ? 0 : 1);
        HitLog& log = view->GetSubObjHitList();
        std::vector<DWORD> got;
        for (int i = 0; i < log.Count(); i++) got.push_back(log.Hit(i)->hitInfo);
        // The index just past the last hit answers null.
        EXPECT_EQ(log.Hit(log.Count()), nullptr);
        EXPECT_EQ(got, c.hits) << "at " << c.at.x << "," << c.at.y;
        EXPECT_EQ(view->NumSubObjHits(), static_cast<int>(c.hits.size()));
        HitRecord* closest = log.ClosestHit();
        // A null record, from an empty log, is turned into -1 to match the table.
        EXPECT_EQ(closest ? static_cast<int>(closest->hitInfo) : -1, c.closest) << "at " << c.at.x << "," << c.at.y;
    }
    IPoint2 at{10, 10};
    view->ClearSubObjHitList();
    EXPECT_EQ(core()->SubObHitTest(0, 2, 0, 0, &at, view), 0);  // another hit type hits nothing here
    core()->SubObHitTest(0, HITTYPE_POINT, 0, 0, &at, view);
    core()->SubObHitTest(0, HITTYPE_POINT, 0, 0, &at, view);
    EXPECT_EQ(view->NumSubObjHits(), 6);  // three each: the test adds to the list, clearing is the caller's
    core()->ReleaseViewport(view);
    // The sub-objects are set for the whole process, so they are removed for the tests that
    // follow.
    SetEditedSubObjects({});
}

// System cursors loaded without a module are shared, so the same cursor gives the same handle and
// comparing handles is enough.
TEST(Viewports, SystemCursorSixIsTheCross) {
    EXPECT_EQ(core()->GetSysCursor(SYSCUR_SELECT), LoadCursorA(nullptr, IDC_CROSS));
    EXPECT_EQ(core()->GetSysCursor(1), LoadCursorA(nullptr, IDC_ARROW));
}

}  // namespace
