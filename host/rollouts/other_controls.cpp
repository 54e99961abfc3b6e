// bitmap, imgTag, subRollout, timer, and the placeholders for activeXControl
// and dotNetControl; addSubRollout and removeSubRollout.

#include "control_images.h"
#include "host_controls.h"

#include "maxscript/bitmaps.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"

#include <algorithm>

namespace {

ValueMetaClass BitmapControl_class("BitmapControl", &RolloutControl_class);
ValueMetaClass ImgTagControl_class("ImgTag", &RolloutControl_class);
ValueMetaClass SubRolloutControl_class("SubRollout", &RolloutControl_class);
ValueMetaClass TimerControl_class("Timer", &RolloutControl_class);
ValueMetaClass ActiveXControl_class("ActiveXControl", &RolloutControl_class);
ValueMetaClass DotNetControl_class("dotNetControl", &RolloutControl_class);

// SS_REALSIZECONTROL makes a static control fit its bitmap to the control's size, so an explicit
// width or height scales the image.
const ControlKind bitmap_kind{&BitmapControl_class, "Static", SS_BITMAP | SS_REALSIZECONTROL, "center", 0, 0};
// SS_NOTIFY lets a static control receive the mouse; without it the pointer passes through to the
// window behind and on_pointer would stay silent.
const ControlKind imgtag_kind{&ImgTagControl_class, "Static", SS_BITMAP | SS_REALSIZECONTROL | SS_NOTIFY, "left", 0, 0};
const ControlKind subrollout_kind{
    &SubRolloutControl_class, "Static", WS_CLIPCHILDREN | SS_ETCHEDFRAME, "left", -1, 100};
const ControlKind timer_kind{&TimerControl_class, "", 0, "left", 0, 0};
const ControlKind activex_kind{&ActiveXControl_class, "Static", SS_ETCHEDFRAME, "left", -1, 100};
const ControlKind dotnet_kind{&DotNetControl_class, "Static", SS_ETCHEDFRAME, "left", -1, 100};

// An image from bitmap: (a script bitmap) or fileName:, stretched to the
// control (its own size by default, 50 x 50 without an image).
class BitmapControl : public HostControl {
public:
    BitmapControl(Value* name, Value* caption, Value** props, int count, const ControlKind& kind = bitmap_kind)
        : HostControl(kind, name, caption, props, count) {
        // source_ holds either a bitmap value or a file name, not both: with bitmap: given,
        // fileName: is not looked at.
        source_ = param("bitmap", &MAXBitMap_class, nullptr);
        if (!source_) source_ = param("fileName", &String_class, nullptr);
    }

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        // The tag tells which kind source_ holds: after a file name is set, bitmap reads
        // undefined; after a bitmap is set, fileName reads as an empty string.
        if (prop == Name::intern("bitmap")) return source_ && source_->tag == &MAXBitMap_class ? source_ : undefined;
        if (prop == Name::intern("fileName"))
            return source_ && source_->tag == &String_class ? source_ : new (GC_IN_HEAP) String("");
        return HostControl::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        Value* prop = arg_list[1];
        Value* v = arg_list[0];
        if (prop == Name::intern("bitmap")) {
            if (v->tag != &MAXBitMap_class) throw TypeError("bitmap", v, &MAXBitMap_class);
            source_ = v;
        } else if (prop == Name::intern("fileName")) {
            source_ = new (GC_IN_HEAP) String(v->to_string());
        } else {
            return HostControl::set_property(arg_list, count);
        }
        // A closed control only remembers the new source, and measure loads it at the next
        // opening. An open one swaps the picture at once and keeps its size.
        if (HWND w = control_window()) show(w);
        return v;
    }

    void gc_trace() override {
        HostControl::gc_trace();
        gc_mark(source_);
    }

protected:
    void measure(HWND, const std::string&, layout_data& pos) override {
        // create_windows sends the image_ loaded here, so this has to run first. A 64 x 32 bitmap
        // gives a default size of 64 x 32; no source, a null image or a failed GetObjectA gives 50
        // x 50.
        image_ = source_ ? bitmap_of_value(source_) : nullptr;
        BITMAP bm{};
        bool sized = image_ && GetObjectA(image_.get(), sizeof bm, &bm);
        pos.width = sized ? bm.bmWidth : 50;
        pos.height = sized ? bm.bmHeight : 50;
    }

    void create_windows(const std::string&, const layout_data& pos) override {
        HWND w = add_window(kind_.window_class, "", kind_.style, control_ID, pos.left, pos.top, pos.width, pos.height);
        SendMessageA(w, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image_.get()));
    }

