// What a script author feels: the module's controls and functions used from
// scripts, each against a baseline that does the same work through the
// host's standard controls or through bare calls, in the same process:
//   50 CoolButtons, a rollout opened, painted and closed
//       vs  the same rollout of 50 standard buttons                      (goal <= 1.2)
//   the same with a tooltip and images on every button
//       vs  50 standard buttons with a tooltip and images                (goal <= 1.2)
//   a tab control switching among pages of 30 controls, painted each time
//       vs  the same switch by bare calls on the same windows: TCM_SETCURSEL,
//           one page hidden and the other shown                           (goal <= 1.2)
//   a toolbar of 100 tools opened (tools added by toolbar.addTool), painted, closed
//       vs  an empty rollout of the same size that gets the host's toolbar window,
//           its image list and 100 tools (each with its check highlight) by
//           bare calls, one call a tool                                    (goal <= 1.2)
//   a real-time splitter drag whose dragging handler moves 10 controls, painted
//       at every move
//       vs  a plain window moved by the same steps, with the same script
//           function moving the 10 controls called directly                (goal <= 1.2)
//   1,000 generateTextBitmap calls making 16 x 16 strips, from a script loop
//       vs  the same loop calling a function that makes the same canvas, reads it
//           back and makes the script bitmap by bare calls                (goal <= 1.2)
//
// The baselines' bare calls are script functions registered by this
// program (bench.*), so both sides go through the interpreter the same way.
//
//   tools/bench script_path_bench
//
// Each side runs in alternation and the medians are compared. Exits 1 when
// a goal is missed.

#include "bare_text_bitmap.h"
#include "loaded_module.h"

#include "max/maxapi.h"
#include "maxscript/bitmaps.h"
#include "maxscript/interpreter.h"
#include "maxscript/maxscript.h"
#include "maxscript/primitives.h"
#include "maxscript/rollouts.h"

#include "timing.h"

#include <commctrl.h>

#include <string>

namespace {

constexpr int rounds = 9;

Value* run(const std::string& text) {
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream(text.c_str())));
    return root_in_frame(parser->compile(source))->eval();
}

std::function<void()> script(const std::string& text) {
    return [text] { run(text); };
}

Comparison compare(const std::string& ours, const std::string& bare) {
    run(ours);  // warm both paths up
    run(bare);
    return alternate(rounds, script(ours), script(bare), [] { collect_garbage(); });
}

HWND window_of(Value* v) {
    if (v->tag == &Rollout_class) return static_cast<Rollout*>(v)->page;
    if (v->is_rolloutcontrol()) return static_cast<RolloutControl*>(v)->control_window();
    return nullptr;
}

// ---- the baselines' bare calls ----

