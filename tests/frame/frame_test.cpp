// The module as the host sees it after loading: its entries, its
// registrations in order, and the rivuvovi struct globals.

#include "collector_stats.h"
#include "plugins.h"
#include "tests/kept_values.h"

#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the path from the folder of the running executable, so the current directory does not
// matter: C:\t\a.exe gives C:\t\plugins\rivuvovi.dlx.
std::string plugin_path() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    return p.substr(0, p.find_last_of("\\/")) + "\\plugins\\rivuvovi.dlx";
}

// Loaded once for the whole test binary, as the host loads it once.
const LoadedPlugin& module() {
    // Static, so the module and its registrations are shared by all tests here. Loading again
    // would append a second set to the table.
    static std::vector<LoadedPlugin> loaded;
    if (loaded.empty()) {
        // Comes before load_plugin, and runs on the thread of whichever test calls module() first.
        init_thread_locals();
        if (!load_plugin(plugin_path(), loaded)) ADD_FAILURE() << "rivuvovi.dlx did not load";
    }
    return loaded.front();
}

std::string describe(const Registration& r) {
    // Indexed by r.kind, so the names must stand in the order of the enum's values, and a new kind
    // needs an entry here.
    static const char* kinds[] = {"primitive", "struct_global", "rollout_keyword", "metaclass"};
    // The dot appears only with a structure: "dialogs" and "setAlpha" give "primitive
    // dialogs.setAlpha", while a global function gives "primitive IsParityNegative".
    return std::string(kinds[r.kind]) + " " + (r.structure.empty() ? "" : r.structure + ".") + r.name;
}

// The complete table of the module, in the order the host must learn it.
const std::vector<std::string> full_table = {
    "metaclass CoolButton",
    "metaclass DragControl",
    "primitive dialogs.setAlpha",
    "primitive dialogs.setColorKey",
    "primitive dialogs.setAlphaAndColorKey",
    "primitive dialogs.setParent",
    "primitive dialogs.setClipChildren",
    "primitive dialogs.getState",
    "primitive dialogs.getPos",
    "primitive dialogs.getSize",
    "primitive dialogs.setSize",
    "primitive dialogs.getTitle",
    "primitive dialogs.setTitle",
    "primitive windows.getHWnd",
    "primitive windows.getWindowRect",
    "primitive windows.mapWindowPoint",
    "primitive controls.setBackgroundColor",
    "primitive clipboard.get",
    "primitive clipboard.set",
    "primitive IsParityNegative",
    "primitive getObjectOffsetTM",
    "primitive releaseCapture",
    "primitive generateTextBitmap",
    "primitive strings.tolower",
    "primitive strings.toupper",
    "primitive pixelsToTwips",
    "primitive twipsToPixels",
    "primitive pickSubObject",
    "primitive saveAppData",
    "primitive loadAppData",
    "primitive getStructContext",
    "primitive CheckMAXMessages",
    "primitive ConsoleCommand",
    "primitive tabctrl.addPage",
    "primitive tabctrl.removePage",
    "primitive tabctrl.getPageIndex",
    "primitive tabctrl.setPageTitle",
    "primitive tabctrl.getPageTitle",
    "primitive tabctrl.setPageImage",
    "primitive tabctrl.getPageImage",
    "metaclass TabControl",
    "primitive toolbar.addTool",
    "primitive toolbar.removeTools",
    "metaclass ToolbarControl",
    "struct_global rivuvovi.version",
    "struct_global rivuvovi.copyright",
    "rollout_keyword splitter",
    "rollout_keyword tabctrl",
    "rollout_keyword CoolButton",
    "rollout_keyword toolbar",
};

std::vector<std::string> recorded() {
    // Calling module() first makes sure the table is filled before it is read. Its handle then
    // filters out entries that belong to other modules.
    HMODULE ours = module().module;
    std::vector<std::string> out;
    for (const Registration& r : registrations())
        if (r.module == ours) out.push_back(describe(r));
    return out;
}

// Compares the whole lists, so a missing, extra, repeated or moved entry fails, and a new
// registration must be added to full_table at its exact place.
TEST(Frame, RegistrationsAreExactlyTheTableInOrder) { EXPECT_EQ(recorded(), full_table); }