private:
    void show(HWND w) {
        GdiObject<HBITMAP> image = bitmap_of_value(source_);
        SendMessageA(w, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image.get()));
        image_ = std::move(image);  // the old one goes once the window lets it go
    }

    Value* source_ = nullptr;  // traced while the constructor still makes values
    GdiObject<HBITMAP> image_;  // shown by the window, owned here
};

// An image that takes the pointer: lbuttondown, lbuttonup, rbuttondown,
// rbuttonup (pos flags), click (after lbuttonup), dblclick and mouseover
// on the first move over it. opacity:, transparent: and style: are kept;
// the image shows as it is.
class ImgTagControl : public BitmapControl, public PointerWatcher {
public:
    ImgTagControl(Value* name, Value* caption, Value** props, int count)
        : BitmapControl(name, caption, props, count, imgtag_kind) {
        // Values out of range are clamped here but refused by set_property: opacity:1.5 in the
        // definition becomes 1, while setting 1.5 later throws.
        opacity_ = std::clamp(float_param("opacity", 1), 0.0f, 1.0f);
        transparent_ = param("transparent", &Color_class, nullptr);
        style_ = param("style", &Name_class, nullptr);
    }

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (prop == Name::intern("opacity")) return Float::intern(opacity_);
        if (prop == Name::intern("transparent")) return transparent_ ? transparent_ : undefined;
        if (prop == Name::intern("style")) return style_ ? style_ : Name::intern("bmp_stretch");
        return BitmapControl::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        Value* v = arg_list[0];
        Value* prop = arg_list[1];
        if (prop == Name::intern("opacity")) {
            float o = v->to_float();
            if (o < 0 || o > 1) throw RuntimeError("imgTag opacity: wants a number from 0 to 1, got: ", v);
            opacity_ = o;
        } else if (prop == Name::intern("transparent")) {
            if (v != undefined && v->tag != &Color_class) throw TypeError("transparent", v, &Color_class);
            transparent_ = v == undefined ? nullptr : v;
        } else if (prop == Name::intern("style")) {
            if (v->tag != &Name_class) throw TypeError("style", v, &Name_class);
            style_ = v;
        } else {
            return BitmapControl::set_property(arg_list, count);
        }
        return v;
    }

    void gc_trace() override {
        BitmapControl::gc_trace();
        gc_mark(transparent_);
        gc_mark(style_);
    }

protected:
    void create_windows(const std::string& text, const layout_data& pos) override {
        BitmapControl::create_windows(text, pos);
        watch_pointer(control_window(), this, this);
        pointer_over_ = false;
    }

    void on_pointer(HWND hwnd, UINT message, WPARAM keys, POINT at) override {
        if (message == WM_MOUSEMOVE) {
            // The flag lets the first move through and drops the ones after it, so the handler
            // does not run for each step of the pointer.
            if (pointer_over_) return;
            pointer_over_ = true;
            event(parent_rollout, "mouseover");
            return;
        }
        const char* which = message == WM_LBUTTONDOWN   ? "lbuttondown"
                            : message == WM_LBUTTONUP   ? "lbuttonup"
                            : message == WM_RBUTTONDOWN ? "rbuttondown"
                            : message == WM_RBUTTONUP   ? "rbuttonup"
                                                        : nullptr;
        if (message == WM_LBUTTONDBLCLK) {
            event(parent_rollout, "dblclick");
            return;
        }
        ScopedAllocFrame frame;
        // No field refers to the new point, so it is rooted in the frame. Braced initialisers run
        // left to right, which roots it before the Integer is made and before the handler runs.
        Value* args[] = {root_in_frame(new (GC_IN_HEAP) Point2Value(static_cast<float>(at.x), static_cast<float>(at.y))),
                         Integer::intern(static_cast<int>(keys))};
        run_event_handler(parent_rollout, Name::intern(which), args, 2);
        // The lbuttonup handler may have closed the rollout, so click is sent only if the window
        // still exists. A press and release gives lbuttondown, lbuttonup, click, in that order.
        if (message == WM_LBUTTONUP && IsWindow(hwnd)) event(parent_rollout, "click");
    }

private:
    float opacity_ = 1;
    Value* transparent_ = nullptr;
    Value* style_ = nullptr;
    bool pointer_over_ = false;
};

// A frame that holds rollouts (addSubRollout), stacked at its full width.
class SubRolloutControl : public HostControl {
public:
    SubRolloutControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(subrollout_kind, name, caption, props, count) {}

