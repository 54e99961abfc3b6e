// Controls that hold a number or a colour: spinner, slider, progressBar
// and colorPicker.

#include "host_controls.h"

#include "maxscript/streams.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

ValueMetaClass SpinnerControl_class("SpinnerControl", &RolloutControl_class);
ValueMetaClass SliderControl_class("SliderControl", &RolloutControl_class);
ValueMetaClass ProgressBarControl_class("ProgressBarControl", &RolloutControl_class);
ValueMetaClass ColorPickerControl_class("ColorPickerControl", &RolloutControl_class);

const ControlKind spinner_kind{&SpinnerControl_class, "Edit", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, "right", 0, 16};
const ControlKind slider_kind{&SliderControl_class, TRACKBAR_CLASSA, WS_TABSTOP | TBS_AUTOTICKS, "left", -1, 25};
const ControlKind progressbar_kind{&ProgressBarControl_class, PROGRESS_CLASSA, 0, "left", -1, 10};
const ControlKind colorpicker_kind{&ColorPickerControl_class, "Button", WS_TABSTOP | BS_OWNERDRAW, "left", 0, 16};

constexpr int arrows_width = 12;

Value* point3(float x, float y, float z) { return new (GC_IN_HEAP) Point3Value(x, y, z); }

// A number kept within range:[min, max, value], as #integer or #float.
class RangedControl : public HostControl {
public:
    // Reads range: as a point whose x and y are the limits and z the starting value; without one
    // the control runs from 0 to 100 and starts at 0. The limits are put in order because
    // std::clamp needs the lower one first: range:[10,0,5] gives 0 to 10 at 5.
    RangedControl(const ControlKind& kind, Value* name, Value* caption, Value** props, int count)
        : HostControl(kind, name, caption, props, count) {
        Value* range = param("range", &Point3_class, nullptr);
        Point3 r = range ? range->to_point3() : Point3{0, 100, 0};
        min_ = std::min(r.x, r.y);
        max_ = std::max(r.x, r.y);
        // Must be set before clamped runs on the next line, since clamped rounds by it. A control
        // without type: #integer holds a float.
        integer_ = param("type", &Name_class, nullptr) == Name::intern("integer");
        value_ = clamped(r.z);
    }

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (prop == Name::intern("value")) return number();
        if (prop == Name::intern("range")) return point3(min_, max_, value_);
        return HostControl::get_property(arg_list, count);
    }

    // The new value arrives in arg_list[0] and the property name in arg_list[1], whereas
    // get_property finds the name in arg_list[0]. Neither branch raises `changed`; that is left to
    // user_value. The fields hold the state, so a property can be set before the windows exist,
    // and the display is updated only when there is one.
    Value* set_property(Value** arg_list, int count) override {
        Value* prop = arg_list[1];
        if (prop == Name::intern("value")) {
            value_ = clamped(arg_list[0]->to_float());
        } else if (prop == Name::intern("range")) {
            Point3 r = arg_list[0]->to_point3();
            min_ = std::min(r.x, r.y);
            max_ = std::max(r.x, r.y);
            // The new limits must be stored before value_ is clamped to them, and range_changed
            // must come before show_value: a slider needs its new step count before its position
            // is set.
            value_ = clamped(r.z);
            range_changed();
        } else {
            return HostControl::set_property(arg_list, count);
        }
        if (control_window()) show_value();
        return arg_list[0];
    }

protected:
    // Cuts v to the limits, then rounds it for an integer control. With limits 0 and 100, 7.6
    // becomes 8 as an integer and stays 7.6 as a float, while 250 becomes 100 in both.
    float clamped(float v) const {
        v = std::clamp(v, min_, max_);
        return integer_ ? std::round(v) : v;
    }
    Value* number() const {
        return integer_ ? static_cast<Value*>(Integer::intern(static_cast<int>(value_))) : Float::intern(value_);
    }
    // Takes a new value from the user; raises `changed` when it differs.
    void user_value(Rollout* ro, float v) {
        // Clamping comes before the comparison, so 150 typed into a 0 to 100 control that already
        // holds 100 raises no event. The display is rewritten even then, which replaces the typed
        // 150. value_ is stored before the event, so a handler that reads the property gets the
        // new number.
        v = clamped(v);
        bool differs = v != value_;
        value_ = v;
        show_value();
        if (differs) event(ro, "changed", number());
    }

    virtual void show_value() = 0;
    // Called once new limits are stored, perhaps before a window exists, so an override has to
    // check for one. The spinner keeps this empty version because its text depends on value_
    // alone.
    virtual void range_changed() {}

    float min_, max_, value_;
    bool integer_;
};

