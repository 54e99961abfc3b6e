// The host's own rollout controls: button, checkbox, groupBox, label and
// edittext, each one system control window (edittext adds its caption).

#include "gdi_handles.h"
#include "rollout_host.h"

#include "maxscript/values.h"

namespace {

// Turns rollout keywords into system controls and their notifications into script events.
// builtin_control_factory picks a creation function for a keyword; the control it makes later
// measures its caption, settles its layout and creates its windows in create_control_windows.
// WM_COMMAND messages come back through handle_control_message to on_notification, which runs the
// script's handler. Button, group box and label differ only in their ControlKind entry, while the
// check box and edit box override the window, notification and property steps. Those two read
// their state from the live window when there is one and from the declared parameter otherwise.
ValueMetaClass ButtonControl_class("ButtonControl", &RolloutControl_class);
ValueMetaClass CheckBoxControl_class("CheckBoxControl", &RolloutControl_class);
ValueMetaClass GroupBoxControl_class("GroupBoxControl", &RolloutControl_class);
ValueMetaClass LabelControl_class("LabelControl", &RolloutControl_class);
ValueMetaClass EditTextControl_class("EditTextControl", &RolloutControl_class);

// A stock object belongs to the system, so no caller has to delete it.
HFONT ui_font() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// Measures with the font that create_child gives the controls. Without selecting it, the DC's own
// font would be measured and default widths would not fit the captions.
SIZE text_size(HWND hwnd, const std::string& text) {
    WindowDC dc(hwnd);
    ScopedSelect font(dc.get(), ui_font());
    SIZE size{};
    GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size;
}

HWND create_child(HWND parent, HINSTANCE instance, const char* window_class, const std::string& text, DWORD style,
                  DWORD ex_style, int id, int left, int top, int width, int height) {
    // For a child window the menu argument carries the control ID, which Windows puts in the low
    // word of WM_COMMAND's wParam.
    HWND hwnd = CreateWindowExA(ex_style, window_class, text.c_str(), WS_CHILD | WS_VISIBLE | style, left, top, width,
                                height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    // Throwing here means that callers never receive a null window.
    if (!hwnd) throw RuntimeError(std::string("Cannot create a ") + window_class + " window");
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(ui_font()), FALSE);
    return hwnd;
}

// What sets the kinds apart.
struct ControlKind {
    ValueMetaClass* cls;
    const char* window_class;
    DWORD style;
    bool centred;    // default alignment #center instead of #left
    int pad_width;   // default width: the caption's width plus this; -1: the full row
    int height;      // default height; 0: the caption's height
};

const ControlKind button_kind{&ButtonControl_class, "Button", WS_TABSTOP | BS_PUSHBUTTON, true, 16, 21};
const ControlKind checkbox_kind{&CheckBoxControl_class, "Button", WS_TABSTOP | BS_AUTOCHECKBOX, false, 20, 15};
// No WS_TABSTOP here or on the label, as neither takes keyboard input.
const ControlKind groupbox_kind{&GroupBoxControl_class, "Button", BS_GROUPBOX, false, -1, 40};
const ControlKind label_kind{&LabelControl_class, "Static", SS_LEFT, true, 0, 0};
const ControlKind edittext_kind{&EditTextControl_class, "Edit", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, false, -1, 18};

class HostControl : public RolloutControl {
public:
    HostControl(const ControlKind& kind, Value* name, Value* caption, Value** props, int count)
        : RolloutControl(name, caption, props, count, kind.cls), kind_(kind) {}

    // Fills pos in stages: the rollout's layout first, then this kind's default size, then the
    // control's layout parameters. create_windows must come last because it uses the final
    // rectangle.
    void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) override {
        next_id();
        parent_rollout = ro;
        std::string text = caption_text();
        layout_data pos;
        setup_layout(ro, &pos, current_y);
        SIZE size = text_size(parent, text);
        // A button whose caption measures 50 pixels becomes 66 wide and 21 high. A label adds
        // nothing and takes the caption's own size, and a kind with -1 keeps the width that
        // setup_layout gave.
        if (kind_.pad_width >= 0) pos.width = size.cx + kind_.pad_width;
        pos.height = kind_.height > 0 ? kind_.height : size.cy;
        process_layout_params_aligned(this, ro, &pos, Name::intern(kind_.centred ? "center" : "left"));
        create_windows(parent, instance, text, pos);
    }

    const char* control_window_class() override { return kind_.window_class; }

    BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM) override {
        if (message != WM_COMMAND) return FALSE;
        // The high word of wParam is the notification code, such as BN_CLICKED or EN_CHANGE.
        return on_notification(ro, HIWORD(wParam));
    }

protected:
    // A caption that is not a string is shown in its printed form.
    std::string caption_text() { return caption->tag == &String_class ? caption->to_string() : printed_form(caption); }

    virtual void create_windows(HWND parent, HINSTANCE instance, const std::string& text, const layout_data& pos) {
        create_child(parent, instance, kind_.window_class, text, kind_.style, 0, control_ID, pos.left, pos.top,
                     pos.width, pos.height);
    }

    // A notification code of the control's WM_COMMAND; TRUE when handled.
    virtual BOOL on_notification(Rollout* ro, WORD code) {
        // This base version also serves the group box and the label, which raise no events, so the
        // kind is tested along with the code.
        if (kind_.cls != &ButtonControl_class || code != BN_CLICKED) return FALSE;
        run_event_handler(ro, n_pressed, nullptr, 0);
        return TRUE;
    }

    // A reference, so the kind must outlive the control; the constants above last as long as the
    // process.
    const ControlKind& kind_;
};

class CheckBoxControl : public HostControl {
public:
    CheckBoxControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(checkbox_kind, name, caption, props, count) {}

