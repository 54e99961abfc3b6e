// What tools ask of the platform around them: text extents, prompts,
// the language, the keys held down, sysInfo's names and folders, the
// screen's size, the interface's colours, the host's version, node event
// callbacks and change handlers (which never fire here), and the parts
// this host does not offer (.NET, starting other programs), which say so
// in one error.

#include "arguments.h"
#include "library_support.h"

#include "gdi_handles.h"

#include "max/maxapi.h"
#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// getTextExtent "text": the text's width and height in the interface's font.
Value* getTextExtent_cf(Value** arg_list, int count) {
    check_arg_count(getTextExtent, 1, count);
    std::string text = arg_list[0]->to_string();
    WindowDC screen(nullptr);
    ScopedSelect font(screen.get(), GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32A(screen.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return new (GC_IN_HEAP) Point2Value(static_cast<float>(size.cx), static_cast<float>(size.cy));
}

// The platform's status-bar prompts: this host has no status bar, so a
// prompt is checked and shows nowhere.
Value* prompt_text(const char* fn, Value** arg_list, int count, int least, int most) {
    int n = checked_positional_count(arg_list, count, fn, least, most);
    if (n > 0) arg_list[0]->to_string();
    if (n > 1) arg_list[1]->to_int();
    return ok;
}

Value* displayTempPrompt_cf(Value** arg_list, int count) {
    return prompt_text("displayTempPrompt", arg_list, count, 2, 2);
}
Value* removeTempPrompt_cf(Value** arg_list, int count) { return prompt_text("removeTempPrompt", arg_list, count, 0, 0); }
Value* pushPrompt_cf(Value** arg_list, int count) { return prompt_text("pushPrompt", arg_list, count, 1, 1); }
Value* popPrompt_cf(Value** arg_list, int count) { return prompt_text("popPrompt", arg_list, count, 0, 0); }
Value* replacePrompt_cf(Value** arg_list, int count) { return prompt_text("replacePrompt", arg_list, count, 1, 1); }

// sysInfo.GetMaxLanguage: #(language id, abbreviation, name).
Value* getMaxLanguage_cf(Value** arg_list, int count) {
    check_arg_count(sysInfo.GetMaxLanguage, 0, count);
    ScopedAllocFrame frame;
    auto* a = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(3)));
    a->append(Integer::intern(1033));
    a->append(new (GC_IN_HEAP) String("ENU"));
    a->append(new (GC_IN_HEAP) String("English (United States)"));
    return a;
}

ValueMetaClass NodeEventCallback_class("NodeEventCallback");

// NodeEventCallback event:fn ... : keeps its functions and settings; the
// scene here sends no node events, so none of them is ever called.
class NodeEventCallbackValue : public Value {
public:
    NodeEventCallbackValue() : Value(&NodeEventCallback_class) {}
    std::vector<Value*> settings;  // name, value, ...
    bool enabled = true;

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (prop == Name::intern("enabled")) return bool_result(enabled);
        for (size_t i = 0; i + 1 < settings.size(); i += 2)
            if (settings[i] == prop) return settings[i + 1];
        return Value::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        if (arg_list[1] != Name::intern("enabled")) return Value::set_property(arg_list, count);
        enabled = arg_list[0]->to_bool();
        return arg_list[0];
    }

    void gc_trace() override {
        for (Value* v : settings) gc_mark(v);
    }

    void sprin1(CharStream* s) override { s->puts("NodeEventCallback"); }
};

Value* make_node_event_callback(Value** arg_list, int count) {
    int n = checked_positional_count(arg_list, count, "NodeEventCallback", 0, 0);
    CharStream* out = the_listener();
    {
        CharStream::Lock lock(out);
        out->puts("-- NodeEventCallback: this host's scene sends no node events; its functions are never called\n");
        out->flush();
    }
    ScopedAllocFrame frame;  // the first reading of a setting's name may make it
    auto* cb = static_cast<NodeEventCallbackValue*>(root_in_frame(new (GC_IN_HEAP) NodeEventCallbackValue));
    for (int i = n + 1; i + 1 < count; i += 2) {
        Value* setting = arg_list[i + 1];
        if (arg_list[i] == Name::intern("enabled")) cb->enabled = setting->to_bool();
        cb->settings.push_back(arg_list[i]);
        cb->settings.push_back(setting);
    }
    return cb;
}

