// The toolbar control where only code sees it: the pixels the toolbar draws
// from the image list, the tooltip answer, the class it reports, and the
// resources an opening holds.

#include "tests/windows/module_calls.h"

#include "max/maxapi.h"
#include "maxscript/interpreter.h"
#include "maxscript/rollouts.h"
#include "script_runs.h"

#include "gdi_handles.h"
#include "tests/window_handles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Cells: red, green, blue, yellow, 16 pixels each. The mask shows the left
// half of every cell (white) and hides the right half (black).
const char strips[] = R"(
    cell_colours = #((color 220 0 0), (color 0 200 0), (color 0 0 220), (color 230 230 0))
    fn strip_of pick = (
        local b = bitmap 64 15 color:(color 255 255 255)
        for y = 0 to 14 do (
            local row = #()
            for x = 0 to 63 do append row (pick x)
            setPixels b [0, y] row
        )
        b
    )
    strip = strip_of (fn cell x = cell_colours[x / 16 + 1])
    mask = strip_of (fn half x = if (mod x 16) < 8 then (color 255 255 255) else (color 0 0 0))
)";

const COLORREF cell_colours[] = {RGB(220, 0, 0), RGB(0, 200, 0), RGB(0, 0, 220), RGB(230, 230, 0)};
const COLORREF face = RGB(197, 197, 197);  // the host's background colour

// Where the host's toolbar draws a button's image: centred in the button.
constexpr int image_left = (22 - 16) / 2, image_top = (20 - 15) / 2;

class ToolbarTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        rivuvovi_module();
        ASSERT_TRUE(run_script(strips, "strips", false));
    }
    void TearDown() override {
        if (get_global(Name::intern("test_ro"))) run_script("destroyDialog test_ro", "teardown", false);
    }

    // Opens test_ro with one toolbar declared with the given parameters.
    HWND open_toolbar(const std::string& params, const std::string& then = "") {
        std::string text = "rollout test_ro \"Test\" width:300 (toolbar tb \"T\" width:200 " + params +
                           ")\ncreateDialog test_ro 300 100\n" + then;
        EXPECT_TRUE(run_script(text, "open_toolbar", false)) << text;
        return global_window("test_ro.tb");
    }

    HWND global_window(const std::string& expression) {
        EXPECT_TRUE(run_script("found_window = windows.getHWnd " + expression, "window", false));
        Value* found = get_global(Name::intern("found_window"));
        return integer_handle(found ? found->to_int() : 0);
    }

    Rollout* test_rollout() { return static_cast<Rollout*>(get_global(Name::intern("test_ro"))); }

    // The colour the toolbar paints at a client point.
    static COLORREF pixel(HWND window, int x, int y) {
        RECT client{};
        GetClientRect(window, &client);
        WindowDC screen(nullptr);
        GdiObject<HBITMAP> canvas(CreateCompatibleBitmap(screen.get(), client.right, client.bottom));
        MemoryDC dc(CreateCompatibleDC(screen.get()));
        ScopedSelect select(dc.get(), canvas.get());
        SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.get()), PRF_CLIENT);
        return GetPixel(dc.get(), x, y);
    }

    // A pixel of tool index's image, at (x, y) in the image.
    static COLORREF image_pixel(HWND window, int index, int x, int y) {
        CustToolbarRef toolbar(GetICustToolbar(window));
        RECT r{};
        EXPECT_TRUE(toolbar && toolbar->GetItemRect(index, &r)) << index;
        return pixel(window, r.left + image_left + x, r.top + image_top + y);
    }
};

const char four_buttons[] = R"(
    for i = 1 to 4 do toolbar.addTool test_ro.tb #pushbutton i i 1 1 1
    toolbar.addTool test_ro.tb #pushbutton 5 0 1 1 1
)";

TEST_F(ToolbarTest, EachButtonShowsItsCellWhereTheMaskIsWhite) {
    HWND window = open_toolbar("images:#(strip, mask, 4)", four_buttons);
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(image_pixel(window, i, 0, 7), cell_colours[i]) << i;
        EXPECT_EQ(image_pixel(window, i, 7, 0), cell_colours[i]) << i;
        EXPECT_EQ(image_pixel(window, i, 8, 7), face) << i;  // black in the mask: not drawn
        EXPECT_EQ(image_pixel(window, i, 15, 14), face) << i;
    }
    EXPECT_EQ(image_pixel(window, 4, 4, 7), face);  // index 0: no image
}