// An edit field with up-down arrows and the caption to its left. The
// arrows step by scale:; Enter or leaving the field takes typed text.
class SpinnerControl : public RangedControl {
public:
    SpinnerControl(Value* name, Value* caption, Value** props, int count)
        : RangedControl(spinner_kind, name, caption, props, count) {
        // The base constructor has already set integer_, so the default step can follow the type:
        // 1 for integers, 0.1 for floats.
        scale_ = float_param("scale", integer_ ? 1.0f : 0.1f);
    }

    // Both the edit field and the arrows are watched, and hwnd tells them apart. On the arrows
    // only the button messages matter here; the steps themselves arrive in on_message as
    // UDN_DELTAPOS.
    void on_input(HWND hwnd, UINT message, WPARAM) override {
        Rollout* ro = parent_rollout;
        if (hwnd == arrows_) {
            if (message == WM_LBUTTONDOWN) event(ro, "buttondown");
            if (message != WM_LBUTTONUP) return;
            event(ro, "buttonup");
            event(ro, "entered");
            return;
        }
        if (message != WM_CHAR && message != WM_KILLFOCUS) return;
        std::string text = window_text(control_window());
        char* end = nullptr;
        float typed = std::strtof(text.c_str(), &end);
        // strtof leaves end at the start when it can read no number, so "abc" or an empty field is
        // replaced by the current value. Text after a number is ignored: "12mm" is taken as 12.
        if (end == text.c_str())
            show_value();
        else
            user_value(ro, typed);
        // Losing the focus takes the text too, but does not raise `entered`.
        if (message == WM_CHAR) event(ro, "entered");
    }

protected:
    void measure(HWND parent, const std::string& text, layout_data& pos) override {
        label_width_ = text.empty() ? 0 : text_size(parent, text).cx + 4;
        // With no caption and no fieldWidth: this is 0 + 45 + 12 = 57. create_windows subtracts
        // the same label and arrow widths to get the 45 for the edit field back, so the two sums
        // must be changed together.
        pos.width = label_width_ + int_param("fieldWidth", 45) + arrows_width;
        pos.height = kind_.height;
    }

    void create_windows(const std::string& text, const layout_data& pos) override {
        if (label_width_) add_label(text, pos.left, pos.top + 1, label_width_, pos.height);
        int field = pos.width - label_width_ - arrows_width;
        HWND edit =
            add_window("Edit", "", kind_.style, control_ID, pos.left + label_width_, pos.top, field, pos.height);
        // Without UDS_SETBUDDYINT the up-down control does not write its own position into the
        // edit field; show_value alone decides the text.
        arrows_ = add_window(UPDOWN_CLASSA, "", UDS_ARROWKEYS, control_ID, pos.left + pos.width - arrows_width, pos.top,
                             arrows_width, pos.height);
        // The arrows' own position is never shown: keep it far from its ends.
        SendMessageA(arrows_, UDM_SETRANGE32, -0x3FFFFFFF, 0x3FFFFFFF);
        SendMessageA(arrows_, UDM_SETPOS32, 0, 0);
        watch_input(edit);
        watch_input(arrows_);
        show_value();
    }

    // EN_CHANGE is reported as handled and nothing more, because it also comes when show_value
    // sets the text. Typed text is taken in on_input instead.
    BOOL on_notification(Rollout*, HWND, WORD code) override { return code == EN_CHANGE; }

    BOOL on_message(Rollout* ro, UINT message, WPARAM, LPARAM lParam) override {
        // The up-down control sends WM_VSCROLL as well as UDN_DELTAPOS. The step is applied on the
        // notification, so the scroll message is only marked as handled; acting on both would step
        // twice.
        if (message != WM_NOTIFY) return message == WM_VSCROLL;
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->hwndFrom != arrows_ || header->code != UDN_DELTAPOS) return FALSE;
        // iDelta is signed, so one formula serves both arrows: at 5.0 with a scale of 0.1, a delta
        // of -1 asks for 4.9. user_value then applies the limits.
        user_value(ro, value_ + reinterpret_cast<NMUPDOWN*>(lParam)->iDelta * scale_);
        return TRUE;
    }

    // The largest float has 39 digits before the point, so with sign, point and three decimals the
    // text still fits in 64 bytes.
    void show_value() override {
        char text[64];
        if (integer_)
            std::snprintf(text, sizeof text, "%d", static_cast<int>(value_));
        else
            std::snprintf(text, sizeof text, "%.3f", value_);
        SetWindowTextA(control_window(), text);
    }

private:
    float scale_;
    int label_width_ = 0;
    HWND arrows_ = nullptr;
};

// A track bar under its caption. Float ranges map onto 1000 steps.
class SliderControl : public RangedControl {
public:
    SliderControl(Value* name, Value* caption, Value** props, int count)
        : RangedControl(slider_kind, name, caption, props, count) {}