TEST(Frame, EntriesAnswerTheHostsDescriptionAndVersion) {
    HMODULE m = module().module;
    auto describe_fn = reinterpret_cast<const char* (*)()>(GetProcAddress(m, "LibDescription"));
    auto version_fn = reinterpret_cast<ULONG (*)()>(GetProcAddress(m, "LibVersion"));
    // Both entries must be found before either is called. GetProcAddress gives null for a name
    // that is not exported, and the casts check nothing.
    ASSERT_TRUE(describe_fn && version_fn);
    EXPECT_STREQ(describe_fn(), "KELDO MAXScript Extension");
    EXPECT_EQ(version_fn(), 0x17700D00u);
    EXPECT_EQ(module().description, "KELDO MAXScript Extension");
}

// Reads one member through the struct global, as a script would. It gives null when the global
// does not exist, which the callers assert against before using the value.
Value* read_rivuvovi(const char* member) {
    Value* rivuvovi = get_global(Name::intern("rivuvovi"));
    if (!rivuvovi) return nullptr;
    Value* name = Name::intern(member);
    return kept(rivuvovi->get_property(&name, 1));
}

TEST(Frame, VersionIsTheFloatNearestTo134) {
    // Called only to load the module, so that the test also works when it is run alone.
    module();
    Value* v = read_rivuvovi("version");
    ASSERT_NE(v, nullptr);
    // The tag is checked as well, since to_float gives only a number and would not show which
    // class the value has.
    ASSERT_EQ(v->tag, &Float_class);
    float f = v->to_float();
    uint32_t bits;
    // Copies the bits to compare them exactly. The fraction 0.34 times 2^23 is 2852126.72, rounded
    // to 2852127 or 0x2B851F; added to 0x3F800000, the bits of 1.0, it gives the expected value.
    std::memcpy(&bits, &f, sizeof bits);
    EXPECT_EQ(bits, 0x3FAB851Fu);
}

TEST(Frame, EachCopyrightReadIsANewStringWithTheSameText) {
    module();
    Value* a = read_rivuvovi("copyright");
    Value* b = read_rivuvovi("copyright");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->tag, &String_class);
    // Compares addresses, which proves two objects only while the first string is still alive at
    // the second read.
    EXPECT_NE(a, b);
    EXPECT_STREQ(a->to_string(), b->to_string());
    // Two empty strings would pass the comparison above.
    EXPECT_GT(std::strlen(a->to_string()), 0u);
}

TEST(Frame, StructGlobalsAreReadOnly) {
    module();
    Value* rivuvovi = get_global(Name::intern("rivuvovi"));
    ASSERT_NE(rivuvovi, nullptr);
    // The new value comes first and the member's name second, unlike get_property, which takes the
    // name alone.
    Value* args[] = {Integer::intern(2), Name::intern("version")};
    EXPECT_THROW(rivuvovi->set_property(args, 2), MAXScriptException);
}

// The host takes a null control for one that could not be made: each
// keyword's factory gives null when the heap yields no block, and the
// refusal reaches no further than that one block.
TEST(Frame, EachControlFactoryGivesNullWhenTheHeapYieldsNoBlock) {
    module();
    ScopedAllocFrame frame;
    Value* name = Name::intern("refused");
    // Rooted because the loop goes on allocating, and a collection could otherwise free the
    // caption between two factory calls.
    Value* caption = root_in_frame(new (GC_IN_HEAP) String("refused"));
    for (const char* keyword : {"splitter", "tabctrl", "CoolButton", "toolbar"}) {
        create_fn factory = rollout_control_factory(Name::intern(keyword));
        ASSERT_NE(factory, nullptr) << keyword;
        // Set right before the call, after the keyword is interned and its factory found, so that
        // the one refusal meets the factory's own allocation.
        gc_refuse_allocations(1);
        EXPECT_EQ(factory(name, caption, nullptr, 0), nullptr) << keyword;
        // The same call again must succeed, which shows that the refusal is used up and that the
        // failed attempt left the factory usable.
        RolloutControl* made = factory(name, caption, nullptr, 0);
        EXPECT_NE(made, nullptr) << keyword;
        // Keeps the control alive while the remaining keywords allocate; the frame lets go of it
        // at the end of the test.
        root_in_frame(made);
    }
}

}  // namespace