TEST_F(ToolbarTest, WithoutAMaskTheWholeSixteenPixelCellIsDrawn) {
    HWND window = open_toolbar("images:#(strip, undefined, 4)", four_buttons);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(image_pixel(window, i, 0, 0), cell_colours[i]) << i;
        EXPECT_EQ(image_pixel(window, i, 15, 14), cell_colours[i]) << i;
        EXPECT_EQ(image_pixel(window, i, 16, 7), face) << i;  // beyond the cell
    }
}

TEST_F(ToolbarTest, ImagesThatMakeNoListLeaveTheButtonsBlank) {
    const char* params[] = {
        "images:#(strip, mask)",      "images:#(strip, mask, 4, 4)", "images:#(strip, mask, 0)",
        "images:#(strip, mask, -2)",  "images:#(strip, mask, 65)",   "images:#(undefined, mask, 4)",
        "images:#(\"no such file.bmp\", mask, 4)", "images:strip",
    };
    for (const char* p : params) {
        HWND window = open_toolbar(p, four_buttons);
        ASSERT_NE(window, nullptr) << p;
        EXPECT_EQ(image_pixel(window, 0, 4, 7), face) << p;
        run_script("destroyDialog test_ro", "close", false);
    }
}

TEST_F(ToolbarTest, AStripNarrowerThanItsCountButWideEnoughForOnePixelCells) {
    HWND window = open_toolbar("images:#(strip, undefined, 64)",
                               "toolbar.addTool test_ro.tb #pushbutton 1 17 1 1 1");
    EXPECT_EQ(image_pixel(window, 0, 0, 7), cell_colours[1]);  // column 16: the second cell's colour
    EXPECT_EQ(image_pixel(window, 0, 1, 7), face);
}

TEST_F(ToolbarTest, DisabledButtonsDrawTheirDisabledImages) {
    HWND window = open_toolbar("images:#(strip, undefined, 4) enabled:false",
                               "toolbar.addTool test_ro.tb #pushbutton 1 1 2 3 4");
    EXPECT_EQ(image_pixel(window, 0, 4, 7), cell_colours[2]);
}

// What uitest.toolbarTools does not show: ids, help ids, image sizes, labels, icons.
TEST_F(ToolbarTest, ToolRecordsCarryTheButtonsIdentityAndFixedImageSize) {
    HWND window = open_toolbar("", R"(
        named_by = "any value"
        toolbar.addTool test_ro.tb #seperator 8
        toolbar.addTool test_ro.tb #pushbutton named_by 1 2 3 4
        toolbar.addTool test_ro.tb #checkbutton named_by 1 2 3 4
    )");
    CustToolbarRef toolbar(GetICustToolbar(window));
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(toolbar->GetNumItems(), 3);
    ToolItem first{};
    ASSERT_TRUE(toolbar->GetItem(1, &first));
    const int identity = first.id;  // one value, one id: not 0, which is the separators'
    EXPECT_NE(identity, 0);
    struct Expected {
        int kind, id, width, height, visible, image_width, image_height;
    };
    const Expected expected[] = {
        {CTB_SEPARATOR, 0, 8, 16, 1, 0, 0},
        {CTB_PUSHBUTTON, identity, 22, 20, 0, 16, 15},
        {CTB_CHECKBUTTON, identity, 22, 20, 0, 16, 15},
    };
    for (int i = 0; i < 3; i++) {
        ToolItem t{};
        ASSERT_TRUE(toolbar->GetItem(i, &t));
        const Expected& e = expected[i];
        EXPECT_EQ(t.kind, e.kind) << i;
        EXPECT_EQ(t.id, e.id) << i;
        EXPECT_EQ(t.help_id, 0) << i;
        EXPECT_EQ(t.width, e.width) << i;
        EXPECT_EQ(t.height, e.height) << i;
        EXPECT_EQ(t.orientation, CTB_ALL_ORIENTATIONS) << i;
        EXPECT_EQ(t.visible, e.visible) << i;
        EXPECT_EQ(t.image_width, e.image_width) << i;
        EXPECT_EQ(t.image_height, e.image_height) << i;
        EXPECT_EQ(t.label, nullptr) << i;
        EXPECT_EQ(t.icon, nullptr) << i;
        EXPECT_EQ(t.icon_down, nullptr) << i;
    }
}

