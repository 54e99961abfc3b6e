// curveControl: a window the host draws itself showing curves through
// their points over x_range by y_range, with the curves and their points
// as script values (MAXCurve, ccPoint) and the functions that edit them.

#include "host_controls.h"

#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps a set of curves as plain point lists, paints them when the owner-drawn static is asked to
// draw, and gives scripts values to read and edit them. The control owns the data; a curve value
// holds only its control and a place in the list, while a point value is a detached copy. Edits
// therefore travel through the curve value to the control's data and end in a redraw. Shrinking
// the number of curves leaves older curve values without data, so each access checks the place
// first.
ValueMetaClass CurveControl_class("CurveControl", &RolloutControl_class);
ValueMetaClass MAXCurve_class("MAXCurve");
ValueMetaClass CurvePoint_class("ccPoint");

// SS_OWNERDRAW makes the static send WM_DRAWITEM to its parent instead of painting itself;
// on_message answers that message.
const ControlKind curve_kind{&CurveControl_class, "Static", SS_OWNERDRAW | SS_NOTIFY, "left", -1, 100};

// Plain data that is copied whole between the curve and script values, so no point value ever
// refers into a curve's vector.
struct CurvePointData {
    Point2 value{0, 0};
    Point2 in_tangent{0, 0};
    Point2 out_tangent{0, 0};
    bool bezier = false, corner = false, lock_x = false, lock_y = false, selected = false, end = false,
         no_x_constraint = false;
};

// The flags of a point by their script names; `select:` is how the
// constructor names `.selected`.
struct PointFlag {
    const char* property;
    const char* keyword;
    bool CurvePointData::*member;
};
// The one list behind reading, setting and constructing flags: a row added here works in all
// three. Only `selected` has a different name as a constructor keyword.
constexpr PointFlag point_flags[] = {
    {"bezier", "bezier", &CurvePointData::bezier},       {"corner", "corner", &CurvePointData::corner},
    {"lock_x", "lock_x", &CurvePointData::lock_x},       {"lock_y", "lock_y", &CurvePointData::lock_y},
    {"selected", "select", &CurvePointData::selected},   {"end", "end", &CurvePointData::end},
    {"noXConstraint", "noXConstraint", &CurvePointData::no_x_constraint},
};

struct LineStyle {
    const char* name;
    int pen;
};
// Searched in both directions, by name when a style is set and by pen when it is read, so each pen
// style appears once.
constexpr LineStyle line_styles[] = {{"solid", PS_SOLID},       {"dash", PS_DASH},
                                     {"dot", PS_DOT},           {"dashDot", PS_DASHDOT},
                                     {"dashDotDot", PS_DASHDOTDOT}, {"null", PS_NULL},
                                     {"insideFrame", PS_INSIDEFRAME}};

// The first entry is the control's default mode. The control keeps a pointer to one of these
// literals, which live as long as the program.
constexpr const char* command_modes[] = {"move_xy", "move_x", "move_y", "scale", "corner", "bezier", "insert"};

struct CurveData {
    // The colour has no default of its own; resize gives one to each curve it makes.
    COLORREF color, disabled_color = RGB(128, 128, 128);
    int width = 1, disabled_width = 1;
    int style = PS_SOLID, disabled_style = PS_SOLID;
    int lookup_table_size = 1000;
    bool animatable = false;
    bool bezier_noted = false;  // the listener was told getValue goes straight
    std::vector<CurvePointData> points;
};

// The tag is checked before the conversion, so a value of another type raises a TypeError that
// carries `what` as its context.
Point2 point2_of(const char* what, Value* v) {
    if (v->tag != &Point2_class) throw TypeError(what, v, &Point2_class);
    return v->to_point2();
}

Value* point2_value(Point2 p) { return new (GC_IN_HEAP) Point2Value(p); }

// Interned names are unique, so comparing pointers is enough to compare names.
int pen_style_of(Value* v) {
    for (const LineStyle& s : line_styles)
        if (v == Name::intern(s.name)) return s.pen;
    throw RuntimeError("curve style: wants #solid, #dash, #dot, #dashDot, #dashDotDot, #null or #insideFrame, got: ",
                       v);
}

// The reverse of pen_style_of. A pen outside the table would read as #solid.
Value* pen_style_name(int pen) {
    for (const LineStyle& s : line_styles)
        if (s.pen == pen) return Name::intern(s.name);
    return Name::intern("solid");
}

// Takes a color value only; a point3 is refused here.
COLORREF colour_of(const char* what, Value* v) {
    if (v->tag != &Color_class) throw TypeError(what, v, &Color_class);
    return v->to_colorref();
}