    Value* get_property(Value** arg_list, int count) override {
        if (arg_list[0] != Name::intern("rollouts")) return HostControl::get_property(arg_list, count);
        forget_closed();
        auto* a = new (GC_IN_HEAP) Array(static_cast<int>(rollouts_.size()));
        for (Rollout* ro : rollouts_) a->append(ro);
        return a;
    }

    void gc_trace() override {
        HostControl::gc_trace();
        for (Rollout* ro : rollouts_) gc_mark(ro);
    }

    // Opens ro as a child page of the frame, lists it, places it and then runs its open handler.
    // If fill_rollout throws, ro is not listed yet and the stack stays as it was.
    void add(Rollout* ro) {
        HWND frame = control_window();
        if (!frame) throw RuntimeError("addSubRollout: the subRollout is not open: ", this);
        RECT r{};
        GetClientRect(frame, &r);
        // A client width of 160 gives a page of 158, which stack puts at x = 1, one pixel free on
        // each side. The max keeps the width above 0, as fill_rollout requires; height 0 asks for
        // the declared or automatic one.
        fill_rollout(ro, frame, true, std::max(static_cast<int>(r.right) - 2, 1), 0);
        forget_closed();
        rollouts_.push_back(ro);
        stack();
        // The page is shown once it is in place, so it does not flash elsewhere first. The open
        // handler comes last because it may close ro.
        ShowWindow(ro->page, SW_SHOW);
        finish_opening(ro);
    }

    // A rollout not in this frame is ignored without an error. The entry goes before
    // close_rollout, so a close handler that reads rollouts no longer finds it; stack then closes
    // the gap.
    void remove(Rollout* ro) {
        forget_closed();
        auto it = std::find(rollouts_.begin(), rollouts_.end(), ro);
        if (it == rollouts_.end()) return;
        rollouts_.erase(it);
        close_rollout(ro);
        stack();
    }

private:
    // Rollouts whose windows went with an earlier window of the frame.
    void forget_closed() {
        // The parent test catches a rollout that was closed here and has since opened elsewhere:
        // it is open, but its page lies in another window. With no frame window, the whole list is
        // emptied.
        HWND frame = control_window();
        rollouts_.erase(
            std::remove_if(rollouts_.begin(), rollouts_.end(),
                           [frame](Rollout* ro) { return !frame || !ro->is_open() || !same_window(GetParent(ro->page), frame); }),
            rollouts_.end());
    }

    void stack() {
        // Pages go below each other from y = 1 in list order: with heights 100 and 60, the second
        // starts at 101 + rollout_gap. Sizes are left alone.
        int y = 1;
        for (Rollout* ro : rollouts_) {
            RECT r{};
            GetWindowRect(ro->page, &r);
            SetWindowPos(ro->page, nullptr, 1, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            y += r.bottom - r.top + rollout_gap;
        }
    }

    std::vector<Rollout*> rollouts_;
};

SubRolloutControl* subrollout_arg(const char* fn, Value* v) {
    if (v->tag != &SubRolloutControl_class) throw TypeError(fn, v, &SubRolloutControl_class);
    return static_cast<SubRolloutControl*>(v);
}

// No window: `tick` every interval: milliseconds while active:.
class TimerControl : public HostControl {
public:
    TimerControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(timer_kind, name, caption, props, count) {
        // An interval below 1 is raised to 1 here, but set_property throws for it, so interval_
        // stays 1 or more either way.
        interval_ = std::max(int_param("interval", 1000), 1);
        active_ = param("active", &Boolean_class, true_value)->to_bool();
    }

    void create_control_windows(Rollout* ro, HWND, HINSTANCE, int&) override {
        // The timer runs under control_ID on the rollout's page, so the id and parent_rollout must
        // be set before schedule. The running y is not touched.
        next_id();
        parent_rollout = ro;
        schedule();
    }

    bool plan_layout(Rollout*, int, layout_data&) override { return false; }

    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (prop == Name::intern("interval")) return Integer::intern(interval_);
        if (prop == Name::intern("active")) return bool_result(active_);
        if (prop == Name::intern("ticks")) return Integer::intern(ticks_);
        return HostControl::get_property(arg_list, count);
    }

