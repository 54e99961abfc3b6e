// hyperLink and angle: windows the host draws itself (owner-drawn
// statics), each with its colours and its own click.

#include "host_controls.h"

#include "maxscript/streams.h"
#include "maxscript/threads.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>

namespace {

// Two controls paint themselves on owner-drawn statics and react to the pointer in different ways.
// The link takes the static's click notification, marks itself visited and writes its address to
// the listener. The dial subclasses its window to get raw pointer messages, turns a position into
// degrees and raises `changed`. Both hold their state in plain fields, and setting a property
// invalidates the window so the next WM_DRAWITEM shows it.
ValueMetaClass HyperLinkControl_class("HyperLinkControl", &RolloutControl_class);
ValueMetaClass AngleControl_class("AngleControl", &RolloutControl_class);

const ControlKind hyperlink_kind{&HyperLinkControl_class, "Static", SS_OWNERDRAW | SS_NOTIFY, "left", 0, 0};
// SS_NOTIFY matters for both controls: without it a static lets mouse input through to its parent,
// so neither the link's click nor the dial's pointer messages would arrive.
const ControlKind angle_kind{&AngleControl_class, "Static", SS_OWNERDRAW | SS_NOTIFY, "center", 0, 0};

constexpr double pi = 3.14159265358979323846;

// Allocated by watch_pointer and freed when the window is destroyed. It owns neither pointer, so
// the watcher and the control must live as long as the window.
struct WatchedPointer {
    PointerWatcher* watcher;
    RolloutControl* control;
};

// Hands the listed mouse messages to the watcher first and then lets the static process them as
// usual.
LRESULT CALLBACK pointer_subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
    auto* watched = reinterpret_cast<WatchedPointer*>(data);
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MOUSEMOVE: {
            // Coordinates are signed: a low word of 65531 is -5, a point left of the window.
            // Without the casts it would be far to the right.
            POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            try {
                // An exception must not leave a window procedure and pass through the system's
                // code, so it is reported here under the control's name.
                watched->watcher->on_pointer(hwnd, message, wParam, at);
            } catch (...) {
                report_current_exception(watched->control->name, Name::intern("pointer"));
            }
            // The watched data was freed along with the window, so neither it nor the default
            // procedure may be used after this.
            if (!IsWindow(hwnd)) return 0;  // a handler closed the rollout
            break;
        }
        case WM_NCDESTROY:
            // The last message the window gets, so the data is freed here. The procedure and the
            // id 2 must match those given in watch_pointer.
            RemoveWindowSubclass(hwnd, pointer_subclass, 2);
            delete watched;
            break;
        default: break;
    }
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

// The rollout's background behind an owner-drawn item, as the dialog
// paints its statics.
void fill_background(const DRAWITEMSTRUCT* item) {
    // Asks the parent for the brush it would use for a static. The brush is only borrowed and is
    // not deleted here.
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(item->hwndItem), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(item->hDC),
                                                       reinterpret_cast<LPARAM>(item->hwndItem)));
    FillRect(item->hDC, &item->rcItem, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
}

// A colour property: a color or a point3 [r,g,b].
COLORREF colour_of(Value* v) {
    // Both accepted types convert to a point3, so one path serves them. The error for anything
    // else names color as the type wanted.
    if (v->tag != &Color_class && v->tag != &Point3_class) throw TypeError("color", v, &Color_class);
    Point3 p = v->to_point3();
    return ColorValue::intern(p.x, p.y, p.z)->to_colorref();
}

// Underlined text in its colour (the visited one once clicked) that
// stands for an address. Opening the address needs a browser, which this
// host does not start: the listener names the address instead.
class HyperLinkControl : public HostControl {
public:
    // The text colour is read first because the other two fall back to it. The address is copied
    // into a std::string, so the script's string need not stay alive.
    HyperLinkControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(hyperlink_kind, name, caption, props, count) {
        Value* address = param("address", &String_class, nullptr);
        address_ = address ? address->to_string() : "";
        color_ = declared_colour("color", RGB(0, 0, 255));
        hover_color_ = declared_colour("hoverColor", color_);
        visited_color_ = declared_colour("visitedColor", color_);
    }

