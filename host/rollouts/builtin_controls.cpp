// The skeleton of the host's own rollout controls, and the kinds that are
// one system window: button, checkbox, checkButton, pickButton, groupBox,
// label and edittext.

#include "host_controls.h"

#include "control_images.h"

#include "maxscript/streams.h"
#include "maxscript/threads.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

// Builds rollout controls from system windows and turns window messages into script events. A
// factory found by keyword makes the control; create_control_windows later measures it, places it
// and creates its windows, in that order, because subclasses carry results of measure (an image,
// label sizes) into create_windows. From then on WM_COMMAND notifications arrive in
// on_notification and subclassed mouse, key and focus input in on_input, and both may raise events
// in the rollout. Property access prefers the live window and otherwise uses stored or declared
// values, so it also works while the rollout is closed.
HFONT ui_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// A null hwnd measures on the screen's device context, which lets a layout be planned before a
// parent window exists.
SIZE text_size(HWND hwnd, const std::string& text) {
    WindowDC dc(hwnd);
    // Without this selection the text would be measured in the device context's default font.
    // Being declared after dc, it is undone first, while the device context is still held.
    ScopedSelect font(dc.get(), ui_font());
    SIZE size{};
    GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

// The extent's height comes from the font and not from the letters, so one fixed text can stand
// for other captions.
int caption_height(HWND parent) { return text_size(parent, "Ag").cy; }

namespace {

void init_common_controls() {
    // A static initializer runs once, on the first call, so later controls cost nothing here.
    static const bool done = [] {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)done;
}

// The tool of a tooltip window that stands for the window hwnd.
TOOLINFOA tool_info(HWND parent, HWND hwnd, UINT flags, char* text) {
    TOOLINFOA ti{};
    ti.cbSize = sizeof ti;
    // TTF_IDISHWND says that uId holds a window handle. The tooltip window finds a tool by hwnd
    // and uId together, so updating or reading a text needs the same parent and window that were
    // given when the tool was added.
    ti.uFlags = TTF_IDISHWND | flags;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd);
    ti.lpszText = text;
    return ti;
}

// Called from inside a window procedure, where a C++ exception must not travel up through the
// system's frames; it is reported under the control's name instead.
void pass_input(HostControl* control, HWND hwnd, UINT message, WPARAM wParam) {
    try {
        control->on_input(hwnd, message, wParam);
    } catch (...) {
        report_current_exception(control->name, Name::intern("input"));
    }
}

// A press reaches the control before the window acts on it, a release or
// a focus change after (an up-down's last step is done by then). Enter
// ends an entry and goes no further (no beep); the box asks the dialog
// manager for it, which would otherwise take a typed Enter for the
// dialog's default button. A handler may have closed the rollout meanwhile.
LRESULT CALLBACK input_subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* control = reinterpret_cast<HostControl*>(data);
    switch (message) {
        case WM_GETDLGCODE: {
            LRESULT code = DefSubclassProc(hwnd, message, wParam, lParam);
            // lParam is null when the dialog manager asks in general and points to a message when
            // it asks about one key. Only a question about Enter gets the extra flag, so Tab and
            // the arrow keys keep moving through the dialog as the window's own answer allows.
            auto* msg = reinterpret_cast<const MSG*>(lParam);
            if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) && msg->wParam == VK_RETURN)
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        case WM_CHAR:
            // Other characters take the default path at the end, and so does Enter's WM_KEYDOWN;
            // just the character message of Enter is consumed.
            if (wParam != VK_RETURN) break;
            pass_input(control, hwnd, message, wParam);
            return 0;
        case WM_LBUTTONDOWN:
            pass_input(control, hwnd, message, wParam);
            // The handler ran first and may have destroyed the window, so its default procedure is
            // called only if the handle still exists.
            return IsWindow(hwnd) ? DefSubclassProc(hwnd, message, wParam, lParam) : 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_KILLFOCUS: {
            // The default result is taken before the handler runs, so hwnd is not used after the
            // handler returns and no IsWindow test is needed here.
            LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
            pass_input(control, hwnd, message, wParam);
            return result;
        }
        default: break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The tooltip window (data) goes with the control's windows, wherever its
// dialog is by then: the system takes owned popups along only with a
// top-level owner, and a dialog hosted in another window (a tab page) is a
// child. It is already gone when its owner was a top-level window
// destroyed first. The control may be gone too (its window moved out of
// its rollout), so only the handle is kept.
LRESULT CALLBACK tooltip_keeper(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR data) {
    if (message == WM_DESTROY) {
        // The subclass comes off while the window still exists. WM_DESTROY then continues down the
        // chain below, so other subclasses and the window itself still see it.
        RemoveWindowSubclass(hwnd, tooltip_keeper, id);
        auto tooltip = reinterpret_cast<HWND>(data);
        if (IsWindow(tooltip)) DestroyWindow(tooltip);
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

// ---- HostControl ----

HostControl::HostControl(const ControlKind& kind, Value* name, Value* caption, Value** props, int count)
    : RolloutControl(name, caption, props, count, kind.cls), kind_(kind) {}

void HostControl::create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) {
    init_common_controls();
    next_id();
    parent_rollout = ro;
    parent_ = parent;
    instance_ = instance;
    // A control can be opened more than once. Handles from an earlier opening are forgotten here,
    // not destroyed.
    windows_.clear();
    // Must be null before tooltip_text is called below: the text then comes from the assigned or
    // declared value, and add_tooltip makes a new tooltip window for this opening.
    tooltip_window_ = nullptr;
    layout_data pos = lay_out(ro, parent, current_y);
    create_windows(caption_text(), pos);
    if (!tooltip_text().empty())
        for (HWND w : windows_) add_tooltip(w);
    // add_window creates every window visible and enabled, so the control's own state is applied
    // afterwards, once all of its windows exist.
    apply_enabled_state();
    if (!visible)
        for (HWND w : windows_) ShowWindow(w, SW_HIDE);
}

// measure runs between the two layout calls: it may leave the width from setup_layout standing,
// and the final call then places the control with its measured size. Creation and planning share
// this path, so both reach their position by the same steps.
layout_data HostControl::lay_out(Rollout* ro, HWND parent, int current_y) {
    layout_data pos;
    setup_layout(ro, &pos, current_y);
    measure(parent, caption_text(), pos);
    process_layout_params_aligned(this, ro, &pos, Name::intern(kind_.align), takes_height());
    return pos;
}

// Makes no windows. The null parent is enough because measuring needs a device context only.
bool HostControl::plan_layout(Rollout* ro, int current_y, layout_data& pos) {
    pos = lay_out(ro, nullptr, current_y);
    return true;
}

BOOL HostControl::handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) {
    // For a notification from a control, lParam is the sending window and the high word of wParam
    // the code. Other messages go to on_message, which refuses them unless a subclass overrides
    // it.
    if (message == WM_COMMAND) return on_notification(ro, reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    return on_message(ro, message, wParam, lParam);
}

void HostControl::apply_enabled_state() {
    for (HWND w : windows()) EnableWindow(w, enabled);
}

// Drops the handles once the control has no window. Loops over windows() therefore do nothing for
// a closed control, whereas windows_ itself may still hold old handles and needs a
// control_window() test first.
const std::vector<HWND>& HostControl::windows() {
    if (!control_window()) windows_.clear();
    return windows_;
}

// A getter finds the property's name in arg_list[0]; a setter finds the value there and the name
// in arg_list[1]. Names are interned, so comparing pointers is enough.
Value* HostControl::get_property(Value** arg_list, int count) {
    if (arg_list[0] == Name::intern("tooltip")) return new (GC_IN_HEAP) String(tooltip_text().c_str());
    return RolloutControl::get_property(arg_list, count);
}

Value* HostControl::set_property(Value** arg_list, int count) {
    Value* prop = arg_list[1];
    if (prop == Name::intern("tooltip")) {
        // Stored even while a tooltip window is open, because that window's text is gone at the
        // next opening; from then on this value takes precedence over the declared one.
        tooltip_ = new (GC_IN_HEAP) String(arg_list[0]->to_string());
        // Three cases: an open tooltip window has its texts replaced; an open control without one
        // gets its tools added; for a closed control windows() is empty, so the text is just kept
        // for the next opening.
        if (tooltip_window_ && control_window()) {
            std::string text = tooltip_->to_string();
            for (HWND w : windows_) {
                TOOLINFOA ti = tool_info(parent_, w, 0, &text[0]);
                SendMessageA(tooltip_window_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
            }
        } else {
            for (HWND w : windows()) add_tooltip(w);
        }
        return arg_list[0];
    }
    if (prop == Name::intern("visible")) {
        // The member is set with or without windows, as create_control_windows reads it when the
        // rollout opens again.
        visible = arg_list[0]->to_bool();
        for (HWND w : windows()) ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
        return arg_list[0];
    }
    return RolloutControl::set_property(arg_list, count);
}

void HostControl::on_input(HWND, UINT, WPARAM) {}

std::string HostControl::caption_text() {
    // to_string is used only on a String; another kind of value, such as a number, is shown in its
    // printed form.
    return caption->tag == &String_class ? caption->to_string() : printed_form(caption);
}

// Sizes the control from its text and its kind. A button whose caption is 30 pixels wide becomes
// 30 + 16 = 46 wide and 21 high. A label, with padding 0 and height 0, is exactly as large as its
// text. A negative padding keeps the width that setup_layout gave.
void HostControl::measure(HWND parent, const std::string& text, layout_data& pos) {
    SIZE size = text_size(parent, text);
    if (kind_.pad_width >= 0) pos.width = size.cx + kind_.pad_width;
    pos.height = kind_.height > 0 ? kind_.height : size.cy;
}

void HostControl::create_windows(const std::string& text, const layout_data& pos) {
    add_window(kind_.window_class, text, kind_.style, control_ID, pos.left, pos.top, pos.width, pos.height);
}

BOOL HostControl::on_notification(Rollout* ro, HWND, WORD code) {
    // Several kinds share this method and the Button window class. Only the plain button raises
    // `pressed`; a click on a pick, map or material button is left unhandled.
    if (kind_.cls != &ButtonControl_class || code != BN_CLICKED) return FALSE;
    event(ro, "pressed");
    return TRUE;
}

BOOL HostControl::on_message(Rollout*, UINT, WPARAM, LPARAM) { return FALSE; }

HWND HostControl::add_window(const char* window_class, const std::string& text, DWORD style, WORD id, int left, int top,
                             int width, int height, DWORD ex_style) {
    // For a child window the menu argument carries the control's ID. Window positions are relative
    // to the parent's client area.
    HWND hwnd = CreateWindowExA(ex_style, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, left, top, width,
                                height, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (!hwnd) throw RuntimeError(std::string("Cannot create a ") + window_class + " window");
    // This is the font text_size measures with. Another font here would make captions too wide or
    // too narrow for the computed sizes.
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ui_font()), FALSE);
    // Creation order is kept because add_tooltip ties the life of the tooltip window to the first
    // entry.
    windows_.push_back(hwnd);
    return hwnd;
}

// Labels take no_control_id so that control_ID stays with the control's main window.
HWND HostControl::add_label(const std::string& text, int left, int top, int width, int height) {
    return add_window("Static", text, SS_LEFT, no_control_id, left, top, width, height);
}

void HostControl::watch_input(HWND hwnd) {
    // The control's pointer comes back as the data of input_subclass. Procedure and id together
    // identify a subclass, so watching the same window again replaces the entry and does not
    // report input twice.
    SetWindowSubclass(hwnd, input_subclass, 1, reinterpret_cast<DWORD_PTR>(this));
}

void HostControl::add_tooltip(HWND hwnd) {
    std::string text = tooltip_text();
    // The control's windows share one tooltip window, made when the first tool is added.
    if (!tooltip_window_) {
        tooltip_window_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                          parent_, nullptr, instance_, nullptr);
        // A tooltip is optional: if its window cannot be made, the control goes on without one,
        // unlike in add_window, where failure raises an error.
        if (!tooltip_window_) return;
        SetWindowSubclass(windows_.front(), tooltip_keeper, 0, reinterpret_cast<DWORD_PTR>(tooltip_window_));
    }
    // TTF_SUBCLASS lets the tooltip window watch the mouse over hwnd by itself, so no messages
    // have to be relayed to it.
    TOOLINFOA ti = tool_info(parent_, hwnd, TTF_SUBCLASS, &text[0]);
    SendMessageA(tooltip_window_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
}

// The text the control's tooltip window shows while open.
std::string HostControl::tooltip_text() {
    if (tooltip_window_ && control_window()) {
        char buffer[1024] = "";
        TOOLINFOA ti = tool_info(parent_, control_window(), 0, buffer);
        SendMessageA(tooltip_window_, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&ti));
        return buffer;
    }
    // A text assigned by script wins over the declared one. A declared tooltip that is not a
    // String counts as none, and the result is then empty.
    if (tooltip_) return tooltip_->to_string();
    Value* declared = param("tooltip", &String_class, nullptr);
    return declared ? declared->to_string() : std::string();
}

void HostControl::gc_trace() {
    RolloutControl::gc_trace();
    // Without this mark an assigned text could be collected while the control still points to it.
    gc_mark(tooltip_);
}

// Looks up a declared parameter and answers def when it is missing or has the wrong class; a wrong
// class raises no error. A null cls accepts any value. An Integer passes where a Float is asked
// for, so 5 is accepted like 5.0, but it keeps its Integer tag and the caller has to convert it.
Value* HostControl::param(const char* key, ValueMetaClass* cls, Value* def) {
    Value* v = _get_control_param(control_params, control_param_count, Name::intern(key));
    if (v == unsupplied || (cls && v->tag != cls && !(cls == &Float_class && v->tag == &Integer_class))) return def;
    return v;
}

// Asks for any class because Integer and Float both serve. A String such as "80" is not converted
// and gives def.
int HostControl::int_param(const char* key, int def) {
    Value* v = param(key, nullptr, nullptr);
    return v && (v->tag == &Integer_class || v->tag == &Float_class) ? v->to_int() : def;
}

float HostControl::float_param(const char* key, float def) {
    Value* v = param(key, &Float_class, nullptr);
    return v ? v->to_float() : def;
}

// Accepts a Color or a Point3 and answers a ColorValue for both, so callers handle one type. Null
// means that nothing usable was declared.
Value* HostControl::colour_param(const char* key) {
    Value* v = param(key, nullptr, nullptr);
    if (!v || (v->tag != &Color_class && v->tag != &Point3_class)) return nullptr;
    Point3 p = v->to_point3();
    return ColorValue::intern(p.x, p.y, p.z);
}

Value* HostControl::event(Rollout* ro, const char* event_name, Value* arg) {
    ScopedAllocFrame frame;  // the argument is often new, and interning the event's name may collect
    if (arg) root_in_frame(arg);
    // The handler gets a pointer to this function's own parameter, which is valid only during the
    // call. Without an argument it gets null and a count of 0.
    return run_event_handler(ro, Name::intern(event_name), arg ? &arg : nullptr, arg ? 1 : 0);
}

// ---- the one-window kinds ----

namespace {

// Besides naming the kinds for scripts, these objects are compared by address where one C++ class
// serves several kinds, as in picks().
ValueMetaClass CheckBoxControl_class("CheckBoxControl", &RolloutControl_class);
ValueMetaClass CheckButtonControl_class("CheckButtonControl", &RolloutControl_class);
ValueMetaClass PickerControl_class("PickerControl", &RolloutControl_class);
ValueMetaClass MapButtonControl_class("MapButtonControl", &RolloutControl_class);
ValueMetaClass MtlButtonControl_class("MtlButtonControl", &RolloutControl_class);
ValueMetaClass GroupBoxControl_class("GroupBoxControl", &RolloutControl_class);
ValueMetaClass LabelControl_class("LabelControl", &RolloutControl_class);
ValueMetaClass EditTextControl_class("EditTextControl", &RolloutControl_class);

// After the style come the alignment, the width added to the caption and the height. In the last
// two, -1 means that the layout decides the width and 0 that the text decides the height.
const ControlKind button_kind{&ButtonControl_class, "Button", WS_TABSTOP | BS_PUSHBUTTON, "center", 16, 21};
const ControlKind checkbox_kind{&CheckBoxControl_class, "Button", WS_TABSTOP | BS_AUTOCHECKBOX, "left", 20, 15};
// BS_PUSHLIKE only changes the look: the window is still a check box, so CheckControl can read and
// set its state with the same messages.
const ControlKind checkbutton_kind{
    &CheckButtonControl_class, "Button", WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, "center", 16, 21};
const ControlKind pickbutton_kind{&PickerControl_class, "Button", WS_TABSTOP | BS_PUSHBUTTON, "center", 16, 21};
const ControlKind mapbutton_kind{&MapButtonControl_class, "Button", WS_TABSTOP | BS_PUSHBUTTON, "center", 16, 21};
const ControlKind mtlbutton_kind{&MtlButtonControl_class, "Button", WS_TABSTOP | BS_PUSHBUTTON, "center", 16, 21};
const ControlKind groupbox_kind{&GroupBoxControl_class, "Button", BS_GROUPBOX, "left", -1, 40};
const ControlKind label_kind{&LabelControl_class, "Static", SS_LEFT, "center", 0, 0};
const ControlKind edittext_kind{
    &EditTextControl_class, "Edit", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, "left", -1, 18};

// Buttons that may show the up image of `images:` instead of their caption.
class ImageButton : public HostControl {
public:
    using HostControl::HostControl;

protected:
    void measure(HWND parent, const std::string& text, layout_data& pos) override {
        // The caption's size is computed first and remains in force if there is no image or its
        // dimensions cannot be read.
        HostControl::measure(parent, text, pos);
        if (Value* images = param("images", &Array_class, nullptr)) {
            image_ = button_image(static_cast<Array*>(images));
            BITMAP bm{};
            if (image_ && GetObjectA(image_.get(), sizeof bm, &bm)) {
                // Three pixels are left on each side for the button's edge: a 24 by 24 image gives
                // a 30 by 30 button.
                pos.width = bm.bmWidth + 6;
                pos.height = bm.bmHeight + 6;
            }
        }
    }

    void create_windows(const std::string& text, const layout_data& pos) override {
        // image_ was filled by measure during the layout just before. The style is needed as well
        // as BM_SETIMAGE below for the button to draw the bitmap in place of its text.
        DWORD style = kind_.style | (image_ ? BS_BITMAP : 0);
        HWND w = add_window(kind_.window_class, text, style, control_ID, pos.left, pos.top, pos.width, pos.height);
        if (image_) SendMessageA(w, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image_.get()));
        // Other buttons are not subclassed, so on_input is never reached for a plain button or a
        // check button.
        if (picks()) watch_input(w);
    }

    // Pick, map and material buttons raise `rightclick`; picking itself
    // (an object, a map or a material browser) finds nothing in this
    // host, so `picked` never comes.
    void on_input(HWND, UINT message, WPARAM) override {
        // input_subclass also sends left-button and focus messages here, and they are ignored. The
        // event comes on release, after the window has done its own work.
        if (message == WM_RBUTTONUP) event(parent_rollout, "rightclick");
    }

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        // For the other kinds these names are ordinary unknown properties and go on to the base
        // class.
        if (picks() &&
            (prop == Name::intern("object") || prop == Name::intern("map") || prop == Name::intern("material")))
            return undefined;
        return HostControl::get_property(arg_list, count);
    }

    bool picks() const {
        ValueMetaClass* c = kind_.cls;
        return c == &PickerControl_class || c == &MapButtonControl_class || c == &MtlButtonControl_class;
    }

private:
    GdiObject<HBITMAP> image_;  // the shown image; the button does not own it
};