// bench.paint w: paints the window and its children now, as a user sees them.
Value* paint_cf(Value** arg_list, int count) {
    check_arg_count(bench.paint, 1, count);
    RedrawWindow(window_of(arg_list[0]), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return ok;
}

// bench.switchPage tabs from to number: what a change of page needs of the
// windows: the tab selected, the page shown hidden and the other shown.
Value* switch_page_cf(Value** arg_list, int count) {
    check_arg_count(bench.switchPage, 4, count);
    SendMessageA(window_of(arg_list[0]), TCM_SETCURSEL, static_cast<WPARAM>(arg_list[3]->to_int() - 1), 0);
    ShowWindow(window_of(arg_list[1]), SW_HIDE);
    ShowWindow(window_of(arg_list[2]), SW_SHOW);
    return ok;
}

// The toolbar of the baseline: the host's window, a view and an image list.
struct BareToolbar {
    HWND window = nullptr;
    ICustToolbar* view = nullptr;
    HIMAGELIST images = nullptr;
} bare_toolbar;

HBITMAP screen_bitmap(const Bitmap* bm) {
    BITMAPINFO* dib = bm->ToDib(24, nullptr, FALSE);
    HDC screen = GetDC(nullptr);
    HBITMAP result = CreateDIBitmap(screen, &dib->bmiHeader, CBM_INIT,
                                    reinterpret_cast<BYTE*>(dib) + sizeof(BITMAPINFOHEADER), dib, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    LocalFree(dib);
    return result;
}

// bench.openToolbar rollout strip count x y width height rows
Value* open_toolbar_cf(Value** arg_list, int count) {
    check_arg_count(bench.openToolbar, 8, count);
    const Bitmap* strip = static_cast<MAXBitMap*>(arg_list[1])->bm;
    int cells = arg_list[2]->to_int();
    bare_toolbar.window = CreateWindowExA(0, "CustToolbar", nullptr, WS_CHILD | WS_VISIBLE, arg_list[3]->to_int(),
                                          arg_list[4]->to_int(), arg_list[5]->to_int(), arg_list[6]->to_int(),
                                          window_of(arg_list[0]), nullptr, GetModuleHandleA(nullptr), nullptr);
    bare_toolbar.view = GetICustToolbar(bare_toolbar.window);
    HBITMAP bitmap = screen_bitmap(strip);
    bare_toolbar.images = ImageList_Create(strip->Width() / cells, strip->Height(), ILC_COLOR32, cells, 1);
    ImageList_Add(bare_toolbar.images, bitmap, nullptr);
    DeleteObject(bitmap);
    bare_toolbar.view->SetImage(bare_toolbar.images);
    bare_toolbar.view->SetNumRows(arg_list[7]->to_int());
    return ok;
}

// bench.addTool id up down: one 22 x 20 push button, its check highlight on
// in the host's highlight colour (the control sets it on every button).
Value* add_tool_cf(Value** arg_list, int count) {
    check_arg_count(bench.addTool, 3, count);
    ToolItem tool{};
    tool.kind = CTB_PUSHBUTTON;
    tool.id = arg_list[0]->to_int();
    tool.width = 22;
    tool.height = 20;
    tool.orientation = CTB_ALL_ORIENTATIONS;
    tool.image_up = tool.image_up_disabled = arg_list[1]->to_int() - 1;
    tool.image_down = tool.image_down_disabled = arg_list[2]->to_int() - 1;
    tool.image_width = 16;
    tool.image_height = 15;
    bare_toolbar.view->AddTool(tool, -1);
    COLORREF highlight = GetColorManager()->GetColor(COLOR_ID_HIGHLIGHT);
    if (ICustButton* added = bare_toolbar.view->GetICustButton(tool.id)) {
        added->SetCheckHighlight(TRUE);
        added->SetHighlightColor(highlight);
        ReleaseICustButton(added);
    }
    return ok;
}

// bench.closeToolbar(): after its rollout closed, the view and the list go.
Value* close_toolbar_cf(Value**, int count) {
    check_arg_count(bench.closeToolbar, 0, count);
    ReleaseICustToolbar(bare_toolbar.view);
    ImageList_Destroy(bare_toolbar.images);
    bare_toolbar = BareToolbar{};
    return ok;
}

// bench.textBitmap: generateTextBitmap's 13 arguments, its canvas drawn,
// read back and made a script bitmap by bare calls.
Value* text_bitmap_cf(Value** arg_list, int count) {
    check_arg_count(bench.textBitmap, 13, count);
    std::string text = arg_list[0]->to_string();
    std::string face = arg_list[1]->to_string();
    return bare_text_bitmap(text, face, arg_list[2]->to_int(), arg_list[3]->to_colorref(), arg_list[4]->to_colorref(),
                            arg_list[7]->to_int(), arg_list[8]->to_int());
}

Primitive paint_pf("paint", "bench", paint_cf);
Primitive switch_page_pf("switchPage", "bench", switch_page_cf);
Primitive open_toolbar_pf("openToolbar", "bench", open_toolbar_cf);
Primitive add_tool_pf("addTool", "bench", add_tool_cf);
Primitive close_toolbar_pf("closeToolbar", "bench", close_toolbar_cf);
Primitive text_bitmap_pf("textBitmap", "bench", text_bitmap_cf);

// ---- the scripts ----

// A rollout of 50 buttons of one kind, in rows of five.
std::string button_rollout(const std::string& name, const std::string& kind, const std::string& extra) {
    std::string text = "rollout " + name + " \"Buttons\" width:560 height:300 (\n";
    for (int i = 0; i < 50; i++)
        text += "  " + kind + " b" + std::to_string(i) + " \"Button " + std::to_string(i) + "\" width:100 height:24" +
                extra + (i % 5 ? "" : " across:5") + "\n";
    return text + ")\n";
}

std::string open_paint_close(const std::string& name) {
    return "for i = 1 to 4 do (createDialog " + name + "; bench.paint " + name + "; destroyDialog " + name + ")";
}

bool buttons() {
    run("global bench_strip = bitmap 80 24 color:(color 90 120 200)");
    run(button_rollout("cool_plain", "CoolButton", ""));
    run(button_rollout("std_plain", "button", ""));
    bool met = report("50 CoolButtons opened, painted, closed",
                      compare(open_paint_close("cool_plain"), open_paint_close("std_plain")), 1.2);
    run(button_rollout("cool_images", "CoolButton", " tooltip:\"A tip\" images:#(bench_strip, undefined, 5, 1, 2, 3, 4, 5)"));
    run(button_rollout("std_images", "button", " tooltip:\"A tip\" images:#(bench_strip, undefined, 5, 1, 2, 3, 4)"));
    met &= report("the same, tooltips and images",
                  compare(open_paint_close("cool_images"), open_paint_close("std_images")), 1.2);
    return met;
}

std::string page_rollout(int page) {
    std::string name = "bench_page" + std::to_string(page);
    std::string text = "rollout " + name + " \"Page " + std::to_string(page) + "\" (\n";
    for (int i = 0; i < 10; i++) {
        std::string n = std::to_string(i);
        text += "  button b" + n + " \"Button " + n + "\" width:80 across:3\n";
        text += "  checkbox c" + n + " \"Check " + n + "\"\n";
        text += "  spinner s" + n + " \"Value\" range:[0,100," + n + "]\n";
    }
    return text + ")\n";
}

bool tab_switching() {
    for (int page = 1; page <= 3; page++) run(page_rollout(page));
    run("rollout bench_tabs \"Tabs\" width:420 height:520 (tabctrl tc width:400 height:500 "
        "pages:#(bench_page1, bench_page2, bench_page3))");
    run("createDialog bench_tabs");
    std::string ours =
        "for i = 1 to 30 do (bench_tabs.tc.selection = (mod i 3) + 1; bench.paint bench_tabs)";
    std::string bare =
        "(local pages = bench_tabs.tc.pages, shown = bench_tabs.tc.selection\n"
        " for i = 1 to 30 do (local next = (mod i 3) + 1; bench.switchPage bench_tabs.tc pages[shown] pages[next] next;"
        " bench.paint bench_tabs; shown = next))";
    bool met = report("tab control, pages of 30 controls, 30 switches", compare(ours, bare), 1.2);
    run("destroyDialog bench_tabs");
    return met;
}

bool toolbar() {
    run("global bench_tools = bitmap 64 15 color:(color 200 120 90)");
    run("rollout bench_toolbar \"Tools\" width:420 height:140 "
        "(toolbar tb width:400 height:130 images:#(bench_tools, undefined, 4) numrows:6)");
    run("rollout bench_bare_toolbar \"Tools\" width:420 height:140 ()");
    std::string ours =
        "for n = 1 to 4 do (createDialog bench_toolbar; for i = 1 to 100 do toolbar.addTool bench_toolbar.tb "
        "#pushbutton i 1 2 3 3; bench.paint bench_toolbar; destroyDialog bench_toolbar)";
    std::string bare =
        "for n = 1 to 4 do (createDialog bench_bare_toolbar; bench.openToolbar bench_bare_toolbar bench_tools 4 8 4 400 "
        "130 6; for i = 1 to 100 do bench.addTool i 1 2; bench.paint bench_bare_toolbar; "
        "destroyDialog bench_bare_toolbar; bench.closeToolbar())";
    return report("toolbar of 100 tools opened, painted, closed", compare(ours, bare), 1.2);
}

bool splitter_drag() {
    std::string movers;
    for (int i = 0; i < 10; i++)
        movers += "  button m" + std::to_string(i) + " \"Moves " + std::to_string(i) + "\" pos:[220," +
                  std::to_string(8 + 28 * i) + "] width:100 height:24\n";
    run("rollout bench_drag \"Drag\" width:520 height:300 (\n"
        "  splitter bar pos:[200,8] width:6 height:280 allow:#drag_horz\n"
        "  button stand_in \"\" pos:[200,8] width:6 height:280\n" +
        movers +
        "  fn move_neighbours x = (for c in #(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9) do c.pos = [x + 14, c.pos.y])\n"
        "  on bar dragging do move_neighbours bar.pos.x\n)");
    run("createDialog bench_drag; bench_drag.bar.realtime = true; bench_drag.stand_in.visible = false");
    Value* ro = get_global(Name::intern("bench_drag"));
    HWND bar = static_cast<Rollout*>(ro)->find_control(Name::intern("bar"))->control_window();
    HWND stand_in = static_cast<Rollout*>(ro)->find_control(Name::intern("stand_in"))->control_window();
    HWND page = static_cast<Rollout*>(ro)->page;
    Value* move_neighbours = run("bench_drag.move_neighbours");
    constexpr int steps = 120;
    // Right by one pixel a move, then back: the bar ends where it began.
    auto step = [](int i) { return i < steps / 2 ? 1 : -1; };
    auto paint = [&] { RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); };
    auto ours = [&] {
        SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        for (int i = 0; i < steps; i++) {
            SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(3 + step(i), 3));
            paint();
        }
        SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    };
    ShowWindow(stand_in, SW_SHOW);
    ShowWindow(bar, SW_HIDE);
    auto bare = [&] {
        for (int i = 0; i < steps; i++) {
            RECT r{};
            GetWindowRect(stand_in, &r);
            MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&r), 2);
            MoveWindow(stand_in, r.left + step(i), r.top, r.right - r.left, r.bottom - r.top, TRUE);
            ScopedAllocFrame frame;
            Value* x = root_in_frame(Integer::intern(r.left + step(i)));
            move_neighbours->apply(&x, 1);
            paint();
        }
    };
    auto swap_to = [&](HWND shown, HWND hidden) {
        ShowWindow(hidden, SW_HIDE);
        ShowWindow(shown, SW_SHOW);
    };
    swap_to(bar, stand_in);
    ours();
    swap_to(stand_in, bar);
    bare();
    std::vector<double> a, b;
    for (int i = 0; i < rounds; i++) {
        swap_to(bar, stand_in);
        a.push_back(milliseconds(ours));
        swap_to(stand_in, bar);
        b.push_back(milliseconds(bare));
        collect_garbage();
    }
    run("destroyDialog bench_drag");
    return report("real-time splitter drag, 10 controls moved", {median(a), median(b)}, 1.2);
}

bool text_bitmaps() {
    std::string arguments = " \"Ab\" \"Tahoma\" 12 (color 255 255 255) (color 0 0 64) 0 0 16 16 #center #center 0 0";
    return report("1,000 generateTextBitmap 16x16 from a script",
                  compare("for i = 1 to 1000 do generateTextBitmap" + arguments,
                          "for i = 1 to 1000 do bench.textBitmap" + arguments),
                  1.2);
}

}  // namespace

int main() {
    if (!load_rivuvovi()) return 2;
    try {
        bool met = buttons();
        met &= tab_switching();
        met &= toolbar();
        met &= splitter_drag();
        met &= text_bitmaps();
        return met ? 0 : 1;
    } catch (const MAXScriptException& e) {
        std::printf("a benchmark script failed: %s\n", e.message().c_str());
        return 2;
    }
}