    // The address is returned as a new string, so changing it in place does not alter the link.
    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (prop == Name::intern("address")) return new (GC_IN_HEAP) String(address_.c_str());
        if (COLORREF* c = colour_member(prop)) return ColorValue::intern(*c);
        if (prop == Name::intern("visited")) return bool_result(visited_);
        return HostControl::get_property(arg_list, count);
    }

    // Setting `visited` lets a script put the link back to its first colour. Setting it raises no
    // click and writes nothing to the listener.
    Value* set_property(Value** arg_list, int count) override {
        Value* v = arg_list[0];
        Value* prop = arg_list[1];
        if (prop == Name::intern("address")) address_ = v->to_string();
        else if (COLORREF* c = colour_member(prop)) *c = colour_of(v);
        else if (prop == Name::intern("visited")) visited_ = v->to_bool();
        else return HostControl::set_property(arg_list, count);
        if (HWND w = control_window()) InvalidateRect(w, nullptr, TRUE);
        return v;
    }

protected:
    BOOL on_notification(Rollout*, HWND, WORD code) override {
        if (code != STN_CLICKED) return FALSE;
        // Set before the repaint is requested, so the text is drawn in the visited colour.
        visited_ = true;
        InvalidateRect(control_window(), nullptr, TRUE);
        CharStream* out = the_listener();
        CharStream::Lock lock(out);
        out->printf("-- hyperLink %s: this host opens no address (%s)\n", name->to_string(), address_.c_str());
        out->flush();
        return TRUE;
    }

    BOOL on_message(Rollout*, UINT message, WPARAM, LPARAM lParam) override {
        if (message != WM_DRAWITEM) return FALSE;
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // The background goes first because the text is drawn transparently over it.
        fill_background(item);
        LOGFONTA look{};
        // Takes a description of the interface font and changes only the underline, so the link
        // matches the other controls.
        GetObjectA(ui_font(), sizeof look, &look);
        look.lfUnderline = TRUE;
        GdiObject<HFONT> font(CreateFontIndirectA(&look));
        // Declared after the font, so the font is out of the DC before it is deleted.
        ScopedSelect selected(item->hDC, font.get());
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, visited_ ? visited_color_ : color_);
        std::string text = caption_text();
        RECT r = item->rcItem;
        // DT_NOPREFIX keeps an ampersand in the caption as a character instead of an underline
        // mark.
        DrawTextA(item->hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        return TRUE;
    }

private:
    COLORREF declared_colour(const char* key, COLORREF def) {
        Value* v = colour_param(key);
        return v ? v->to_colorref() : def;
    }

    // One lookup for reading and writing; null means the name is not a colour.
    COLORREF* colour_member(Value* prop) {
        if (prop == n_color) return &color_;
        if (prop == Name::intern("hoverColor")) return &hover_color_;
        if (prop == Name::intern("visitedColor")) return &visited_color_;
        return nullptr;
    }

    std::string address_;
    COLORREF color_, hover_color_, visited_color_;
    bool visited_ = false;
};