// checkbox and checkButton: a state that `checked:` declares.
class CheckControl : public ImageButton {
public:
    using ImageButton::ImageButton;

    // `checked` and `state` are two names for one value. An open control answers from its window,
    // which also knows the user's clicks; a closed one answers with the declared value.
    Value* get_property(Value** arg_list, int count) override {
        if (!is_state(arg_list[0])) return ImageButton::get_property(arg_list, count);
        HWND w = control_window();
        return bool_result(w ? SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED : declared_state());
    }

    Value* set_property(Value** arg_list, int count) override {
        if (!is_state(arg_list[1])) return ImageButton::set_property(arg_list, count);
        BOOL state = arg_list[0]->to_bool();
        // BM_SETCHECK sends no BN_CLICKED, so a script that sets the state does not trigger its
        // own `changed` handler.
        if (HWND w = control_window()) SendMessageA(w, BM_SETCHECK, state ? BST_CHECKED : BST_UNCHECKED, 0);
        return arg_list[0];
    }

protected:
    void create_windows(const std::string& text, const layout_data& pos) override {
        ImageButton::create_windows(text, pos);
        // A window style cannot express an initial check, so it is set once the window exists.
        if (declared_state()) SendMessageA(control_window(), BM_SETCHECK, BST_CHECKED, 0);
    }