[[noreturn]] void not_offered(const char* fn, const char* what) {
    throw RuntimeError(std::string(fn) + ": " + what + " not available in this host");
}

Value* dotNetClass_cf(Value**, int) { not_offered("dotNetClass", ".NET is"); }
Value* dotNetObject_cf(Value**, int) { not_offered("dotNetObject", ".NET is"); }
Value* dotNet_loadAssembly_cf(Value**, int) { not_offered("dotNet.loadAssembly", ".NET is"); }
Value* dotNet_addEventHandler_cf(Value**, int) { not_offered("dotNet.addEventHandler", ".NET is"); }
// Opening documents and addresses in other programs (a browser, the
// file explorer) would reach past the host.
Value* shellLaunch_cf(Value**, int) { not_offered("shellLaunch", "starting other programs is"); }

// keyboard.shiftPressed and friends: the keys' state now.
Value* key_down(int key) { return bool_result((GetAsyncKeyState(key) & 0x8000) != 0); }
Value* shift_pressed() { return key_down(VK_SHIFT); }
Value* control_pressed() { return key_down(VK_CONTROL); }
Value* alt_pressed() { return key_down(VK_MENU); }
Value* esc_pressed() { return key_down(VK_ESCAPE); }

template <DWORD (*get)(char*, DWORD)>
Value* system_text() {
    char text[MAX_PATH + 1] = "";
    DWORD n = get(text, sizeof text);
    std::string t(text, n < sizeof text ? n : 0);
    if (t.size() > 3 && (t.back() == '\\' || t.back() == '/')) t.pop_back();
    return new_string(t);
}

DWORD user_name(char* text, DWORD size) { return GetUserNameA(text, &size) ? size - 1 : 0; }
DWORD computer_name(char* text, DWORD size) { return GetComputerNameA(text, &size) ? size : 0; }
DWORD current_folder(char* text, DWORD size) { return GetCurrentDirectoryA(size, text); }
DWORD temp_folder(char* text, DWORD size) { return GetTempPathA(size, text); }
DWORD windows_folder(char* text, DWORD size) { return GetWindowsDirectoryA(text, size); }
DWORD system_folder(char* text, DWORD size) { return GetSystemDirectoryA(text, size); }

Value* getScreenWidth_cf(Value** arg_list, int count) {
    check_arg_count(systemTools.getScreenWidth, 0, count);
    return Integer::intern(GetSystemMetrics(SM_CXSCREEN));
}

Value* getScreenHeight_cf(Value** arg_list, int count) {
    check_arg_count(systemTools.getScreenHeight, 0, count);
    return Integer::intern(GetSystemMetrics(SM_CYSCREEN));
}

// colorMan.getColor #name: the host's user-interface colour as a point3
// of 0..1 channels; names it does not tell apart give the background.
Value* getColor_cf(Value** arg_list, int count) {
    check_arg_count(colorMan.getColor, 1, count);
    Value* which = arg_list[0];
    if (which->tag != &Name_class) throw TypeError("colorMan.getColor", which, &Name_class);
    struct Named {
        const char* name;
        int id;
    };
    static const Named ids[] = {{"background", COLOR_ID_BACKGROUND}, {"text", COLOR_ID_TEXT},
                                {"windowText", COLOR_ID_TEXT},       {"light", COLOR_ID_LIGHT_EDGE},
                                {"shadow", COLOR_ID_DARK_EDGE},      {"hilight", COLOR_ID_HIGHLIGHT},
                                {"highlight", COLOR_ID_HIGHLIGHT}};
    int id = COLOR_ID_BACKGROUND;
    for (const Named& n : ids)
        if (which == Name::intern(n.name)) id = n.id;
    COLORREF c = GetColorManager()->GetColor(id);
    return new (GC_IN_HEAP) Point3Value(GetRValue(c) / 255.0f, GetGValue(c) / 255.0f, GetBValue(c) / 255.0f);
}

// The listener here is the runner's output, which keeps what it printed.
Value* clearListener_cf(Value** arg_list, int count) {
    check_arg_count(clearListener, 0, count);
    return ok;
}

