// Interactive sub-object picking: pickSubObject puts the host into a command
// mode in which every click in a viewport calls a script function with the
// 1-based index of the sub-object hit (0 for none); the function's answer
// says whether picking goes on (non-zero) or ends (0). A right click ends it.
#pragma once

#include "max/maxapi.h"
#include "maxscript/value.h"

#include <string>

class SubObjectPickMouseCallBack : public MouseCallBack {
public:
    SubObjectPickMouseCallBack();
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override;

    std::string callback_text;  // what the last pickSubObject gave

private:
    int on_point(HWND hwnd, int point, IPoint2 m);
    void on_move(HWND hwnd, IPoint2 m);
    int hit_test(IPoint2 m, ViewExp* viewport);

    Interface* core_;
    int last_hit_ = -1;  // closest hit at the last point, -1 for none
};

class SubObjectPickMode : public CommandMode {
public:
    static constexpr int points_accepted = 9999;

    int Class() override { return 17; }
    int SuperClass() override { return 0; }
    int ID() override { return 70195; }
    MouseCallBack* MouseProc(int* numPoints) override;
    ChangeForegroundCallback* ChangeFGProc() override { return CHANGE_FG_SELECTED; }
    BOOL ChangeFG(CommandMode* oldMode) override;
    void EnterMode() override {}
    void ExitMode() override {}

    SubObjectPickMouseCallBack mouse;
};

// The module's one picking mode, built with the registration table.
extern SubObjectPickMode sub_object_pick_mode;

Value* pickSubObject_cf(Value** arg_list, int count);