// The lock covers both the line and the flush, and is released when the function returns.
void note(const std::string& text) {
    CharStream* out = the_listener();
    CharStream::Lock lock(out);
    out->printf("%s\n", text.c_str());
    out->flush();
}

// A point as a script value: a copy, read and set freely; the curve takes
// it with setPoint or insertPoint.
class CurvePointValue : public Value {
public:
    explicit CurvePointValue(const CurvePointData& p) : Value(&CurvePoint_class), point(p) {}
    CurvePointData point;

    // Tries the three points first, then the flags, and leaves other names to the base class. A
    // point is handed out as a new value, so changing that value does not reach this one.
    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (Point2* p = point_member(prop)) return point2_value(*p);
        if (bool CurvePointData::*flag = flag_member(prop)) return bool_result(point.*flag);
        return Value::get_property(arg_list, count);
    }

    // The new value comes first and the property second, the other way round from what
    // get_property might suggest, where the property is at 0. A value of the wrong type throws
    // before the field is written, so the old one stays.
    Value* set_property(Value** arg_list, int count) override {
        Value* v = arg_list[0];
        Value* prop = arg_list[1];
        if (Point2* p = point_member(prop)) *p = point2_of(prop->to_string(), v);
        else if (bool CurvePointData::*flag = flag_member(prop)) point.*flag = v->to_bool();
        else return Value::set_property(arg_list, count);
        return v;
    }

    void sprin1(CharStream* s) override {
        s->printf("ccPoint [%g,%g]", point.value.x, point.value.y);  // its value as a Point2 prints
    }

private:
    // Gives the field's address, so the same lookup serves reading and writing; null means the
    // name is not one of the points.
    Point2* point_member(Value* prop) {
        if (prop == Name::intern("value")) return &point.value;
        if (prop == Name::intern("inTangent")) return &point.in_tangent;
        if (prop == Name::intern("outTangent")) return &point.out_tangent;
        return nullptr;
    }

    // Gives a pointer to member rather than an address, so it needs no point and can be static.
    static bool CurvePointData::*flag_member(Value* prop) {
        for (const PointFlag& f : point_flags)
            if (prop == Name::intern(f.property)) return f.member;
        return nullptr;
    }
};

// The exact tag check is what makes the cast valid. The point is returned by value, so later
// changes to the script's ccPoint do not move the curve.
CurvePointData point_arg(const char* fn, Value* v) {
    if (v->tag != &CurvePoint_class) throw TypeError(fn, v, &CurvePoint_class);
    return static_cast<CurvePointValue*>(v)->point;
}

// ccPoint value inTangent outTangent bezier: corner: lock_x: lock_y:
// select: end: noXConstraint:
Value* make_curve_point(Value** arg_list, int count) {
    // Keyword arguments are not counted, so the three points are required however many flags
    // follow.
    int positional = count_positional_args(arg_list, count);
    if (positional != 3) throw ArgCountError("ccPoint", 3, positional);
    CurvePointData p;
    p.value = point2_of("ccPoint", arg_list[0]);
    p.in_tangent = point2_of("ccPoint", arg_list[1]);
    p.out_tangent = point2_of("ccPoint", arg_list[2]);
    for (const PointFlag& f : point_flags) {
        Value* v = _get_key_arg(arg_list, count, Name::intern(f.keyword));
        // A keyword that was not given leaves its flag false.
        if (v != unsupplied) p.*f.member = v->to_bool();
    }
    return new (GC_IN_HEAP) CurvePointValue(p);
}

// The parameters read when the rollout is defined, the curves and the
// picture. The view always spans x_range by y_range: zoomValues and
// scrollValues are kept, and the listener says once that they are not
// applied. The window draws; it takes no editing by the pointer, so the
// events a script may attach (ptChanged, selChanged, tangentChanged,
// deleted, reset, rightClick) never fire, neither for script changes.
class CurveControl : public HostControl {
public:
    // The order matters: resize reads both ranges to place the end points of new curves, and
    // set_display_modes walks the curves that resize made.
    CurveControl(Value* name, Value* caption, Value** props, int count)
        : HostControl(curve_kind, name, caption, props, count) {
        x_range_ = range_param("x_range");
        y_range_ = range_param("y_range");
        zoom_ = declared_point("zoomValues", {1, 1});
        scroll_ = declared_point("scrollValues", {0, 0});
        ui_flags_ = param("uiFlags", &Array_class, nullptr);
        rcm_flags_ = param("rcmFlags", &Array_class, nullptr);
        // Without the parameter the mode stays at the first entry of command_modes.
        if (Value* mode = param("commandMode", &Name_class, nullptr)) command_mode_ = command_mode_of(mode);
        Value* curves = param("numCurves", nullptr, nullptr);
        // A control that does not say how many curves it wants gets one. An explicit 0 is accepted
        // and gives an empty picture.
        resize(curves ? curve_count_of(curves) : 1);
        if (Value* modes = param("displayModes", &BitArray_class, nullptr)) set_display_modes(modes);
    }