    BOOL on_notification(Rollout* ro, HWND, WORD code) override {
        if (code != BN_CLICKED) return FALSE;
        // An automatic check box switches itself before it sends BN_CLICKED, so the state read
        // here is already the new one.
        event(ro, "changed", bool_result(SendMessageA(control_window(), BM_GETCHECK, 0, 0) == BST_CHECKED));
        return TRUE;
    }

private:
    static bool is_state(Value* prop) { return prop == Name::intern("checked") || prop == Name::intern("state"); }

    bool declared_state() { return param("checked", &Boolean_class, false_value)->to_bool(); }
};

// An edit box with its caption in a label to its left; `fieldWidth:`
// sets the box's width, `readOnly:` keeps the user from typing.
class EditTextControl : public HostControl {
public:
    EditTextControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(edittext_kind, name, caption, props, count) {}

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        // Answered from the member, because the text of the main window is the box's content and
        // not its caption.
        if (prop == n_caption) return caption;
        if (prop == Name::intern("readOnly")) {
            HWND w = control_window();
            // EM_SETREADONLY changes the style bit of the window, so reading the style shows later
            // changes as well as the declared value.
            return bool_result(w ? (GetWindowLongA(w, GWL_STYLE) & ES_READONLY) != 0 : declared_read_only());
        }
        if (prop != n_text) return HostControl::get_property(arg_list, count);
        HWND w = control_window();
        return new (GC_IN_HEAP) String(w ? window_text(w).c_str() : declared_text().c_str());
    }

    Value* set_property(Value** arg_list, int count) override {
        if (arg_list[1] == Name::intern("readOnly")) {
            BOOL state = arg_list[0]->to_bool();
            if (HWND w = control_window()) SendMessageA(w, EM_SETREADONLY, state, 0);
            return arg_list[0];
        }
        if (arg_list[1] != n_text) return HostControl::set_property(arg_list, count);
        const char* text = arg_list[0]->to_string();
        if (HWND w = control_window()) {
            // Only the user's edits raise `changed`.
            setting_text_ = true;
            // The edit box can send EN_CHANGE from inside this call, before it returns, so the
            // flag has to be up for just this long.
            SetWindowTextA(w, text);
            setting_text_ = false;
        }
        return arg_list[0];
    }