    void on_input(HWND, UINT message, WPARAM) override {
        if (message == WM_LBUTTONDOWN) event(parent_rollout, "buttondown");
        if (message == WM_LBUTTONUP) event(parent_rollout, "buttonup");
    }

protected:
    void measure(HWND parent, const std::string& text, layout_data& pos) override {
        // Kept for create_windows, which places the bar below the caption. Zero means no caption,
        // and then no label is made.
        caption_height_ = text.empty() ? 0 : caption_height(parent) + 2;
        pos.height = caption_height_ + kind_.height;
    }

    void create_windows(const std::string& text, const layout_data& pos) override {
        if (caption_height_) add_label(text, pos.left, pos.top, pos.width, caption_height_);
        bool vertical = param("orient", &Name_class, nullptr) == Name::intern("vertical");
        HWND bar = add_window(kind_.window_class, "", kind_.style | (vertical ? TBS_VERT : TBS_HORZ), control_ID,
                              pos.left, pos.top + caption_height_, pos.width, pos.height - caption_height_);
        watch_input(bar);
        // The range has to be set first: a track bar cuts a position to its current range, and its
        // default of 0 to 100 would cut a float slider's position of 500 to 100.
        range_changed();
        show_value();
    }

    BOOL on_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM) override {
        if (message != WM_HSCROLL && message != WM_VSCROLL) return FALSE;
        // TB_ENDTRACK only marks the end of a movement whose positions have already been taken.
        if (LOWORD(wParam) == TB_ENDTRACK) return TRUE;
        int position = static_cast<int>(SendMessageA(control_window(), TBM_GETPOS, 0, 0));
        // The reverse of show_value. For a float range of 0 to 10, position 250 gives 0 + 250 * 10
        // / 1000 = 2.5. user_value sets the bar's position again, but TBM_SETPOS sends no scroll
        // message, so this does not repeat.
        user_value(ro, min_ + position * (max_ - min_) / steps());
        return TRUE;
    }

    void show_value() override {
        float span = max_ - min_;
        // Equal limits leave no span to divide by, so the thumb stays at 0. Otherwise 2.5 in a
        // range of 0 to 10 gives 0.25 * 1000 = 250.
        int position = span > 0 ? static_cast<int>(std::lround((value_ - min_) / span * steps())) : 0;
        SendMessageA(control_window(), TBM_SETPOS, TRUE, position);
    }

    void range_changed() override {
        HWND bar = control_window();
        if (!bar) return;
        SendMessageA(bar, TBM_SETRANGEMIN, FALSE, 0);
        SendMessageA(bar, TBM_SETRANGEMAX, TRUE, steps());
        // ticks: is the number of intervals wanted, while TBM_SETTICFREQ takes the steps between
        // marks: 1000 steps and 10 ticks give a mark every 100. Both lower bounds of 1 matter: the
        // first prevents a division by zero, the second a frequency of 0 when there are fewer
        // steps than ticks, as in 5 / 10.
        int ticks = std::max(int_param("ticks", 10), 1);
        SendMessageA(bar, TBM_SETTICFREQ, std::max(steps() / ticks, 1), 0);
    }

private:
    // An integer slider has one step for each whole number, so each position is a value. The
    // minimum of 1 keeps the division in on_message valid when both limits are equal.
    int steps() const { return integer_ ? std::max(static_cast<int>(max_ - min_), 1) : 1000; }

    int caption_height_ = 0;
};

// A bar filled to value: percent (0 to 100) in color:. A click raises
// `clicked` with the percentage at the pointer.
class ProgressBarControl : public HostControl {
public:
    ProgressBarControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(progressbar_kind, name, caption, props, count) {
        percent_ = std::clamp(float_param("value", 0), 0.0f, 100.0f);
        color_ = colour_param("color");
    }

    Value* get_property(Value** arg_list, int count) override {
        if (arg_list[0] == Name::intern("value")) return Float::intern(percent_);
        if (arg_list[0] == n_color) return color_ ? color_ : undefined;
        return HostControl::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        // Out-of-range percentages are cut to 0 or 100 rather than refused. For a colour, only the
        // COLORREF of the given value is kept, wrapped again as a colour value.
        if (arg_list[1] == Name::intern("value"))
            percent_ = std::clamp(arg_list[0]->to_float(), 0.0f, 100.0f);
        else if (arg_list[1] == n_color)
            color_ = ColorValue::intern(arg_list[0]->to_colorref());
        else
            return HostControl::set_property(arg_list, count);
        show();
        return arg_list[0];
    }

    void on_input(HWND hwnd, UINT message, WPARAM) override {
        if (message != WM_LBUTTONDOWN) return;
        // The pointer is read from the screen and converted to the bar's client area. At x = 50 in
        // a bar 200 wide the event carries 25.0; a bar without width gives 0 instead of dividing
        // by zero.
        POINT p{};
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        RECT r{};
        GetClientRect(hwnd, &r);
        event(parent_rollout, "clicked", Float::intern(r.right > 0 ? 100.0f * p.x / r.right : 0.0f));
    }