    int curve_count() const { return static_cast<int>(curves_.size()); }

    // The reference is good only until the next resize, which can move or remove curves. A place
    // out of range throws from at().
    CurveData& curve(int index) { return curves_.at(static_cast<size_t>(index)); }

    // Does nothing while the control has no window, so properties can be set before the rollout is
    // shown.
    void redraw() {
        if (HWND w = control_window()) InvalidateRect(w, nullptr, TRUE);
    }

    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;

    // The two flag arrays are held by plain pointers, so they must be marked here or the collector
    // could free them while the control still uses them.
    void gc_trace() override {
        HostControl::gc_trace();
        gc_mark(ui_flags_);
        gc_mark(rcm_flags_);
    }

    // The base class goes first; the repaint then picks each curve's disabled colour, width and
    // style from `enabled`.
    void apply_enabled_state() override {
        HostControl::apply_enabled_state();
        redraw();  // the disabled colours
    }

    // Script bits count from 1 and the vector from 0, so curve 0 is reported as bit 1.
    Value* bitarray_of_displayed() {
        auto* shown = new (GC_IN_HEAP) BitArray;
        for (int i = 0; i < curve_count(); i++) shown->set(i + 1, displayed_[static_cast<size_t>(i)]);
        return shown;
    }

    void zoom_extents() { redraw(); }  // the view already spans both ranges

protected:
    void create_windows(const std::string&, const layout_data& pos) override {
        add_window(kind_.window_class, "", kind_.style, control_ID, pos.left, pos.top, pos.width, pos.height);
        // Values declared with the rollout are reported when the window is made, not while the
        // control is constructed.
        if (zoom_or_scroll_set_) note_view_kept();
    }

