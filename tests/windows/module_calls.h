// Calling the module's script functions from C++ as the interpreter does:
// the module is loaded once per test binary, functions are found through
// the host's globals and struct values, and called with apply.
#pragma once

#include "plugins.h"
#include "tests/kept_values.h"

#include "maxscript/maxscript.h"
#include "tests/window_handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

inline const LoadedPlugin& rivuvovi_module() {
    static std::vector<LoadedPlugin> loaded;
    if (loaded.empty()) {
        init_thread_locals();
        char path[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string p(path, n);
        p = p.substr(0, p.find_last_of("\\/")) + "\\plugins\\rivuvovi.dlx";
        if (!load_plugin(p, loaded)) ADD_FAILURE() << "rivuvovi.dlx did not load";
    }
    return loaded.front();
}

// "dialogs.setAlpha" or "generateTextBitmap".
inline Value* script_function(const std::string& dotted) {
    rivuvovi_module();
    size_t dot = dotted.find('.');
    if (dot == std::string::npos) return get_global(Name::intern(dotted.c_str()));
    Value* structure = get_global(Name::intern(dotted.substr(0, dot).c_str()));
    if (!structure) return nullptr;
    Value* member = Name::intern(dotted.substr(dot + 1).c_str());
    return structure->get_property(&member, 1);
}

inline Value* call(const std::string& dotted, std::vector<Value*> args) {
    Value* fn = script_function(dotted);
    if (!fn) throw std::runtime_error("no script function " + dotted);
    return kept(fn->apply(args.data(), static_cast<int>(args.size())));
}

// The listener line of the script error a call raises; empty when none.
inline std::string error_of(const std::function<void()>& action) {
    try {
        action();
    } catch (const MAXScriptException& e) {
        return e.message();
    }
    return "";
}

inline Value* integer(int i) { return kept(Integer::intern(i)); }
inline Value* real(float f) { return kept(Float::intern(f)); }
inline Value* text(const char* s) { return kept(new (GC_IN_HEAP) String(s)); }
inline Value* name(const char* s) { return Name::intern(s); }
inline Value* point(float x, float y) { return kept(new (GC_IN_HEAP) Point2Value(x, y)); }
inline Value* colour(int r, int g, int b) { return kept(ColorValue::intern(RGB(r, g, b))); }
inline Value* handle(HWND w) { return kept(Integer::intern(handle_integer(w))); }

inline Point2 point_of(Value* v) { return v->to_point2(); }