    void gc_trace() override {
        HostControl::gc_trace();
        // color_ is a collected value held only by this field as far as the control goes, so it
        // must be marked here along with what the base class marks.
        gc_mark(color_);
    }

protected:
    void create_windows(const std::string&, const layout_data& pos) override {
        bool vertical = param("orient", &Name_class, nullptr) == Name::intern("vertical");
        HWND bar = add_window(kind_.window_class, "", vertical ? PBS_VERTICAL : 0, control_ID, pos.left, pos.top,
                              pos.width, pos.height);
        SendMessageA(bar, PBM_SETRANGE32, 0, 1000);
        watch_input(bar);
        show();
    }

private:
    void show() {
        HWND bar = control_window();
        if (!bar) return;
        // The bar runs from 0 to 1000, so tenths of a percent can be shown: 33.3 becomes 333.
        // Without a colour the bar keeps its default one.
        SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(std::lround(percent_ * 10)), 0);
        if (color_) SendMessageA(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(color_->to_colorref()));
    }

    float percent_;
    Value* color_ = nullptr;  // traced while the constructor still makes values
};

// A colour swatch with its caption to the left.
class ColorPickerControl : public HostControl {
public:
    ColorPickerControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(colorpicker_kind, name, caption, props, count) {
        Value* declared = colour_param("color");
        // Kept as a plain COLORREF, so unlike the progress bar this control has no colour value to
        // trace; get_property makes one when asked.
        color_ = declared ? declared->to_colorref() : RGB(0, 0, 0);
    }

    Value* get_property(Value** arg_list, int count) override {
        if (arg_list[0] == n_color) return ColorValue::intern(color_);
        return HostControl::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        if (arg_list[1] != n_color) return HostControl::set_property(arg_list, count);
        color_ = arg_list[0]->to_colorref();
        // The swatch is owner-drawn, so a new colour shows only once the button is invalidated and
        // WM_DRAWITEM reaches on_message.
        if (HWND w = control_window()) InvalidateRect(w, nullptr, TRUE);
        return arg_list[0];
    }

protected:
    void measure(HWND parent, const std::string& text, layout_data& pos) override {
        // create_windows relies on this width to place the swatch, so measure has to run first.
        // The extra 4 is the gap after the caption.
        label_width_ = text.empty() ? 0 : text_size(parent, text).cx + 4;
        pos.width = label_width_ + int_param("fieldWidth", 40);
        pos.height = kind_.height;
    }

    void create_windows(const std::string& text, const layout_data& pos) override {
        if (label_width_) add_label(text, pos.left, pos.top + 1, label_width_, pos.height);
        add_window(kind_.window_class, "", kind_.style, control_ID, pos.left + label_width_, pos.top,
                   pos.width - label_width_, pos.height);
    }

    // The colour chooser would wait for a user: like the host's boxes, the
    // click is written to the listener and answered as cancelled.
    BOOL on_notification(Rollout*, HWND, WORD code) override {
        // A click leaves color_ as it is and raises no event. The lock is held until return, so
        // the line and its flush go out together.
        if (code != BN_CLICKED) return FALSE;
        CharStream* out = the_listener();
        CharStream::Lock lock(out);
        out->printf("-- colorPicker %s: no colour chooser in this host, answered as cancelled\n", name->to_string());
        out->flush();
        return TRUE;
    }

    BOOL on_message(Rollout*, UINT message, WPARAM, LPARAM lParam) override {
        if (message != WM_DRAWITEM) return FALSE;
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // The fill comes first because FrameRect draws its border inside the same rectangle and
        // would be painted over. The stock brush is not wrapped in a GdiObject, as stock objects
        // need no deleting.
        GdiObject<HBRUSH> brush(CreateSolidBrush(color_));
        FillRect(item->hDC, &item->rcItem, brush.get());
        FrameRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return TRUE;
    }

private:
    COLORREF color_;
    int label_width_ = 0;
};

}  // namespace

// Maps a script keyword to the function that makes its control, or null for a keyword that is not
// one of these. Names are compared by pointer, which relies on Name::intern giving the same object
// for the same name.
create_fn value_control_factory(Value* keyword) {
    if (keyword == Name::intern("spinner")) return make_control<SpinnerControl>;
    if (keyword == Name::intern("slider")) return make_control<SliderControl>;
    if (keyword == Name::intern("progressBar")) return make_control<ProgressBarControl>;
    if (keyword == Name::intern("colorPicker")) return make_control<ColorPickerControl>;
    return nullptr;
}