// maxVersion(): #(release, API version, SDK revision) of the host.
Value* maxVersion_cf(Value** arg_list, int count) {
    check_arg_count(maxVersion, 0, count);
    ScopedAllocFrame frame;  // 6000 is no shared integer: making it may collect
    auto* result = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array));
    result->append(Integer::intern(static_cast<int>(MAX_API_VERSION_WORD >> 16)));
    result->append(Integer::intern(static_cast<int>((MAX_API_VERSION_WORD >> 8) & 0xFF)));
    result->append(Integer::intern(static_cast<int>(MAX_API_VERSION_WORD & 0xFF)));
    return result;
}

// Change handlers (when ... do) never fire in this host; removing them
// has nothing to undo.
Value* deleteAllChangeHandlers_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "deleteAllChangeHandlers", 0, 0);
    return ok;
}

Value* deleteChangeHandler_cf(Value** arg_list, int count) {
    check_arg_count(deleteChangeHandler, 1, count);
    return ok;
}

Primitive getTextExtent_p("getTextExtent", getTextExtent_cf);
Primitive displayTempPrompt_p("displayTempPrompt", displayTempPrompt_cf);
Primitive removeTempPrompt_p("removeTempPrompt", removeTempPrompt_cf);
Primitive pushPrompt_p("pushPrompt", pushPrompt_cf);
Primitive popPrompt_p("popPrompt", popPrompt_cf);
Primitive replacePrompt_p("replacePrompt", replacePrompt_cf);
Primitive getMaxLanguage_p("GetMaxLanguage", "sysInfo", getMaxLanguage_cf);
Primitive dotNetClass_p("dotNetClass", dotNetClass_cf);
Primitive dotNetObject_p("dotNetObject", dotNetObject_cf);
Primitive dotNet_loadAssembly_p("loadAssembly", "dotNet", dotNet_loadAssembly_cf);
Primitive dotNet_addEventHandler_p("addEventHandler", "dotNet", dotNet_addEventHandler_cf);
Primitive shellLaunch_p("shellLaunch", shellLaunch_cf);
Primitive getColor_p("getColor", "colorMan", getColor_cf);
Primitive getScreenWidth_p("getScreenWidth", "systemTools", getScreenWidth_cf);
Primitive getScreenHeight_p("getScreenHeight", "systemTools", getScreenHeight_cf);
Primitive maxVersion_p("maxVersion", maxVersion_cf);
Primitive clearListener_p("clearListener", clearListener_cf);
Primitive deleteAllChangeHandlers_p("deleteAllChangeHandlers", deleteAllChangeHandlers_cf);
Primitive deleteChangeHandler_p("deleteChangeHandler", deleteChangeHandler_cf);

const bool classes_defined = [] {
    define_class_constructor(&NodeEventCallback_class, make_node_event_callback);
    return true;
}();

const bool globals_defined = [] {
    define_struct_global("shiftPressed", "keyboard", shift_pressed, nullptr);
    define_struct_global("controlPressed", "keyboard", control_pressed, nullptr);
    define_struct_global("altPressed", "keyboard", alt_pressed, nullptr);
    define_struct_global("escPressed", "keyboard", esc_pressed, nullptr);
    define_struct_global("username", "sysInfo", system_text<user_name>, nullptr);
    define_struct_global("computername", "sysInfo", system_text<computer_name>, nullptr);
    define_struct_global("currentdir", "sysInfo", system_text<current_folder>, nullptr);
    define_struct_global("tempdir", "sysInfo", system_text<temp_folder>, nullptr);
    define_struct_global("windowsdir", "sysInfo", system_text<windows_folder>, nullptr);
    define_struct_global("systemdir", "sysInfo", system_text<system_folder>, nullptr);
    set_global(Name::intern("listener"), the_listener());
    // The size older scripts raise for their data; this collector grows by itself.
    set_global(Name::intern("heapSize"), Integer::intern(0));
    // The scene file: none is open in this host.
    set_global(Name::intern("maxFilePath"), new (GC_PERMANENT) String(""));
    set_global(Name::intern("maxFileName"), new (GC_PERMANENT) String(""));
    return true;
}();

}  // namespace