protected:
    // The caption to the left, or above with labelOnTop:; a height: over
    // one line makes a box of several lines.
    void measure(HWND parent, const std::string& text, layout_data& pos) override {
        // Only the width from the base class matters here; its height is replaced below.
        HostControl::measure(parent, text, pos);
        bool on_top = param("labelOnTop", &Boolean_class, false_value)->to_bool();
        // At most one of the two label sizes is non-zero, and both are zero without a caption;
        // create_windows uses them to decide whether and where to make a label. A caption 40 wide
        // gives a label of 44 beside the box; placed on top, a caption 13 high gives 15.
        label_width_ = text.empty() || on_top ? 0 : text_size(parent, text).cx + 4;
        label_height_ = text.empty() || !on_top ? 0 : caption_height(parent) + 2;
        int field = int_param("fieldWidth", 0);
        // Widens the control so that the box itself gets the requested width: with a label of 44,
        // fieldWidth:100 makes 144. Without a positive value the width from the layout stands and
        // the label takes its share of it.
        if (field > 0) pos.width = label_width_ + field;
        int box_height = int_param("height", kind_.height);
        // The standard height is 18, so the limit is 36: height:36 still makes a one-line box,
        // height:37 one of several lines.
        multiline_ = box_height > 2 * kind_.height;
        pos.height = label_height_ + box_height;
    }

    bool takes_height() override { return false; }  // height: is the box's, below a label on top

    void create_windows(const std::string& text, const layout_data& pos) override {
        if (label_width_) add_label(text, pos.left, pos.top + 2, label_width_, pos.height);
        // The 2 taken off is the gap that measure added between the caption and the box.
        if (label_height_) add_label(text, pos.left, pos.top, pos.width, label_height_ - 2);
        // Filling in the declared text must not pass for an edit by the user, so the flag covers
        // the creation of the window.
        setting_text_ = true;
        DWORD style = kind_.style | (declared_read_only() ? ES_READONLY : 0) |
                      (multiline_ ? ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL : 0);
        // The box takes what the label leaves. With a label of 44 in a width of 144, it starts 44
        // to the right and is 100 wide; with a label on top, the same is done with top and height.
        HWND edit = add_window("Edit", declared_text(), style, control_ID, pos.left + label_width_,
                               pos.top + label_height_, pos.width - label_width_, pos.height - label_height_);
        setting_text_ = false;
        // input_subclass swallows Enter, which a box of several lines needs for its line breaks.
        // Such a box therefore raises no `entered`.
        if (!multiline_) watch_input(edit);
    }

    // Enter in a one-line box.
    void on_input(HWND hwnd, UINT message, WPARAM) override {
        // WM_CHAR arrives here only for Enter, so the character is not tested again. Mouse and
        // focus messages also arrive and are ignored.
        if (message == WM_CHAR) event(parent_rollout, "entered", new (GC_IN_HEAP) String(window_text(hwnd).c_str()));
    }

    BOOL on_notification(Rollout* ro, HWND, WORD code) override {
        if (code != EN_CHANGE) return FALSE;
        // The notification counts as handled, but the script hears nothing of a text it set
        // itself.
        if (setting_text_) return TRUE;
        event(ro, "changed", new (GC_IN_HEAP) String(window_text(control_window()).c_str()));
        return TRUE;
    }

