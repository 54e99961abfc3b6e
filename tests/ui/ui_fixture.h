// Small pieces the user-interface tests share: building rollouts through
// the C++ API, recording handlers, calling primitives.
#pragma once

#include "tests/kept_values.h"

#include "maxscript/maxscript.h"
#include "maxscript/rollouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace uitest {

inline Value* name(const char* text) { return Name::intern(text); }
inline Value* str(const char* text) { return kept(new (GC_IN_HEAP) String(text)); }
inline Value* integer(int v) { return kept(Integer::intern(v)); }
inline Value* point(float x, float y) { return kept(new (GC_IN_HEAP) Point2Value(x, y)); }

// A handler: counts its calls, keeps the arguments of the last one and runs
// an optional action.
class Recorder : public Value {
public:
    explicit Recorder(std::function<void(Value**, int)> action = nullptr)
        : Value(&Value_class), action(std::move(action)) {}

    Value* apply(Value** arg_list, int count) override {
        calls++;
        args.assign(arg_list, arg_list + count);
        if (action) action(arg_list, count);
        return ok;
    }
    BOOL is_function() override { return TRUE; }
    void gc_trace() override {
        for (Value* v : args) gc_mark(v);
    }

    std::function<void(Value**, int)> action;
    int calls = 0;
    std::vector<Value*> args;
};

inline Recorder* recorder(std::function<void(Value**, int)> action = nullptr) {
    return kept(new (GC_IN_HEAP) Recorder(std::move(action)));
}

inline RolloutItemDef item(const char* keyword, const char* item_name, const char* caption = nullptr,
                           std::vector<Value*> params = {}) {
    RolloutItemDef def;
    def.keyword = name(keyword);
    def.name = name(item_name);
    def.caption = caption ? str(caption) : undefined;
    def.parameters = std::move(params);
    return def;
}

// A rollout kept from the collector for the whole test process.
inline Rollout* rollout(const char* rollout_name, const char* title, const std::vector<RolloutItemDef>& items,
                        std::vector<Value*> params = {}) {
    Value* title_value = str(title);
    auto* ro = new (GC_IN_HEAP) Rollout(name(rollout_name), title_value);
    protect_value(ro);
    ro->parameters = std::move(params);
    for (const RolloutItemDef& i : items) ro->add_item(i);
    return ro;
}

// Calls a primitive by its script name ("createDialog", "uitest.click").
inline Value* call(const char* fn, std::vector<Value*> args) {
    Value* f = get_global(Name::intern(fn));
    if (!f) throw RuntimeError(std::string("no primitive ") + fn);
    return f->apply(args.data(), static_cast<int>(args.size()));
}

inline HWND control_window(Rollout* ro, const char* item_name) {
    RolloutControl* c = ro->find_control(name(item_name));
    return c ? c->control_window() : nullptr;
}

inline std::string class_of(HWND hwnd) {
    char buf[64] = "";
    GetClassNameA(hwnd, buf, sizeof buf);
    return buf;
}

// Client rectangle of a child in its parent's client coordinates.
inline RECT rect_in_parent(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

inline std::string window_text_of(HWND hwnd) {
    char buf[256] = "";
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

// The listener line of the script error that body raises; empty when none.
inline std::string error_of(const std::function<void()>& body) {
    try {
        body();
    } catch (const MAXScriptException& e) {
        return e.message();
    }
    return "";
}

inline void click(HWND hwnd) {
    SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    if (IsWindow(hwnd)) SendMessageA(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
}

inline Value* get(Value* v, const char* prop) {
    Value* p = name(prop);
    return v->get_property(&p, 1);
}

inline Value* set(Value* v, const char* prop, Value* value) {
    Value* args[] = {value, name(prop)};
    return v->set_property(args, 2);
}

// Everything written to the listener meanwhile.
inline std::string listener_output(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace uitest