// A dial: a circle of `diameter:` with a hand at `degrees:` from
// `startDegrees:` (0 points right), turning counter-clockwise unless
// `dir:#cw`; `range:[min,max,value]` bounds it. A click turns the hand to
// the pointer and raises `changed degrees`.
class AngleControl : public HostControl, public PointerWatcher {
public:
    // Later sources of the angle replace earlier ones: the range's third number, then radians,
    // then degrees. The result is bounded once at the end, so with range [0,180,90] and degrees
    // 200 the dial starts at 180.
    AngleControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(angle_kind, name, caption, props, count) {
        diameter_ = std::max(int_param("diameter", 64), 8);
        start_ = float_param("startDegrees", 0);
        clockwise_ = param("dir", &Name_class, nullptr) == Name::intern("cw");
        if (Value* range = param("range", &Point3_class, nullptr)) {
            Point3 r = range->to_point3();
            // The ends may come in either order: [180,0,90] gives 0 to 180.
            low_ = std::min(r.x, r.y);
            high_ = std::max(r.x, r.y);
            degrees_ = r.z;
        }
        if (Value* radians = param("radians", &Float_class, nullptr))
            degrees_ = static_cast<float>(radians->to_float() * 180 / pi);
        degrees_ = bounded(float_param("degrees", degrees_));
        Value* c = colour_param("color");
        color_ = c ? c->to_colorref() : RGB(0, 0, 0);
    }

    // Degrees are the only stored angle; radians are worked out on each read. `range` returns the
    // ends in rising order with the current angle as its third number.
    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (prop == Name::intern("degrees")) return Float::intern(degrees_);
        if (prop == Name::intern("radians")) return Float::intern(static_cast<float>(degrees_ * pi / 180));
        if (prop == Name::intern("diameter")) return Integer::intern(diameter_);
        if (prop == Name::intern("startDegrees")) return Float::intern(start_);
        if (prop == Name::intern("dir")) return Name::intern(clockwise_ ? "cw" : "ccw");
        if (prop == n_color) return ColorValue::intern(color_);
        if (prop == Name::intern("range")) return new (GC_IN_HEAP) Point3Value(low_, high_, degrees_);
        return HostControl::get_property(arg_list, count);
    }

    // Setting the angle from a script raises no `changed` event; only the pointer does.
    Value* set_property(Value** arg_list, int count) override {
        Value* v = arg_list[0];
        Value* prop = arg_list[1];
        if (prop == Name::intern("degrees")) {
            degrees_ = bounded(v->to_float());
        } else if (prop == Name::intern("radians")) {
            degrees_ = bounded(static_cast<float>(v->to_float() * 180 / pi));
        } else if (prop == Name::intern("startDegrees")) {
            start_ = v->to_float();
        } else if (prop == Name::intern("dir")) {
            if (v != Name::intern("cw") && v != Name::intern("ccw"))
                throw RuntimeError("angle dir: wants #cw or #ccw, got: ", v);
            clockwise_ = v == Name::intern("cw");
        } else if (prop == n_color) {
            color_ = colour_of(v);
        } else if (prop == Name::intern("range")) {
            Point3 r = v->to_point3();
            // The new bounds are stored before the angle is bounded, since bounded() reads them.
            low_ = std::min(r.x, r.y);
            high_ = std::max(r.x, r.y);
            degrees_ = bounded(r.z);
        } else if (prop == Name::intern("diameter")) {
            // The windows are laid out from the diameter, so it is fixed once declared.
            throw AccessorError(this, prop);
        } else {
            return HostControl::set_property(arg_list, count);
        }
        if (HWND w = control_window()) InvalidateRect(w, nullptr, TRUE);
        return v;
    }

