// What a control that hosts whole rollouts as pages does to them: opens
// them through the script function createdialog, gives the children their
// own window procedures back, makes the dialog a child of another
// rollout's window and paints its own children over the rollout's
// background.

#include "ui_fixture.h"

#include "gdi_handles.h"
#include "max/maxapi.h"

using namespace uitest;

namespace {

// createdialog as a module reaches it: compiled from its name, applied to
// the rollout and four integers.
void open_as_page(Rollout* ro) {
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream("createdialog")));
    Value* code = root_in_frame(parser->compile(source));
    Value* fn = root_in_frame(code->eval());
    // Each argument is rooted before the next one is made.
    Value* args[] = {ro, root_in_frame(new (GC_IN_HEAP) Integer(0)), root_in_frame(new (GC_IN_HEAP) Integer(0)),
                     root_in_frame(new (GC_IN_HEAP) Integer(-50)), root_in_frame(new (GC_IN_HEAP) Integer(-50))};
    fn->apply(args, 5);
}

BOOL CALLBACK restore_procedure(HWND hwnd, LPARAM restored) {
    if (HANDLE old = GetPropA(hwnd, old_proc_property)) {
        RemovePropA(hwnd, old_proc_property);
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        ++*reinterpret_cast<int*>(restored);
    }
    return TRUE;
}

TEST(PageHosting, ARolloutOpenedThroughCreatedialogCanBecomeAChildOfAnotherRollout) {
    Rollout* host = rollout("pageHost", "Host", {item("button", "hb", "Host")},
                            {n_width, integer(240), n_height, integer(200)});
    Rollout* page = rollout("page", "Page title", {item("button", "b", "Press"), item("checkbox", "cb", "Check")});
    Recorder* pressed = recorder();
    Recorder* closed = recorder();
    page->add_handler(name("b"), n_pressed, pressed);
    page->add_handler(name("page"), n_close, closed);
    call("createDialog", {host});

    open_as_page(page);
    ASSERT_TRUE(page->is_open());
    EXPECT_EQ(window_text_of(page->page), "Page title");
    int restored = 0;
    EnumChildWindows(page->page, restore_procedure, reinterpret_cast<LPARAM>(&restored));
    EXPECT_EQ(restored, 2);

    LONG style = GetWindowLongA(page->page, GWL_STYLE);
    SetWindowLongA(page->page, GWL_STYLE, (style & 0x2F30FFFF) | WS_CHILD | WS_VISIBLE);
    SetParent(page->page, host->page);
    EXPECT_EQ(rollout_of_window(page->page), page);
    // Only the low 32 bits name the window: Wine's 64-bit GetWindow, which
    // the host walks the children with, gives high handles zero-extended.
    auto upper_bits_flipped =
        reinterpret_cast<HWND>(reinterpret_cast<UINT_PTR>(page->page) ^ (UINTPTR_MAX - UINT32_MAX));
    EXPECT_EQ(rollout_of_window(upper_bits_flipped), page);
    click(control_window(page, "b"));  // its own procedure again, still routed to the page
    EXPECT_EQ(pressed->calls, 1);

    call("destroyDialog", {host});  // the page goes with the window that holds it
    EXPECT_FALSE(page->is_open());
    EXPECT_EQ(closed->calls, 1);
    open_as_page(page);
    EXPECT_TRUE(page->is_open());
    call("destroyDialog", {page});
}

TEST(PageHosting, TheRolloutPaintsItsBackgroundIntoAChildsDeviceContext) {
    Rollout* ro = rollout("erased", "Erased", {}, {n_width, integer(100), n_height, integer(60)});
    call("createDialog", {ro});
    WindowDC screen(nullptr);
    GdiObject<HBITMAP> canvas(CreateCompatibleBitmap(screen.get(), 20, 20));
    MemoryDC dc(CreateCompatibleDC(screen.get()));
    ScopedSelect select(dc.get(), canvas.get());
    RECT all{0, 0, 20, 20};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_NE(SendMessageA(ro->page, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0), 0);
    EXPECT_EQ(GetPixel(dc.get(), 10, 10), GetColorManager()->GetColor(COLOR_ID_BACKGROUND));
    call("destroyDialog", {ro});
}

}  // namespace