    // WM_DRAWITEM is the one message handled here; FALSE leaves the others unhandled.
    BOOL on_message(Rollout*, UINT message, WPARAM, LPARAM lParam) override {
        if (message != WM_DRAWITEM) return FALSE;
        draw(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }

private:
    // A range is a Point2 whose x is the low end and y the high end, so the default {0, 1} runs
    // from 0 to 1.
    Point2 range_param(const char* key) {
        Value* v = param(key, &Point2_class, nullptr);
        return v ? v->to_point2() : Point2{0, 1};
    }

    // Also records that a value was declared, which create_windows uses to decide on the notice.
    // Falling back to the default does not count as declared.
    Point2 declared_point(const char* key, Point2 def) {
        Value* v = param(key, &Point2_class, nullptr);
        if (!v) return def;
        zoom_or_scroll_set_ = true;
        return v->to_point2();
    }

    // Used for both the declaration and the later property, so a negative count is refused in
    // either place before resize sees it.
    static int curve_count_of(Value* v) {
        int curves = v->to_int();
        if (curves < 0) throw RuntimeError("curveControl numCurves: wants 0 or more, got: ", v);
        return curves;
    }

    // Returns the literal from command_modes, not the text inside `v`, so the stored mode does not
    // depend on the script value staying alive.
    static const char* command_mode_of(Value* v) {
        for (const char* mode : command_modes)
            if (v == Name::intern(mode)) return mode;
        throw RuntimeError("curveControl commandMode: wants #move_xy, #move_x, #move_y, #scale, #corner, #bezier or "
                           "#insert, got: ",
                           v);
    }

    // The flag belongs to the control, so opening the window and any number of later property sets
    // give one notice between them.
    void note_view_kept() {
        if (view_noted_) return;
        view_noted_ = true;
        note(std::string("-- curveControl ") + name->to_string() +
             ": zoomValues and scrollValues are kept; this host always shows x_range by y_range");
    }

    // New curves go straight from the low ends of both ranges to their high ends.
    void resize(int count) {
        static const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
        // Growing from 1 to 3 makes only curves 1 and 2, and curve 0 keeps its points. When the
        // count shrinks this loop does not run and the resize below drops the curves at the end.
        for (int i = curve_count(); i < count; i++) {
            CurveData c;
            // The three colours repeat: curve 3 has 3 % 3 = 0 and is red again.
            c.color = colours[static_cast<size_t>(i) % std::size(colours)];
            CurvePointData first, last;
            first.value = {x_range_.x, y_range_.x};
            last.value = {x_range_.y, y_range_.y};
            first.corner = last.corner = first.end = last.end = true;
            c.points = {first, last};
            curves_.push_back(c);
        }
        // After the loop there are at least `count` curves, so this can only cut the list.
        curves_.resize(static_cast<size_t>(count));
        // Both vectors must keep the same length, since they are indexed together. The `true`
        // applies to added places only, so a hidden curve stays hidden.
        displayed_.resize(static_cast<size_t>(count), true);
    }

    // The type is checked here because set_property passes the script's value straight in.
    void set_display_modes(Value* v) {
        if (v->tag != &BitArray_class) throw TypeError("displayModes", v, &BitArray_class);
        auto* modes = static_cast<BitArray*>(v);
        // One bit is read for each curve, so bits past the last curve have no effect.
        for (int i = 0; i < curve_count(); i++) displayed_[static_cast<size_t>(i)] = modes->get(i + 1);
    }

    // While no flags are set each read gives a new empty array that the control does not keep, so
    // appending to it changes nothing. Once set, the control's own array is returned.
    Value* flags_value(Value* flags) { return flags ? flags : new (GC_IN_HEAP) Array; }

    // Paints from back to front: background, frame, middle lines, then the curves in order, so a
    // later curve covers an earlier one where they cross.
    void draw(const DRAWITEMSTRUCT* item) {
        HDC dc = item->hDC;
        const RECT& r = item->rcItem;
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // Leaves the frame free at both sides. In a rectangle from 0 to 100 the width is 97, so
        // the ends of x_range fall on pixels 1 and 98, between the frame's 0 and 99. The minimum
        // of 1 keeps a tiny window from giving a negative size.
        int width = std::max(static_cast<int>(r.right - r.left) - 3, 1);
        int height = std::max(static_cast<int>(r.bottom - r.top) - 3, 1);
        // Scales a point into the rectangle and turns y over, since window y grows downwards. With
        // x_range 10 to 30 and the width of 97, x 15 is 0.25 across, rounds to 24 and lands on
        // pixel 25. A range with equal ends would divide by zero, so its points go to the low
        // edge.
        auto to_window = [&](Point2 p) {
            float across = x_range_.y != x_range_.x ? (p.x - x_range_.x) / (x_range_.y - x_range_.x) : 0;
            float up = y_range_.y != y_range_.x ? (p.y - y_range_.x) / (y_range_.y - y_range_.x) : 0;
            return POINT{r.left + 1 + static_cast<LONG>(std::lround(across * width)),
                         r.bottom - 2 - static_cast<LONG>(std::lround(up * height))};
        };
        {  // the grid's middle lines
            GdiObject<HPEN> grid(CreatePen(PS_DOT, 1, GetSysColor(COLOR_GRAYTEXT)));
            // Declared after the pen, so the selection is undone before the pen is deleted; GDI
            // does not delete a pen that is still selected. The curve pens below depend on the
            // same order.
            ScopedSelect selected(dc, grid.get());
            int middle_x = (r.left + r.right) / 2, middle_y = (r.top + r.bottom) / 2;
            MoveToEx(dc, middle_x, r.top + 1, nullptr);
            LineTo(dc, middle_x, r.bottom - 1);
            MoveToEx(dc, r.left + 1, middle_y, nullptr);
            LineTo(dc, r.right - 1, middle_y);
        }
        bool disabled = !enabled;
        for (int i = 0; i < curve_count(); i++) {
            // A hidden curve keeps its data and its place; only its line is left out.
            if (!displayed_[static_cast<size_t>(i)]) continue;
            const CurveData& c = curves_[static_cast<size_t>(i)];
            GdiObject<HPEN> pen(CreatePen(disabled ? c.disabled_style : c.style, disabled ? c.disabled_width : c.width,
                                          disabled ? c.disabled_color : c.color));
            ScopedSelect selected(dc, pen.get());
            // Only the values are joined. Tangents play no part, so the picture agrees with the
            // straight segments getValue follows. A curve with fewer than two points shows
            // nothing, because Polyline needs two.
            std::vector<POINT> line;
            for (const CurvePointData& p : c.points) line.push_back(to_window(p.value));
            Polyline(dc, line.data(), static_cast<int>(line.size()));
        }
    }

    // Runs in step with displayed_: resize is the only place that changes either length.
    std::vector<CurveData> curves_;
    std::vector<bool> displayed_;
    // Only the two ranges take part in drawing; zoom_ and scroll_ are stored for reading back.
    Point2 x_range_, y_range_, zoom_, scroll_;
    const char* command_mode_ = command_modes[0];  // a name interned here could collect before ui_flags_ is set
    // Null means no array was given; flags_value turns that into an empty array for the script.
    Value* ui_flags_ = nullptr;
    Value* rcm_flags_ = nullptr;
    bool zoom_or_scroll_set_ = false;
    bool view_noted_ = false;
};

// One curve of a curveControl, by its place; it holds its control.
class CurveValue : public Value {
public:
    // Keeps the curve's place from 0, not its address, because growing the control's vector can
    // move the curves.
    CurveValue(CurveControl* owner, int index) : Value(&MAXCurve_class), owner_(owner), index_(index) {}