    Value* set_property(Value** arg_list, int count) override {
        Value* prop = arg_list[1];
        if (prop == Name::intern("interval")) {
            int interval = arg_list[0]->to_int();
            if (interval < 1) throw RuntimeError("timer interval must be 1 or more, got: ", arg_list[0]);
            interval_ = interval;
        } else if (prop == Name::intern("active")) {
            active_ = arg_list[0]->to_bool();
        } else if (prop == Name::intern("ticks")) {
            ticks_ = arg_list[0]->to_int();
            // Returns before schedule, because SetTimer on a running timer starts its interval
            // afresh and setting the count would delay the next tick.
            return arg_list[0];
        } else {
            return HostControl::set_property(arg_list, count);
        }
        schedule();
        return arg_list[0];
    }

protected:
    BOOL on_message(Rollout* ro, UINT message, WPARAM, LPARAM) override {
        if (message != WM_TIMER) return FALSE;
        // route finds this control by the timer id in wParam. The count goes up before the event,
        // so starting from 0 the first handler reads ticks as 1.
        ticks_++;
        event(ro, "tick");
        return TRUE;
    }

private:
    void schedule() {
        Rollout* ro = parent_rollout;
        // While the rollout is closed, a new interval or active state is only kept;
        // create_control_windows applies it at the next opening.
        if (!ro || !ro->is_open() || control_ID == 0) return;
        if (active_)
            SetTimer(ro->page, control_ID, static_cast<UINT>(interval_), nullptr);
        else
            KillTimer(ro->page, control_ID);
    }

    int interval_;
    bool active_;
    int ticks_ = 0;
};

// A frame where a hosted component would be; this host hosts none. The
// listener says so once per opening; its properties read undefined and
// take any value, so the rest of the rollout goes on.
class PlaceholderControl : public HostControl {
public:
    using HostControl::HostControl;

    Value* get_property(Value** arg_list, int count) override {
        // A name outside is_common reads undefined even after a script has set it, because
        // set_property drops the value and just returns it.
        if (is_common(arg_list[0])) return HostControl::get_property(arg_list, count);
        return undefined;
    }

    Value* set_property(Value** arg_list, int count) override {
        if (is_common(arg_list[1])) return HostControl::set_property(arg_list, count);
        return arg_list[0];
    }

protected:
    void create_windows(const std::string& text, const layout_data& pos) override {
        add_window(kind_.window_class, "", kind_.style, control_ID, pos.left, pos.top, pos.width, pos.height);
        CharStream* out = the_listener();
        CharStream::Lock lock(out);
        out->printf("-- %s %s (%s): not available in this host; an empty frame stands in for it\n", tag->name,
                    name->to_string(), text.c_str());
        out->flush();
    }

private:
    static bool is_common(Value* prop) {
        for (const char* common :
             {"name", "caption", "text", "enabled", "visible", "pos", "width", "height", "tooltip"})
            if (prop == Name::intern(common)) return true;
        return false;
    }
};

Value* addSubRollout_cf(Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional != 2) throw ArgCountError("addSubRollout", 2, positional);
    subrollout_arg("addSubRollout", arg_list[0])->add(rollout_arg("addSubRollout", arg_list[1]));
    return ok;
}

Value* removeSubRollout_cf(Value** arg_list, int count) {
    check_arg_count(removeSubRollout, 2, count);
    subrollout_arg("removeSubRollout", arg_list[0])->remove(rollout_arg("removeSubRollout", arg_list[1]));
    return ok;
}

Primitive addSubRollout_pf("addSubRollout", addSubRollout_cf);
Primitive removeSubRollout_pf("removeSubRollout", removeSubRollout_cf);

}  // namespace

bool is_placeholder_control(Value* v) {
    return v->tag == &ActiveXControl_class || v->tag == &DotNetControl_class;
}

// Asks the factories in turn and takes the first match, so the order decides if two know the same
// keyword. Null means that none of them does.
create_fn standard_control_factory(Value* keyword) {
    if (create_fn f = value_control_factory(keyword)) return f;
    if (create_fn f = list_control_factory(keyword)) return f;
    if (keyword == Name::intern("bitmap")) return make_control<BitmapControl>;
    if (keyword == Name::intern("imgTag")) return make_control<ImgTagControl>;
    if (create_fn f = display_control_factory(keyword)) return f;
    if (keyword == Name::intern("subRollout")) return make_control<SubRolloutControl>;
    if (keyword == Name::intern("timer")) return make_control<TimerControl>;
    // Both keywords share one class; the kind given as template argument tells them apart, and
    // is_placeholder_control goes by its meta class.
    if (keyword == Name::intern("activeXControl")) return make_kind<activex_kind, PlaceholderControl>;
    if (keyword == Name::intern("dotNetControl")) return make_kind<dotnet_kind, PlaceholderControl>;
    if (create_fn f = curve_control_factory(keyword)) return f;
    return nullptr;
}
