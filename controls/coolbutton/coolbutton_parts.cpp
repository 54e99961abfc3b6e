// What a CoolButton's parameters build beside its window: the image list
// cut from an image strip, and the tooltip.

#include "coolbutton.h"

#include "frame/image_strip.h"
#include "frame/module_state.h"

#include "maxscript/maxscript.h"

#include <algorithm>
#include <utility>

namespace {

// Positions in an images array.
constexpr int first_state_element = 3;

// The mask goes to the list as the script gave it: white is transparent.
constexpr ImageListRules coolbutton_image_rules{ILC_COLOR24, false};

}  // namespace

// The array holds the strip, its mask (white marks what stays transparent),
// the number of images in the strip and then the 1-based image numbers of
// the visual states normal, down, over, pressed outside and disabled. The
// first number also stands for over and pressed outside unless later
// elements say otherwise; the numbers are read only when the strip gives
// a bitmap.
//
// A strip that cannot be cut (no bitmap, a count of 0 or less, fewer
// pixels than images) leaves the button without images: it paints its
// colours and text. Every element converts before anything changes, so an
// element that does not convert raises its error and the button keeps
// what it had.
void CoolButton::build_image_list(Value* images_array) {
    const auto& elements = static_cast<Array*>(images_array)->data;
    const int size = static_cast<int>(elements.size());
    ScopedImageList built;
    int indices[visual_state_count] = {0, 0, 0, 0, 0};
    if (size >= first_state_element) {
        ImageStrip strip(elements);
        for (int i = 0; strip.has_strip() && i < visual_state_count && i < size - first_state_element; i++) {
            indices[i] = elements[first_state_element + i]->to_int() - 1;
            if (i == state_normal) indices[state_over] = indices[state_pressed_outside] = indices[i];
        }
        built = strip.cut(coolbutton_image_rules);
    }
    image_list = std::move(built);
    images = images_array;
    std::copy(std::begin(indices), std::end(indices), image_index);
    repaint();
}

void CoolButton::set_tooltip(const char* tip) {
    if (tooltip && IsWindow(tooltip)) DestroyWindow(tooltip);
    tooltip = nullptr;
    if (!tip || !*tip || !window) return;
    HINSTANCE instance = module_state().instance;
    tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance,
                              nullptr);
    if (!tooltip) return;
    SetWindowPos(tooltip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;  // the record up to lParam: 44 bytes in PE32, 64 in PE32+
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = 0;
    GetClientRect(window, &tool.rect);
    tool.hinst = instance;
    tool.lpszText = const_cast<char*>(tip);
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void CoolButton::fit_tooltip() {
    if (!tooltip || !window) return;
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = window;
    tool.uId = 0;
    GetClientRect(window, &tool.rect);
    SendMessageA(tooltip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&tool));
}