    Value* get_property(Value** arg_list, int count) override {
        if (!is_state(arg_list[0])) return HostControl::get_property(arg_list, count);
        HWND w = control_window();
        return bool_result(w ? SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED : declared_state());
    }

    Value* set_property(Value** arg_list, int count) override {
        if (!is_state(arg_list[1])) return HostControl::set_property(arg_list, count);
        BOOL state = arg_list[0]->to_bool();
        // BM_SETCHECK sends no BN_CLICKED, so a change made by script does not run the `changed`
        // handler.
        if (HWND w = control_window()) SendMessageA(w, BM_SETCHECK, state ? BST_CHECKED : BST_UNCHECKED, 0);
        return arg_list[0];
    }

protected:
    void create_windows(HWND parent, HINSTANCE instance, const std::string& text, const layout_data& pos) override {
        HostControl::create_windows(parent, instance, text, pos);
        // The base call must come first, as the check mark is set on the window it creates. A new
        // check box starts unchecked, so only a true state needs a message.
        if (declared_state()) SendMessageA(control_window(), BM_SETCHECK, BST_CHECKED, 0);
    }

    BOOL on_notification(Rollout* ro, WORD code) override {
        if (code != BN_CLICKED) return FALSE;
        // BS_AUTOCHECKBOX flips the mark before it notifies, so this reads the new state, not the
        // one before the click.
        Value* state = bool_result(SendMessageA(control_window(), BM_GETCHECK, 0, 0) == BST_CHECKED);
        run_event_handler(ro, n_changed, &state, 1);
        return TRUE;
    }

private:
    // Both names stand for the same state, for reading and for writing.
    static bool is_state(Value* prop) { return prop == Name::intern("checked") || prop == Name::intern("state"); }

    bool declared_state() {
        Value* v = control_param_or_default(checked, false_value);
        // The tag is tested before the conversion, so a parameter that is not a Boolean counts as
        // unchecked.
        return v->tag == &Boolean_class && v->to_bool();
    }
};

// An edit box with its caption in a label to its left (the label has the
// dialog manager's "no id", 0xFFFF).
class EditTextControl : public HostControl {
public:
    EditTextControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(edittext_kind, name, caption, props, count) {}

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        // The caption is not in the edit window, whose text is the user's input, so it is answered
        // from the field.
        if (prop == n_caption) return caption;
        if (prop != n_text) return HostControl::get_property(arg_list, count);
        HWND w = control_window();
        return new (GC_IN_HEAP) String(w ? window_text(w).c_str() : declared_text().c_str());
    }

    Value* set_property(Value** arg_list, int count) override {
        if (arg_list[1] != n_text) return HostControl::set_property(arg_list, count);
        const char* text = arg_list[0]->to_string();
        if (HWND w = control_window()) {
            // Only the user's edits raise `changed`.
            setting_text_ = true;
            // The edit control sends EN_CHANGE from inside this call, so on_notification sees the
            // flag still set.
            SetWindowTextA(w, text);
            setting_text_ = false;
        }
        return arg_list[0];
    }

protected:
    void create_windows(HWND parent, HINSTANCE instance, const std::string& text, const layout_data& pos) override {
        // The label takes its width out of the control's own: with pos.width 200 and a caption 46
        // wide, label_width is 50 and the edit box gets the remaining 150. An empty caption makes
        // no label and leaves the box the full width.
        int label_width = text.empty() ? 0 : text_size(parent, text).cx + 4;
        if (label_width)
            create_child(parent, instance, "Static", text, SS_LEFT, 0, 0xFFFF, pos.left, pos.top + 2, label_width,
                         pos.height);
        // Covers creation as well, so that filling in the declared text cannot run the script's
        // handler.
        setting_text_ = true;
        create_child(parent, instance, "Edit", declared_text(), kind_.style, 0, control_ID, pos.left + label_width,
                     pos.top, pos.width - label_width, pos.height);
        setting_text_ = false;
    }

    BOOL on_notification(Rollout* ro, WORD code) override {
        if (code != EN_CHANGE) return FALSE;
        // Reports the notification as handled, but runs no handler for a change made by code.
        if (setting_text_) return TRUE;
        Value* text = new (GC_IN_HEAP) String(window_text(control_window()).c_str());
        run_event_handler(ro, n_changed, &text, 1);
        return TRUE;
    }

private:
    std::string declared_text() {
        Value* v = control_param(text);
        // A text parameter that is missing or not a string leaves the box empty.
        return v->tag == &String_class ? v->to_string() : std::string();
    }

    bool setting_text_ = false;
};

// The kind is a template argument, so each kind gets a function of its own with the plain
// create_fn signature, which has no room for a kind.
template <const ControlKind& kind>
RolloutControl* make_host_control(Value* name, Value* caption, Value** props, int count) {
    return new (GC_IN_HEAP) HostControl(kind, name, caption, props, count);
}

template <class T>
RolloutControl* make_control(Value* name, Value* caption, Value** props, int count) {
    return new (GC_IN_HEAP) T(name, caption, props, count);
}

}  // namespace

// Returns null for a keyword that is not one of these controls, so the caller must test the result
// before calling it.
create_fn builtin_control_factory(Value* keyword) {
    if (keyword == Name::intern("button")) return make_host_control<button_kind>;
    if (keyword == Name::intern("checkbox")) return make_control<CheckBoxControl>;
    if (keyword == Name::intern("groupBox")) return make_host_control<groupbox_kind>;
    if (keyword == Name::intern("label")) return make_host_control<label_kind>;
    if (keyword == Name::intern("edittext")) return make_control<EditTextControl>;
    return nullptr;
}
