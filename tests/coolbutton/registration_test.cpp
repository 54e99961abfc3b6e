// LibInit's step for CoolButton: the window class is registered once per
// process, and the keyword is installed only when the class is there.
// The module is loaded by hand here, so the test can take the class name
// first.

#include "maxscript/maxscript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

const char window_class[] = "COOLBUTTON_WNDCLASS";

HMODULE load_without_init() {
    init_thread_locals();
    char path[MAX_PATH];
    std::string p(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    return LoadLibraryA((p.substr(0, p.find_last_of("\\/")) + "\\plugins\\rivuvovi.dlx").c_str());
}

int keyword_installs(HMODULE module) {
    auto all = registrations();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const Registration& r) {
        return r.module == module && r.kind == Registration::rollout_keyword && r.name == "CoolButton";
    }));
}

TEST(CoolButtonRegistration, TheKeywordNeedsTheWindowClass) {
    HMODULE module = load_without_init();
    ASSERT_NE(module, nullptr);
    auto lib_init = reinterpret_cast<void (*)()>(GetProcAddress(module, "LibInit"));
    ASSERT_NE(lib_init, nullptr);

    // The name is taken for the module's instance: registration fails.
    WNDCLASSA squatter{};
    squatter.lpfnWndProc = DefWindowProcA;
    squatter.hInstance = module;
    squatter.lpszClassName = window_class;
    ASSERT_NE(RegisterClassA(&squatter), 0);
    lib_init();
    EXPECT_EQ(keyword_installs(module), 0);
    EXPECT_EQ(rollout_control_factory(Name::intern("CoolButton")), nullptr);

    // Free again: the next LibInit registers the class and installs.
    ASSERT_TRUE(UnregisterClassA(window_class, module));
    lib_init();
    EXPECT_EQ(keyword_installs(module), 1);
    EXPECT_NE(rollout_control_factory(Name::intern("CoolButton")), nullptr);
    WNDCLASSEXA registered{};
    registered.cbSize = sizeof registered;
    ASSERT_TRUE(GetClassInfoExA(module, window_class, &registered));
    EXPECT_EQ(registered.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(registered.cbClsExtra, 0);
    EXPECT_EQ(registered.cbWndExtra, 0);
    EXPECT_EQ(registered.hbrBackground, nullptr);
    EXPECT_EQ(registered.hIcon, nullptr);
    EXPECT_EQ(registered.hCursor, LoadCursorA(nullptr, IDC_ARROW));

    // Once registered, a further LibInit installs the keyword again
    // without registering the class a second time.
    lib_init();
    EXPECT_EQ(keyword_installs(module), 2);
    WNDCLASSEXA again{};
    again.cbSize = sizeof again;
    ASSERT_TRUE(GetClassInfoExA(module, window_class, &again));
    EXPECT_EQ(again.lpfnWndProc, registered.lpfnWndProc);
}

}  // namespace