// Two blocks whose addresses agree in their low 32 bits where the word size
// leaves room for that (64 bits), else any two: an id cut from an address
// to an int would be one for both. They stay to the end of the process, as
// a toolbar keeps the values that name its buttons marked.
std::pair<void*, void*> blocks_alike_in_the_low_32_bits() {
    constexpr SIZE_T size = 4096;
    auto* first = static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (sizeof(void*) == 8) {
        for (unsigned long long step = 1ull << 32; step <= 64ull << 32; step += 1ull << 32) {
            void* wanted = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(first) + step);
            if (void* second = VirtualAlloc(wanted, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)) return {first, second};
        }
    }
    return {first, VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)};
}

TEST_F(ToolbarTest, ValuesWhoseAddressesAgreeInTheLow32BitsNameTwoButtons) {
    auto [first_block, second_block] = blocks_alike_in_the_low_32_bits();
    ASSERT_NE(first_block, nullptr);
    ASSERT_NE(second_block, nullptr);
    if (sizeof(void*) == 8) {
        ASSERT_EQ(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first_block)),
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(second_block)));
    }
    // Values outside the collected heap, as statics are: never collected.
    Value* first = ::new (first_block) Integer(1);
    Value* second = ::new (second_block) Integer(2);
    HWND window = open_toolbar("");
    Value* tb = test_rollout()->get_member(Name::intern("tb"));
    call("toolbar.addTool", {tb, name("checkbutton"), first, integer(1), integer(1), integer(1), integer(1),
                             colour(1, 0, 0)});
    call("toolbar.addTool", {tb, name("checkbutton"), second, integer(1), integer(1), integer(1), integer(1),
                             colour(2, 0, 0)});
    CustToolbarRef toolbar(GetICustToolbar(window));
    ASSERT_NE(toolbar, nullptr);
    ToolItem one{}, two{};
    ASSERT_TRUE(toolbar->GetItem(0, &one));
    ASSERT_TRUE(toolbar->GetItem(1, &two));
    EXPECT_NE(one.id, two.id);
    CustButtonRef button_one(toolbar->GetICustButton(one.id)), button_two(toolbar->GetICustButton(two.id));
    ASSERT_NE(button_one, nullptr);
    ASSERT_NE(button_two, nullptr);
    EXPECT_EQ(button_one->GetHighlightColor(), RGB(1, 0, 0));
    EXPECT_EQ(button_two->GetHighlightColor(), RGB(2, 0, 0));
}

NMTTDISPINFOA text_request(HWND from, UINT_PTR id, UINT code) {
    NMTTDISPINFOA request{};
    request.hdr.hwndFrom = from;
    request.hdr.idFrom = id;
    request.hdr.code = code;
    request.lpszText = const_cast<char*>("unchanged");
    return request;
}

TEST_F(ToolbarTest, AnswersTheTooltipTextRequestOfSenderZero) {
    HWND window = open_toolbar("");
    HWND page = test_rollout()->page;
    struct Case {
        HWND from;
        UINT_PTR id;
        UINT code;
        const char* text;
    };
    const Case cases[] = {
        {window, 0, TTN_NEEDTEXTA, "Do Nothing Up"},
        {nullptr, 0, TTN_NEEDTEXTA, "Do Nothing Up"},  // offered to every control
        {window, 5, TTN_NEEDTEXTA, "unchanged"},
        {window, 0, TTN_NEEDTEXTW, "unchanged"},
        {window, 0, NM_CLICK, "unchanged"},
    };
    for (const Case& c : cases) {
        NMTTDISPINFOA request = text_request(c.from, c.id, c.code);
        SendMessageA(page, WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&request));
        EXPECT_STREQ(request.lpszText, c.text) << c.id << " " << static_cast<int>(c.code);
    }
    RolloutControl* tb = test_rollout()->find_control(Name::intern("tb"));
    NMTTDISPINFOA request = text_request(window, 0, TTN_NEEDTEXTA);
    EXPECT_FALSE(tb->handle_control_message(test_rollout(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)));
    EXPECT_FALSE(tb->handle_control_message(test_rollout(), WM_NOTIFY, 0, 0));
    EXPECT_FALSE(tb->handle_control_message(test_rollout(), WM_COMMAND, 0, 0));
}

