// CoolButton: an owner-drawn push or check button in a rollout. It paints
// its own background, border and text in colours of its visual state, or
// one image of an image strip per state, can carry a tooltip, and raises
// script events for every mouse button and for the pointer entering and
// leaving.
//
//   coolbutton.cpp         the object, its creation parameters and properties
//   coolbutton_parts.cpp   the image list and the tooltip the parameters build
//   coolbutton_window.cpp  the window class, its procedure and the events
//   coolbutton_paint.cpp   painting a visual state
#pragma once

#include "frame/control_class.h"
#include "frame/scoped_gdi.h"

#include <commctrl.h>

#include <string>

extern const char coolbutton_window_class[];  // "COOLBUTTON_WNDCLASS"

// The five visual states, in the order of the image numbers of `images`.
enum VisualState { state_normal, state_down, state_over, state_pressed_outside, state_disabled, visual_state_count };

class CoolButton : public ModuleControl {
public:
    CoolButton(Value* name, Value* caption, Value** params, int count);
    ~CoolButton() override;

    void create_control_windows(Rollout* ro, HWND parent, HINSTANCE instance, int& current_y) override;
    const char* control_window_class() override;
    BOOL handle_control_message(Rollout* ro, UINT message, WPARAM wParam, LPARAM lParam) override;
    void apply_enabled_state() override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;

    // Invalidates the whole client area, background included, while the
    // window exists.
    void repaint();
    // The state painting shows now.
    VisualState visual_state() const;
    // Rebuilds the image list from an images array (see coolbutton_parts.cpp);
    // an element that does not convert raises its error and changes nothing.
    void build_image_list(Value* images_array);
    // Replaces the tooltip; null or empty text leaves none.
    void set_tooltip(const char* text);
    // Keeps the tooltip's tool on the whole client area after a resize.
    void fit_tooltip();

    HWND window = nullptr;
    HWND tooltip = nullptr;
    bool hover = false;
    bool pressed = false;
    bool check_button = false;
    bool checked = false;
    bool always_draw_border = false;
    COLORREF back_color, text_color;
    COLORREF back_color_over, text_color_over;
    COLORREF back_color_disabled, text_color_disabled1, text_color_disabled2;
    COLORREF back_color_down, text_color_down;
    COLORREF border_color1, border_color2;
    // The script values are null until the constructor's body sets them:
    // a collection while the object is being built traces them.
    Value* horizontal_alignment = nullptr;
    Value* vertical_alignment = nullptr;
    Point2 text_padding{4.0f, 4.0f};
    Point2 text_offset{0.0f, 0.0f};
    Point2 text_down_offset{1.0f, 1.0f};
    ScopedImageList image_list;  // replaced by the next build, destroyed with the object
    int image_index[visual_state_count] = {0, 0, 0, 0, 0};
    Value* images = nullptr;  // the array last given; null when none ever was
    std::string text;

private:
    bool is_open() const;
    void read_parameters();
};

// Registers the window class once per process and, when it is (or already
// was) registered, installs the rollout keyword CoolButton; LibInit calls
// it between the tabctrl and toolbar keywords.
void register_coolbutton();
