// One brush and two pens per paint, all deleted before the paint ends. A
// process has some 65,000 GDI handles under Wine, so a leak of one object
// a paint would exhaust them long before 100,000 colour paints, and the
// last paints would then come out wrong: repainting a button 100,000
// times over every visual state, and one with images 20,000 times, must
// leave both still painting right.

#include "button_fixture.h"

namespace {

void repaint(HWND b, int times) {
    for (int i = 0; i < times; i++) {
        InvalidateRect(b, nullptr, TRUE);
        UpdateWindow(b);
    }
}

// Every visual state in turn, each painted a fifth of the times.
void repaint_every_state(HWND b, int times) {
    const int each = times / 5;
    leave(b);
    repaint(b, each);
    hover(b);
    repaint(b, each);
    SendMessageA(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    repaint(b, each);
    SendMessageA(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, -5));
    repaint(b, each);
    release(b);
    EnableWindow(b, FALSE);
    repaint(b, each);
    EnableWindow(b, TRUE);
}

TEST(CoolButtonResources, ATenthOfAMillionPaintsLeakNoGdiObject) {
    run("solid = bitmap 16 16 color:(color 255 0 0)");
    run("rollout many \"Many\" width:200 (\n"
        "CoolButton plain \"Plain\" width:60 height:20 alwaysDrawBorder:true backColorOver:(color 0 128 0) "
        "borderColor1:(color 0 0 255)\n"
        "CoolButton imaged \"\" images:#(solid, undefined, 1))");
    run("createDialog many");
    HWND plain = window_of("many.plain"), imaged = window_of("many.imaged");
    repaint_every_state(plain, 100000);
    repaint_every_state(imaged, 20000);

    // Both paths still draw everything: fill, pens, text, image.
    hover(plain);
    Pixels p(plain);
    EXPECT_EQ(colour_text(p.at(0, 0)), colour_text(RGB(0, 0, 255)));
    EXPECT_EQ(colour_text(p.at(3, 3)), colour_text(RGB(0, 128, 0)));
    EXPECT_GT(p.box_of(RGB(0, 0, 0)).right, 0);
    leave(plain);
    EXPECT_EQ(colour_text(Pixels(imaged).at(8, 8)), colour_text(RGB(255, 0, 0)));
    run("destroyDialog many");
}

}  // namespace