    CurveControl* owner() { return owner_; }

    // Every use of the curve's data comes through here, so a value left over from a larger
    // numCurves raises an error instead of reading past the vector. If the count grows again, the
    // same value refers to the new curve at that place.
    CurveData& data() {
        if (index_ >= owner_->curve_count())
            throw RuntimeError("this curve was removed from its curveControl: ", owner_);
        return owner_->curve(index_);
    }

    // The three lookups each return null for names they do not own, so at most one of them matches
    // and the remaining names are tested after them.
    Value* get_property(Value** arg_list, int count) override {
        Value* prop = arg_list[0];
        if (COLORREF* c = colour_member(prop)) return ColorValue::intern(*c);
        if (int* i = int_member(prop)) return Integer::intern(*i);
        if (int* s = style_member(prop)) return pen_style_name(*s);
        if (prop == Name::intern("animatable")) return bool_result(data().animatable);
        if (prop == Name::intern("numPoints")) return Integer::intern(static_cast<int>(data().points.size()));
        if (prop == Name::intern("points")) {
            ScopedAllocFrame frame;  // the array while its points are made
            auto* points = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array));
            // Each element is a copy made now. Changing one leaves the curve alone until it is
            // passed to setPoint or insertPoint.
            for (const CurvePointData& p : data().points) points->append(new (GC_IN_HEAP) CurvePointValue(p));
            return points;
        }
        return Value::get_property(arg_list, count);
    }

    // Widths and the table size share int_member for reading but are set in separate branches,
    // since their limits differ: a width of -3 becomes 0, while a table size below 1 is an error.
    Value* set_property(Value** arg_list, int count) override {
        Value* v = arg_list[0];
        Value* prop = arg_list[1];
        if (COLORREF* c = colour_member(prop)) *c = colour_of(prop->to_string(), v);
        else if (int* s = style_member(prop)) *s = pen_style_of(v);
        else if (prop == n_width || prop == Name::intern("disabledWidth")) *int_member(prop) = std::max(v->to_int(), 0);
        else if (prop == Name::intern("lookupTableSize")) {
            // Checked before the store, so a refused size leaves the old one in place.
            int size = v->to_int();
            if (size < 1) throw RuntimeError("curve lookupTableSize: wants 1 or more, got: ", v);
            data().lookup_table_size = size;
        } else if (prop == Name::intern("animatable")) data().animatable = v->to_bool();
        else if (prop == Name::intern("numPoints") || prop == Name::intern("points")) throw AccessorError(this, prop);
        else return Value::set_property(arg_list, count);
        // Reached only when one of this class's properties was set; names passed to the base class
        // and errors leave earlier.
        owner_->redraw();
        return v;
    }

    // Prints the place from 1, as scripts count curves.
    void sprin1(CharStream* s) override { s->printf("<MAXCurve %d of %s>", index_ + 1, owner_->name->to_string()); }

    // Keeps the control alive for as long as a script holds one of its curves.
    void gc_trace() override { gc_mark(owner_); }

private:
    // The pointer leads into the control's vector, so callers use it at once, before anything can
    // resize the curves.
    COLORREF* colour_member(Value* prop) {
        if (prop == n_color) return &data().color;
        if (prop == Name::intern("disabledColor")) return &data().disabled_color;
        return nullptr;
    }

    // Covers all three numbers for reading; set_property goes through it for the widths alone.
    int* int_member(Value* prop) {
        if (prop == n_width) return &data().width;
        if (prop == Name::intern("disabledWidth")) return &data().disabled_width;
        if (prop == Name::intern("lookupTableSize")) return &data().lookup_table_size;
        return nullptr;
    }

    // These fields hold pen styles, which scripts see only as names through pen_style_name and
    // pen_style_of.
    int* style_member(Value* prop) {
        if (prop == Name::intern("style")) return &data().style;
        if (prop == Name::intern("disabledStyle")) return &data().disabled_style;
        return nullptr;
    }

    CurveControl* owner_;
    int index_;
};