TEST_F(ToolbarTest, ReportsTheSplitterClassButIsACustomToolbar) {
    HWND window = open_toolbar("", "toolbar.addTool test_ro.tb #checkbutton #c 1 1 1 1");
    RolloutControl* tb = test_rollout()->find_control(Name::intern("tb"));
    EXPECT_STREQ(tb->control_window_class(), "DragCtrl");
    char window_class[32] = "";
    GetClassNameA(window, window_class, sizeof window_class);
    EXPECT_STREQ(window_class, "CustToolbar");
    // The host finds, routes to and subclasses it by id and window, never by that name.
    EXPECT_EQ(tb->control_window(), window);
    EXPECT_NE(GetPropA(window, old_proc_property), nullptr);
    CustToolbarRef toolbar(GetICustToolbar(window));
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->GetNumItems(), 1);
}

TEST_F(ToolbarTest, AToolbarWindowDestroyedAloneIsNoLongerUsed) {
    HWND window = open_toolbar("images:#(strip, mask, 4)", "toolbar.addTool test_ro.tb #seperator");
    int calls = custtoolbar_calls_after_window();
    DestroyWindow(window);
    ASSERT_TRUE(test_rollout()->is_open());
    ASSERT_TRUE(run_script(R"(
        assert_equal ok (toolbar.addTool test_ro.tb #seperator)
        assert_equal ok (toolbar.addTool test_ro.tb #checkbutton #c 1 1 1 1 (color 1 2 3))
        assert_equal 2 (test_ro.tb.numrows = 2)
        assert_equal true (test_ro.tb.topborder = true)
        assert_undefined test_ro.tb.width
        assert_equal 50 (test_ro.tb.width = 50)
    )",
                           "destroyed", false));
    EXPECT_EQ(custtoolbar_calls_after_window(), calls);
}

TEST_F(ToolbarTest, RegistersItsKeywordAndFunctions) {
    HMODULE module = rivuvovi_module().module;
    int found = 0;
    for (const Registration& r : registrations()) {
        if (r.module != module) continue;
        if (r.kind == Registration::rollout_keyword && r.name == "toolbar") found |= 1;
        if (r.kind == Registration::primitive && r.structure == "toolbar" && r.name == "addTool") found |= 2;
        if (r.kind == Registration::primitive && r.structure == "toolbar" && r.name == "removeTools") found |= 4;
    }
    EXPECT_EQ(found, 7);
}

}  // namespace

namespace {

// How many more GDI objects this process can make: the system counts none
// for us here, so the table is filled up and emptied again.
size_t gdi_headroom() {
    std::vector<HBRUSH> made;
    while (HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3))) made.push_back(brush);
    for (HBRUSH brush : made) DeleteObject(brush);
    return made.size();
}

// Opens and closes a toolbar rollout with an image strip in a floater;
// every hundredth round the rollout is defined again and the old one
// collected, so its controls are destroyed.
const char openings[] = R"ms(
    fn open_and_close rounds = (
        for i = 1 to rounds do (
            if (mod i 100) == 1 do (
                execute "rollout leak_ro \"Leak\" (toolbar tb \"T\" images:#(strip, mask, 4) numrows:2)"
                gc()
            )
            addRollout leak_ro leak_floater
            toolbar.addTool leak_ro.tb #checkbutton #c 1 2 3 4 (color 1 2 3)
            toolbar.addTool leak_ro.tb #seperator
            leak_ro.tb.topborder = true
            removeRollout leak_ro leak_floater
        )
        leak_ro = undefined
        gc()
    )
    leak_floater = newRolloutFloater "Leak" 200 200
)ms";

TEST_F(ToolbarTest, TenThousandOpeningsLeakNoGdiObjectAndNoView) {
    ASSERT_TRUE(run_script(openings, "openings", false));
    ASSERT_TRUE(run_script("open_and_close 200", "warm up", false));  // the host's own caches fill
    int views = live_custtoolbar_views();
    size_t headroom = gdi_headroom();
    ASSERT_TRUE(run_script("open_and_close 10000", "openings", false));
    EXPECT_EQ(live_custtoolbar_views(), views);
    // A leak of one object per opening would cost 10,000.
    EXPECT_GE(gdi_headroom() + 20, headroom);
    run_script("closeRolloutFloater leak_floater", "close", false);
}

}  // namespace