private:
    std::string declared_text() {
        Value* v = param("text", &String_class, nullptr);
        return v ? v->to_string() : std::string();
    }
    bool declared_read_only() { return param("readOnly", &Boolean_class, false_value)->to_bool(); }

    int label_width_ = 0, label_height_ = 0;
    bool multiline_ = false;
    bool setting_text_ = false;
};

}  // namespace

// Defined outside the unnamed namespace because HostControl::on_notification, further up, also
// refers to it. The kinds take only its address, so it may be defined after them.
ValueMetaClass ButtonControl_class("ButtonControl", &RolloutControl_class);

create_fn builtin_control_factory(Value* keyword) {
    struct Entry {
        const char* keyword;
        create_fn factory;
    };
    // Keywords that share a C++ class differ by their kind alone. A new kind of button needs a
    // ControlKind and an entry here, and a place in picks() if it should raise `rightclick`.
    static const Entry entries[] = {
        {"button", make_kind<button_kind, ImageButton>},
        {"checkbox", make_kind<checkbox_kind, CheckControl>},
        {"checkButton", make_kind<checkbutton_kind, CheckControl>},
        {"pickButton", make_kind<pickbutton_kind, ImageButton>},
        {"mapButton", make_kind<mapbutton_kind, ImageButton>},
        {"materialButton", make_kind<mtlbutton_kind, ImageButton>},
        {"groupBox", make_kind<groupbox_kind>},
        {"label", make_kind<label_kind>},
        {"edittext", make_control<EditTextControl>},
    };
    for (const Entry& e : entries)
        if (keyword == Name::intern(e.keyword)) return e.factory;
    // A keyword not in the table is passed on, so this function does not itself decide that a
    // keyword is unknown.
    return standard_control_factory(keyword);
}
