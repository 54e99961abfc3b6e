// Costs of the window utilities against the bare system calls they wrap,
// measured in the same process and reported as ratios:
//   generateTextBitmap (1024 x 1024, 40 lines)  vs  create, draw, GetDIBits and the
//                                                   script bitmap made of the pixels (goal <= 1.3)
//   clipboard.set of a 1024 x 1024 bitmap       vs  the bitmap's DIB made and handed to
//                                                   SetClipboardData, with no copy (goal <= 1.3)
//
//   tools/bench window_utilities_bench
//
// Each side runs in alternation, and the medians are compared, so a slow
// moment of the machine falls on both. Exits 1 when a goal is missed.

#include "bare_text_bitmap.h"
#include "loaded_module.h"

#include "maxscript/bitmaps.h"
#include "maxscript/maxscript.h"

#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int side = 1024;
constexpr int rounds = 15;

Comparison compare(const std::function<void()>& ours, const std::function<void()>& bare) {
    ours();  // warm both paths up
    bare();
    return alternate(rounds, ours, bare, [] { collect_garbage(); });
}

Value* global(const char* name) { return get_global(Name::intern(name)); }

Value* struct_member(const char* structure, const char* member) {
    Value* m = Name::intern(member);
    return global(structure)->get_property(&m, 1);
}

std::string forty_lines() {
    std::string text;
    for (int i = 0; i < 40; i++) text += "Line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog\n";
    text.pop_back();
    return text;
}

// The conversion counts on both sides: here the library's DIB itself goes
// to the clipboard (a fixed block is a global one too), copied nowhere.
void bare_clipboard_set(const Bitmap* bm) {
    BITMAPINFO* dib = bm->ToDib(24);
    OpenClipboard(nullptr);
    EmptyClipboard();
    if (!SetClipboardData(CF_DIB, dib)) LocalFree(dib);
    CloseClipboard();
}

}  // namespace

int main() {
    if (!load_rivuvovi()) return 2;
    ScopedAllocFrame frame;

    std::string text = forty_lines();
    std::vector<Value*> args = {new (GC_IN_HEAP) String(text.c_str()), new (GC_IN_HEAP) String("Tahoma"),
                                Integer::intern(20), ColorValue::intern(RGB(255, 255, 255)),
                                ColorValue::intern(RGB(0, 0, 64)), Float::intern(0), Float::intern(0),
                                Integer::intern(side), Integer::intern(side), Name::intern("center"),
                                Name::intern("top"), Integer::intern(0), Integer::intern(0)};
    for (Value* v : args) root_in_frame(v);
    Value* generate = global("generateTextBitmap");
    auto bare = [&] { bare_text_bitmap(text, "Tahoma", 20, RGB(255, 255, 255), RGB(0, 0, 64), side, side); };
    bool met = report("generateTextBitmap 1024x1024", compare([&] { generate->apply(args.data(), 13); }, bare), 1.3);

    Value* size_args[] = {Integer::intern(side), Integer::intern(side)};
    Value* picture = root_in_frame(global("bitmap")->apply(size_args, 2));
    const Bitmap* bm = static_cast<MAXBitMap*>(picture)->bm;
    Value* set = struct_member("clipboard", "set");
    met &= report("clipboard.set 1024x1024 bitmap",
                  compare([&] { set->apply(&picture, 1); }, [&] { bare_clipboard_set(bm); }), 1.3);
    return met ? 0 : 1;
}