// Defined after CurveValue because `curves` has to construct one for each curve.
Value* CurveControl::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    if (prop == Name::intern("numCurves")) return Integer::intern(curve_count());
    if (prop == Name::intern("curves")) {
        ScopedAllocFrame frame;  // the array while its curves are made
        auto* curves = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array));
        // Each read makes new curve values, so two reads give different objects for the same
        // curve. Both edit the same data, since they hold only the control and the place.
        for (int i = 0; i < curve_count(); i++) curves->append(new (GC_IN_HEAP) CurveValue(this, i));
        return curves;
    }
    if (prop == Name::intern("x_range")) return point2_value(x_range_);
    if (prop == Name::intern("y_range")) return point2_value(y_range_);
    if (prop == Name::intern("zoomValues")) return point2_value(zoom_);
    if (prop == Name::intern("scrollValues")) return point2_value(scroll_);
    if (prop == Name::intern("displayModes")) return bitarray_of_displayed();
    // The name is interned again on each read, as the control keeps only the text.
    if (prop == Name::intern("commandMode")) return Name::intern(command_mode_);
    if (prop == Name::intern("uiFlags")) return flags_value(ui_flags_);
    if (prop == Name::intern("rcmFlags")) return flags_value(rcm_flags_);
    return HostControl::get_property(arg_list, count);
}

// Each branch checks its value before storing it, so an error leaves the control as it was.
// Accepted properties meet at the redraw below.
Value* CurveControl::set_property(Value** arg_list, int count) {
    Value* v = arg_list[0];
    Value* prop = arg_list[1];
    if (prop == Name::intern("numCurves")) {
        // Curves that remain keep their points and display state.
        resize(curve_count_of(v));
    } else if (prop == Name::intern("x_range")) {
        // Moves the view only. Existing points keep their values and are scaled to the new range
        // when drawn; curves added later start from it.
        x_range_ = point2_of("x_range", v);
    } else if (prop == Name::intern("y_range")) {
        y_range_ = point2_of("y_range", v);
    } else if (prop == Name::intern("zoomValues") || prop == Name::intern("scrollValues")) {
        (prop == Name::intern("zoomValues") ? zoom_ : scroll_) = point2_of(prop->to_string(), v);
        note_view_kept();
    } else if (prop == Name::intern("displayModes")) {
        set_display_modes(v);
    } else if (prop == Name::intern("commandMode")) {
        command_mode_ = command_mode_of(v);
    } else if (prop == Name::intern("uiFlags") || prop == Name::intern("rcmFlags")) {
        // The script's own array is kept, not a copy, so later changes to it are seen when the
        // property is read.
        if (v->tag != &Array_class) throw TypeError(prop->to_string(), v, &Array_class);
        (prop == Name::intern("uiFlags") ? ui_flags_ : rcm_flags_) = v;
    } else if (prop == Name::intern("curves")) {
        // The list itself is read-only; curves are added or removed through numCurves and changed
        // through their own values.
        throw AccessorError(this, prop);
    } else {
        return HostControl::set_property(arg_list, count);
    }
    redraw();
    return v;
}

// Checks the type only. Whether the curve still exists is found out when data() is called on the
// result.
CurveValue* curve_arg(const char* fn, Value* v) {
    if (v->tag != &MAXCurve_class) throw TypeError(fn, v, &MAXCurve_class);
    return static_cast<CurveValue*>(v);
}

// A point's place from 1; `past_end` lets it name the place after the last.
size_t point_index(const char* fn, const std::vector<CurvePointData>& points, Value* index, bool past_end = false) {
    // With four points, places 1 to 4 are accepted, and 5 as well with `past_end`, which returns
    // 4, the vector's end position. An empty curve accepts nothing except 1 with `past_end`. The
    // test is done on the signed value, before a negative one could turn into a huge size_t.
    int i = index->to_int();
    int last = static_cast<int>(points.size()) + (past_end ? 1 : 0);
    if (i < 1 || i > last) throw RuntimeError(std::string(fn) + ": point index out of range, got: ", index);
    return static_cast<size_t>(i - 1);
}

