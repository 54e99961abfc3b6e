// The skeleton of the host's own rollout controls: one class lays out,
// makes and routes every kind, each kind adds only what sets it apart.
//
// A control is one main window (the control's id; GetDlgItem finds it)
// and any number of part windows: parts that raise the control's events
// (radio buttons, a spinner's arrows) share the id, so the rollout routes
// their messages here; captions are labels with the dialog manager's
// "no id". Every window of the control follows its enabled and visible
// state and shows its tooltip.
//
// Besides the common parameters (pos:, width:, height:, align:, offset:,
// across:, enabled:, visible:, tooltip:) and properties (name, caption,
// text, enabled, visible, pos, width, height, tooltip), the kinds take:
//   button, pickButton, mapButton, materialButton   images:; pressed
//       (button), rightclick (the pickers; picking finds nothing here)
//   checkbox, checkButton      checked:; .checked/.state; changed state
//   edittext                   text: readOnly: fieldWidth: labelOnTop:;
//                              .text .readOnly; changed text, entered text
//   spinner                    range:[min,max,value] type:#integer|#float
//                              scale: fieldWidth:; .value .range; changed
//                              value, entered, buttondown, buttonup
//   slider                     range: type: ticks: orient:; .value .range;
//                              changed value, buttondown, buttonup
//   progressBar                value: (percent) color: orient:; .value
//                              .color; clicked percent
//   colorPicker                color: fieldWidth:; .color (a click is
//                              answered as cancelled)
//   radioButtons               labels: default: columns:; .state .labels;
//                              changed state
//   dropDownList, comboBox, listBox, multiListBox   items: selection:
//                              height: (lines); .items .selection
//                              (a BitArray for multiListBox) .selected
//                              (.text: comboBox); selected index,
//                              doubleClicked index, selectionEnd
//                              (multiListBox), changed/entered text (comboBox)
//   bitmap                     bitmap: fileName:; .bitmap .fileName
//   subRollout                 .rollouts; addSubRollout, removeSubRollout
//   timer                      interval: active:; .interval .active .ticks;
//                              tick (no window)
//   imgTag                     bitmap: opacity: transparent: style:; click,
//                              dblclick, lbuttondown/up, rbuttonup pos flags
//   hyperLink                  address: color: hoverColor: visitedColor:;
//                              .address .visited, the colours
//   angle                      diameter: degrees: radians: range:
//                              startDegrees: dir: color:; the same
//                              properties; changed degrees
//   curveControl               numCurves: x_range: y_range: displayModes:
//                              zoomValues: scrollValues: commandMode:
//                              uiFlags: rcmFlags:; the same properties and
//                              .curves (MAXCurve values: colours, widths,
//                              styles, .points as ccPoint values); zoom,
//                              get/setSelectedPts, get/setPoint,
//                              insertPoint, deletePoint, getValue; its
//                              events never fire
//   activeXControl, dotNetControl   an empty frame; other properties read
//                              undefined and take any value
#pragma once

#include "gdi_handles.h"
#include "rollout_host.h"

#include "maxscript/values.h"

#include <string>
#include <vector>

extern ValueMetaClass ButtonControl_class;

HFONT ui_font();
SIZE text_size(HWND hwnd, const std::string& text);
constexpr WORD no_control_id = 0xFFFF;

// What sets the simplest kinds apart.
struct ControlKind {
    ValueMetaClass* cls;
    const char* window_class;
    DWORD style;
    const char* align;  // the default alignment: left, center or right
    int pad_width;      // default width: the caption's width plus this; -1: the full row
    int height;         // default height; 0: the caption's height
};

class HostControl : public RolloutControl {
public:
    HostControl(const ControlKind& kind, Value* name, Value* caption, Value** props, int count);

    void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) override;
    const char* control_window_class() override { return kind_.window_class; }
    BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) override;
    void apply_enabled_state() override;

    // tooltip, and enabled/visible for every window of the control.
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;

    // Mouse and key input of a window that watch_input subclassed.
    virtual void on_input(HWND hwnd, UINT message, WPARAM wParam);

    // Where it lays out at current_y before its windows exist (planned_layout);
    // false when it takes no place.
    virtual bool plan_layout(Rollout* ro, int current_y, layout_data& pos);

protected:
    std::string caption_text();

    // setup_layout, measure and the layout parameters; parent null measures
    // on the screen.
    layout_data lay_out(Rollout* ro, HWND parent, int current_y);
    // The default size, before width:/height:/align:/offset: apply.
    virtual void measure(HWND parent, const std::string& text, layout_data& pos);
    // false: `height:` counts lines (list kinds) and measure reads it.
    virtual bool takes_height() { return true; }
    virtual void create_windows(const std::string& text, const layout_data& pos);
    // WM_COMMAND notification codes, and the other routed messages.
    virtual BOOL on_notification(Rollout* ro, HWND from, WORD code);
    virtual BOOL on_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam);

    // Window making, while create_windows runs.
    HWND add_window(const char* window_class, const std::string& text, DWORD style, WORD id, int left, int top,
                    int width, int height, DWORD ex_style = 0);
    HWND add_label(const std::string& text, int left, int top, int width, int height);
    void watch_input(HWND hwnd);  // on_input gets its mouse and key input

    // The control's own windows while open (empty when closed).
    const std::vector<HWND>& windows();

    // Declared parameters, by name; the default when absent or of another class.
    Value* param(const char* key, ValueMetaClass* cls, Value* def);
    int int_param(const char* key, int def);
    float float_param(const char* key, float def);
    Value* colour_param(const char* key);  // a color or a point3 [r,g,b]; null when neither

    Value* event(Rollout* ro, const char* name, Value* arg = nullptr);

    const ControlKind& kind_;

private:
    void add_tooltip(HWND hwnd);
    std::string tooltip_text();

    HWND parent_ = nullptr;
    HINSTANCE instance_ = nullptr;
    std::vector<HWND> windows_;
    HWND tooltip_window_ = nullptr;
    Value* tooltip_ = nullptr;  // set by a script; else the declared tooltip:
};

// Pointer input of one window with the point in its client area: presses,
// releases, double clicks and moves go to on_pointer (errors to the
// listener as the control's).
class PointerWatcher {
public:
    virtual ~PointerWatcher() = default;
    virtual void on_pointer(HWND hwnd, UINT message, WPARAM keys, POINT at) = 0;
};
void watch_pointer(HWND hwnd, PointerWatcher* watcher, RolloutControl* control);

// A label's height for the control's font.
int caption_height(HWND parent);

template <const ControlKind& kind, class T = HostControl>
RolloutControl* make_kind(Value* name, Value* caption, Value** props, int count) {
    return new (GC_IN_HEAP) T(kind, name, caption, props, count);
}

template <class T>
RolloutControl* make_control(Value* name, Value* caption, Value** props, int count) {
    return new (GC_IN_HEAP) T(name, caption, props, count);
}

// The factories of the host's other standard controls, each null for a
// keyword it does not know.
create_fn standard_control_factory(Value* keyword);
create_fn value_control_factory(Value* keyword);
create_fn list_control_factory(Value* keyword);
create_fn display_control_factory(Value* keyword);
create_fn curve_control_factory(Value* keyword);
