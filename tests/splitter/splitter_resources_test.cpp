// The splitter's GDI objects over many paints and drags, counted by using
// up the process's GDI handles before and after: a leak of one object per
// paint, per outline or per drag leaves thousands fewer.

#include "splitter_fixture.h"

using namespace splitter_test;

namespace {

// How many more GDI objects the process can make now.
int free_gdi_handles() {
    std::vector<HBRUSH> made;
    while (made.size() < 100000) {
        HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
        if (!b) break;
        made.push_back(b);
    }
    for (HBRUSH b : made) DeleteObject(b);
    return static_cast<int>(made.size());
}

TEST_F(SplitterTest, PaintsAndOutlineDragsLeakNoGdiObject) {
    const COLORREF face = RGB(10, 20, 30), colour1 = RGB(200, 0, 0), colour2 = RGB(0, 0, 200);
    drag->SetColor(face);
    drag->SetBorderColor1(colour1);
    drag->SetBorderColor2(colour2);
    drag->SetFlags(DRAG_VERT | DRAG_HORZ | DRAG_BORDER | DRAG_HANDLES);
    std::vector<DWORD> first = client_pixels(parent);
    int free_before = free_gdi_handles();

    for (int i = 0; i < 100000; i++) RedrawWindow(splitter, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    for (int i = 0; i < 10000; i++) {
        press(5, 5);
        move(15 + i % 50, 25);
        move(25, 35 + i % 50);
        release(5, 5);
    }

    // Still painted in its own pens and face brush, and every outline erased.
    EXPECT_EQ(client_pixels(parent), first);
    EXPECT_EQ(pixel(splitter, 0, 0), colour1);
    EXPECT_EQ(pixel(splitter, 59, 19), colour2);
    EXPECT_EQ(pixel(splitter, 1, 1), face);
    // An outline still shows after all of them: its brush is still there.
    press(5, 5);
    move(35, 45);
    std::vector<DWORD> outlined = client_pixels(parent);
    release(5, 5);
    EXPECT_NE(outlined, first);
    EXPECT_GE(free_gdi_handles(), free_before - 16);
}

}  // namespace