// Optional keyword arguments do not count towards the number wanted.
void check_positional(const char* fn, int wanted, Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    if (positional != wanted) throw ArgCountError(fn, wanted, positional);
}

// zoom <curveControl> #all
Value* zoom_cf(Value** arg_list, int count) {
    // Takes only #all, and the result is a repaint, since the whole of both ranges is in view
    // already.
    check_positional("zoom", 2, arg_list, count);
    if (arg_list[0]->tag != &CurveControl_class) throw TypeError("zoom", arg_list[0], &CurveControl_class);
    if (arg_list[1] != Name::intern("all")) throw RuntimeError("zoom: wants #all, got: ", arg_list[1]);
    static_cast<CurveControl*>(arg_list[0])->zoom_extents();
    return ok;
}

Value* getSelectedPts_cf(Value** arg_list, int count) {
    check_positional("getSelectedPts", 1, arg_list, count);
    CurveData& c = curve_arg("getSelectedPts", arg_list[0])->data();
    // Bit n stands for point n from 1, the numbering setSelectedPts takes, so the result can be
    // passed back to it.
    auto* selected = new (GC_IN_HEAP) BitArray;
    for (size_t i = 0; i < c.points.size(); i++)
        if (c.points[i].selected) selected->set(static_cast<int>(i) + 1, true);
    return selected;
}

// setSelectedPts <curve> <bitarray> [#select | #deselect | #clear]...:
// #clear first deselects all; the points named are then selected, or
// deselected with #deselect. Points past the curve's end are ignored.
Value* setSelectedPts_cf(Value** arg_list, int count) {
    int positional = count_positional_args(arg_list, count);
    // Options may follow in any number, so only a lower limit is checked.
    if (positional < 2) throw ArgCountError("setSelectedPts", 2, positional);
    CurveValue* curve = curve_arg("setSelectedPts", arg_list[0]);
    CurveData& c = curve->data();
    if (arg_list[1]->tag != &BitArray_class) throw TypeError("setSelectedPts", arg_list[1], &BitArray_class);
    bool state = true;
    for (int i = 2; i < positional; i++) {
        Value* option = arg_list[i];
        // Clearing happens while the options are read, before any named point is set below, so its
        // position among the options does not matter.
        if (option == Name::intern("clear"))
            for (CurvePointData& p : c.points) p.selected = false;
        else if (option == Name::intern("deselect")) state = false;
        else if (option != Name::intern("select"))
            throw RuntimeError("setSelectedPts: wants #select, #deselect or #clear, got: ", option);
    }
    auto* which = static_cast<BitArray*>(arg_list[1]);
    // With point 2 selected and the bits 1 and 4 given, points 1, 2 and 4 end up selected; with
    // #clear only 1 and 4 do. The loop runs over the points, so bits past the last one are never
    // looked at.
    for (size_t i = 0; i < c.points.size(); i++)
        if (which->get(static_cast<int>(i) + 1)) c.points[i].selected = state;
    curve->owner()->redraw();
    return ok;
}

Value* getPoint_cf(Value** arg_list, int count) {
    check_positional("getPoint", 2, arg_list, count);
    CurveData& c = curve_arg("getPoint", arg_list[0])->data();
    // The script gets a copy; setPoint puts a changed one back.
    return new (GC_IN_HEAP) CurvePointValue(c.points[point_index("getPoint", c.points, arg_list[1])]);
}

// The edits of one curve's points: the curve first, then its window redrawn.
template <class Edit>
Value* edit_points(const char* fn, int wanted, Value** arg_list, int count, Edit edit) {
    // Checks the count, then the curve's type, then that the curve still exists, and only then
    // runs the edit. The edits passed in check their own arguments before they touch the points,
    // so an error leaves the curve unchanged and not redrawn.
    check_positional(fn, wanted, arg_list, count);
    CurveValue* curve = curve_arg(fn, arg_list[0]);
    edit(curve->data().points);
    curve->owner()->redraw();
    return ok;
}

// setPoint <curve> <index> <ccPoint> checkConstraints:true: with the
// constraints, a point stays between its neighbours' x.
Value* setPoint_cf(Value** arg_list, int count) {
    // The constraint applies unless the script turns it off for this call.
    bool constrained = key_arg_or_default(checkConstraints, true_value)->to_bool();
    return edit_points("setPoint", 3, arg_list, count, [&](std::vector<CurvePointData>& points) {
        size_t i = point_index("setPoint", points, arg_list[1]);
        CurvePointData p = point_arg("setPoint", arg_list[2]);
        // The flag is read from the new point, not from the one it replaces.
        if (constrained && !p.no_x_constraint) {
            // With neighbours at x 0.2 and 0.6, a point asked for at 0.9 is placed at 0.6. Only x
            // is held; y is free. The first and last points have one neighbour and are bounded on
            // that side alone, and sharing a neighbour's x is allowed.
            if (i > 0) p.value.x = std::max(p.value.x, points[i - 1].value.x);
            if (i + 1 < points.size()) p.value.x = std::min(p.value.x, points[i + 1].value.x);
        }
        points[i] = p;
    });
}