protected:
    // The caption above the dial.
    void measure(HWND parent, const std::string& text, layout_data& pos) override {
        // The 2 is the gap between caption and dial, taken off again when the label is made. With
        // no caption the height is 0 and no label is added.
        label_height_ = text.empty() ? 0 : caption_height(parent) + 2;
        pos.width = std::max(diameter_, text.empty() ? 0 : static_cast<int>(text_size(parent, text).cx));
        pos.height = label_height_ + diameter_;
    }

    void create_windows(const std::string& text, const layout_data& pos) override {
        if (label_height_) add_label(text, pos.left, pos.top, pos.width, label_height_ - 2);
        // The dial is centred under a wider caption: in a width of 100, a diameter of 64 starts 18
        // from the left.
        HWND dial = add_window(kind_.window_class, "", kind_.style, control_ID, pos.left + (pos.width - diameter_) / 2,
                               pos.top + label_height_, diameter_, diameter_);
        watch_pointer(dial, this, this);
    }

    // A press, or a drag with the left button, turns the hand to the pointer.
    void on_pointer(HWND hwnd, UINT message, WPARAM keys, POINT at) override {
        // Moves without the left button held are ignored.
        if (message != WM_LBUTTONDOWN && !(message == WM_MOUSEMOVE && (keys & MK_LBUTTON))) return;
        // The y difference is reversed because window y grows downwards. On a dial of 64, a click
        // at (32, 0) gives atan2(32, 0), which is 90 degrees, straight up.
        double turn = std::atan2(diameter_ / 2.0 - at.y, at.x - diameter_ / 2.0) * 180 / pi;
        if (clockwise_) turn = -turn;
        // atan2 returns negative angles below the centre, and the added turns bring them above
        // zero before fmod. Counter-clockwise from start 0, a pointer straight down is -90, then
        // 630, then 270.
        float degrees = bounded(static_cast<float>(std::fmod(turn - start_ + 720, 360)));
        // A drag that leaves the angle as it was stays silent, but a press raises `changed` even
        // at the same angle.
        if (degrees == degrees_ && message == WM_MOUSEMOVE) return;
        degrees_ = degrees;
        InvalidateRect(hwnd, nullptr, TRUE);
        // Comes last, after the angle is stored: the handler can read the new value, and it may
        // close the rollout, so nothing here is used afterwards.
        event(parent_rollout, "changed", Float::intern(degrees_));
    }

    BOOL on_message(Rollout*, UINT message, WPARAM, LPARAM lParam) override {
        if (message != WM_DRAWITEM) return FALSE;
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        fill_background(item);
        GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, color_));
        ScopedSelect selected_pen(item->hDC, pen.get());
        // A stock brush with no fill, so the circle leaves the background showing. Stock objects
        // are not deleted.
        ScopedSelect hollow(item->hDC, GetStockObject(HOLLOW_BRUSH));
        const RECT& r = item->rcItem;
        Ellipse(item->hDC, r.left, r.top, r.right, r.bottom);
        double turn = (start_ + (clockwise_ ? -degrees_ : degrees_)) * pi / 180;
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, reach = (r.right - r.left) / 2;
        MoveToEx(item->hDC, cx, cy, nullptr);
        // The sine is subtracted because window y grows downwards. With diameter 64, start 0 and
        // 90 degrees counter-clockwise, the hand runs from (32, 32) to (32, 0).
        LineTo(item->hDC, cx + static_cast<int>(std::lround(std::cos(turn) * reach)),
               cy - static_cast<int>(std::lround(std::sin(turn) * reach)));
        return TRUE;
    }

private:
    // With equal ends there is no range and the angle passes through unchanged.
    float bounded(float degrees) const { return low_ < high_ ? std::clamp(degrees, low_, high_) : degrees; }

    int diameter_;
    float start_, degrees_ = 0, low_ = 0, high_ = 0;  // no range: low_ == high_
    bool clockwise_;
    COLORREF color_;
    int label_height_ = 0;
};

}  // namespace

void watch_pointer(HWND hwnd, PointerWatcher* watcher, RolloutControl* control) {
    // The new record belongs to the window from here on; pointer_subclass deletes it on
    // WM_NCDESTROY.
    SetWindowSubclass(hwnd, pointer_subclass, 2, reinterpret_cast<DWORD_PTR>(new WatchedPointer{watcher, control}));
}

// Null means the keyword names neither of these two controls.
create_fn display_control_factory(Value* keyword) {
    if (keyword == Name::intern("hyperLink")) return make_control<HyperLinkControl>;
    if (keyword == Name::intern("angle")) return make_control<AngleControl>;
    return nullptr;
}
