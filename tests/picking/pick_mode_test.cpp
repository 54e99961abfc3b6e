// The module's picking mode as the core sees it: what it reports of itself
// and how its mouse handler answers each message.

#include "tests/windows/module_calls.h"

#include "max/maxapi.h"

namespace {

// Drives the picking mode by hand: pickSubObject puts it on the core's command stack, then the
// tests call the mode and its mouse handler directly. The fixture installs a script function that
// logs each number it receives in a global array, so a test can tell which messages reached the
// script. Tests that need another answer call pickSubObject again before they use the handler.
Interface* core() { return GetCOREInterface(); }

// A mode that only names a foreground handler.
class ForegroundOnly : public CommandMode {
public:
    explicit ForegroundOnly(ChangeForegroundCallback* proc) : proc(proc) {}
    int Class() override { return 1; }
    int ID() override { return 1; }
    // The null handler is enough because these objects are only passed to ChangeFG and never
    // pushed on the command stack.
    MouseCallBack* MouseProc(int* numPoints) override {
        *numPoints = 1;
        return nullptr;
    }
    ChangeForegroundCallback* ChangeFGProc() override { return proc; }
    BOOL ChangeFG(CommandMode*) override { return TRUE; }
    void EnterMode() override {}
    void ExitMode() override {}
    ChangeForegroundCallback* proc;
};

class PickMode : public testing::Test {
protected:
    void SetUp() override {
        init_thread_locals();
        Value* calls_name = name("pick_calls");  // first: an allocation may collect the unrooted array
        set_global(calls_name, new (GC_IN_HEAP) Array);
        // The recorder ends in 1 because an answer of 0 would end picking at the first point.
        call("execute", {text("fn pick_recorder i = (append pick_calls i; 1)")});
        call("pickSubObject", {text("pick_recorder")});
        mode = core()->GetCommandMode();
        ASSERT_NE(mode, nullptr);
    }
    // Empties the whole stack, since some tests end with the mode still on it and the next must
    // not find it there.
    void TearDown() override {
        while (core()->GetCommandMode()) core()->PopCommandMode();
    }
    std::vector<Value*>& calls() { return static_cast<Array*>(get_global(name("pick_calls")))->data; }

    CommandMode* mode = nullptr;
};

TEST_F(PickMode, ReportsItsNumbersToTheCore) {
    EXPECT_EQ(mode->Class(), 17);
    EXPECT_EQ(mode->SuperClass(), 0);
    EXPECT_EQ(mode->ID(), 70195);
    int points = 0;
    EXPECT_NE(mode->MouseProc(&points), nullptr);
    EXPECT_EQ(points, 9999);
    EXPECT_EQ(mode->ChangeFGProc(), CHANGE_FG_SELECTED);
    // The answer turns on the other mode's callback: the same one gives FALSE, while a different
    // one or no mode at all gives TRUE.
    ForegroundOnly selected(CHANGE_FG_SELECTED), animated(CHANGE_FG_ANIMATED);
    EXPECT_FALSE(mode->ChangeFG(&selected));
    EXPECT_TRUE(mode->ChangeFG(&animated));
    EXPECT_TRUE(mode->ChangeFG(nullptr));
    mode->EnterMode();  // nothing to do
    mode->ExitMode();
    EXPECT_EQ(core()->GetCommandMode(), mode);
}

TEST_F(PickMode, OnlyPointsNumberedOneOrMoreCallAndOtherMessagesAnswerOne) {
    int points = 0;
    MouseCallBack* mouse = mode->MouseProc(&points);
    HWND vp = HostViewportWindow();
    SetEditedSubObjects({{30, 30}});
    IPoint2 on{30, 31};
    for (int point : {0, -1}) EXPECT_EQ(mouse->proc(vp, MOUSE_POINT, point, 0, on), 1) << point;
    // The point number is a valid 1 here, so only the message kind can keep the script from being
    // called.
    for (int msg : {0, 3, 4, 5, 7, 9, 100}) EXPECT_EQ(mouse->proc(vp, msg, 1, 0, on), 1) << msg;
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(mouse->proc(vp, MOUSE_POINT, 1, 0, on), 1);
    EXPECT_EQ(mouse->proc(vp, MOUSE_POINT, 7, 0, {200, 200}), 1);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[0]->to_int(), 1);
    // The point at (200, 200) is far from the lone sub-object at (30, 30), and such a miss still
    // calls the script, with 0.
    EXPECT_EQ(calls()[1]->to_int(), 0);
    EXPECT_EQ(HostViewportsHeld(), 0);
    EXPECT_EQ(core()->GetCommandMode(), mode);
    // An abort ends the mode yet answers 1, unlike a script's 0, which the handler passes back.
    EXPECT_EQ(mouse->proc(vp, MOUSE_ABORT, 0, 0, on), 1);
    EXPECT_EQ(core()->GetCommandMode(), nullptr);
    // TearDown does not reset the edited sub-objects, so the test clears them itself.
    SetEditedSubObjects({});
}

TEST_F(PickMode, AnAnswerOfZeroEndsPickingAndTheHandlerSaysSo) {
    call("pickSubObject", {text("fn stop i = 0")});
    EXPECT_EQ(core()->GetCommandStackSize(), 1);  // pushed again, not twice
    int points = 0;
    MouseCallBack* mouse = mode->MouseProc(&points);
    EXPECT_EQ(mouse->proc(HostViewportWindow(), MOUSE_POINT, 1, 0, {1, 1}), 0);
    EXPECT_EQ(core()->GetCommandMode(), nullptr);
}

TEST_F(PickMode, AScriptErrorLeavesTheHandlerAndPickingStays) {
    call("pickSubObject", {text("fn fails i = throw \"no\"")});
    int points = 0;
    MouseCallBack* mouse = mode->MouseProc(&points);
    EXPECT_THROW(mouse->proc(HostViewportWindow(), MOUSE_POINT, 1, 0, {1, 1}), MAXScriptException);
    // An exception does not count as an answer of 0, so the mode stays.
    EXPECT_EQ(core()->GetCommandMode(), mode);
    EXPECT_EQ(HostViewportsHeld(), 0);
}

}  // namespace