Value* insertPoint_cf(Value** arg_list, int count) {
    return edit_points("insertPoint", 3, arg_list, count, [&](std::vector<CurvePointData>& points) {
        // With three points, index 4 is accepted and appends, and index 1 puts the new point
        // before the first. This is also how an empty curve gets its first point.
        size_t i = point_index("insertPoint", points, arg_list[1], true);
        points.insert(points.begin() + static_cast<std::ptrdiff_t>(i), point_arg("insertPoint", arg_list[2]));
    });
}

Value* deletePoint_cf(Value** arg_list, int count) {
    return edit_points("deletePoint", 2, arg_list, count, [&](std::vector<CurvePointData>& points) {
        // The points after it move down by one place, so a script that deletes several should go
        // from the highest index to the lowest. The last remaining point can be deleted too.
        points.erase(points.begin() + static_cast<std::ptrdiff_t>(point_index("deletePoint", points, arg_list[1])));
    });
}

// getValue <curve> <time> <x> lookup:false: y at x along straight
// segments between the points, the end points' y beyond them. Bezier
// tangents are not followed, which the listener says once per curve.
Value* getValue_cf(Value** arg_list, int count) {
    check_positional("getValue", 3, arg_list, count);
    CurveValue* curve = curve_arg("getValue", arg_list[0]);
    CurveData& c = curve->data();
    float x = arg_list[2]->to_float();
    // A curve with no points has no ends to extend, so its value is 0; the front() and back()
    // calls below rely on this return.
    if (c.points.empty()) return Float::intern(0);
    bool has_bezier =
        std::any_of(c.points.begin(), c.points.end(), [](const CurvePointData& p) { return p.bezier; });
    // The flag lives in the curve's data, so all script values for the same curve share the one
    // notice.
    if (has_bezier && !c.bezier_noted) {
        c.bezier_noted = true;
        note(std::string("-- curveControl ") + curve->owner()->name->to_string() +
             ": getValue follows straight segments; this host does not follow bezier tangents");
    }
    const std::vector<CurvePointData>& p = c.points;
    // From here on x lies past the first point, which the segment search relies on.
    if (x <= p.front().value.x) return Float::intern(p.front().value.y);
    // Finds the first segment whose right end reaches x. For points (0,0), (0.5,1) and (1,0) with
    // x 0.75, the first segment is passed over, the second gives t = 0.5, and y is 1 + 0.5 * (0 -
    // 1) = 0.5.
    for (size_t i = 1; i < p.size(); i++) {
        Point2 a = p[i - 1].value, b = p[i].value;
        if (x > b.x) continue;
        // Where two points share an x the curve steps: x exactly there takes the first one's y,
        // and anything beyond starts from the second.
        float t = b.x > a.x ? (x - a.x) / (b.x - a.x) : 1;
        return Float::intern(a.y + t * (b.y - a.y));
    }
    // x lies past all the points, so the last y holds from there on.
    return Float::intern(p.back().value.y);
}

Primitive zoom_pf("zoom", zoom_cf);
Primitive getSelectedPts_pf("getSelectedPts", getSelectedPts_cf);
Primitive setSelectedPts_pf("setSelectedPts", setSelectedPts_cf);
Primitive getPoint_pf("getPoint", getPoint_cf);
Primitive setPoint_pf("setPoint", setPoint_cf);
Primitive insertPoint_pf("insertPoint", insertPoint_cf);
Primitive deletePoint_pf("deletePoint", deletePoint_cf);
Primitive getValue_pf("getValue", getValue_cf);

// The variable exists so that its initializer runs at start-up and gives ccPoint its constructor.
// CurvePoint_class is defined earlier in the same file and so is already built by then.
const bool point_constructor_defined = [] {
    define_class_constructor(&CurvePoint_class, make_curve_point);
    return true;
}();

}  // namespace

// Null tells the caller that the keyword is not this control's.
create_fn curve_control_factory(Value* keyword) {
    if (keyword == Name::intern("curveControl")) return make_control<CurveControl>;
    return nullptr;
}
