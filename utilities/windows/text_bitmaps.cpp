// generateTextBitmap: text drawn with GDI onto a canvas, read back as a
// 32-bit DIB and handed to the bitmap library as a new script bitmap.

#include "window_functions.h"

#include "frame/interned_name.h"
#include "frame/scoped_gdi.h"

#include "maxscript/bitmaps.h"
#include "maxscript/maxscript.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The converted texts are copies: a conversion's text lives only until the
// next conversion, and the text and the face may come from one stream.
struct TextLayout {
    std::string text;
    std::string face;
    int font_height;
    COLORREF text_colour;
    COLORREF background;
    int width, height;
    UINT horizontal;  // DT_LEFT, DT_CENTER or DT_RIGHT
    int vertical;     // 0 top, 1 vcenter, 2 bottom
};

const InternedName left{"left"};
const InternedName center{"center"};
const InternedName right{"right"};
const InternedName vcenter{"vcenter"};
const InternedName bottom{"bottom"};

UINT horizontal_flag(Value* alignment) {
    if (alignment == left) return DT_LEFT;
    if (alignment == center) return DT_CENTER;
    if (alignment == right) return DT_RIGHT;
    return DT_LEFT;
}

int vertical_code(Value* alignment) {
    if (alignment == vcenter) return 1;
    if (alignment == bottom) return 2;
    return 0;
}

// Arguments in their conversion order; 6, 7, 12 and 13 are converted for
// their errors only.
TextLayout read_arguments(Value** arg_list) {
    TextLayout t;
    t.text = arg_list[0]->to_string();
    t.face = arg_list[1]->to_string();
    t.font_height = arg_list[2]->to_int();
    t.text_colour = arg_list[3]->to_colorref();
    t.background = arg_list[4]->to_colorref();
    arg_list[5]->to_float();
    arg_list[6]->to_float();
    t.width = arg_list[7]->to_int();
    t.height = arg_list[8]->to_int();
    t.horizontal = horizontal_flag(arg_list[9]);
    t.vertical = vertical_code(arg_list[10]);
    arg_list[11]->to_int();
    arg_list[12]->to_int();
    return t;
}

[[noreturn]] void canvas_error(const char* problem, const TextLayout& t) {
    throw RuntimeError(std::string("generateTextBitmap: ") + problem + " " + std::to_string(t.width) + "x" +
                       std::to_string(t.height));
}

// The read-back block: a BITMAPINFO (header and room for one colour entry)
// and the pixels. The canvas must be positive, describable by the bitmap
// library's 16-bit sizes, and its block must fit in 32 bits.
size_t block_size(const TextLayout& t) {
    if (t.width <= 0 || t.height <= 0 || t.width > 0xFFFF || t.height > 0xFFFF)
        canvas_error("canvas size out of range:", t);
    uint64_t size = sizeof(BITMAPINFO) + uint64_t(4) * uint64_t(t.width) * uint64_t(t.height);
    if (size > UINT32_MAX || size > SIZE_MAX) canvas_error("canvas too large:", t);
    return static_cast<size_t>(size);
}

// Lines as DrawText breaks them: at a CR, an LF or a CR LF pair.
int line_count(const std::string& text) {
    int lines = 1;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') i++;
        lines++;
    }
    return lines;
}

int floor_half(int64_t v) { return static_cast<int>(v >= 0 ? v / 2 : (v - 1) / 2); }

int clamp_to_int(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Top of the text rectangle: the block of lines at the top, centred (its
// offset halved toward minus infinity) or at the bottom. A positive font
// height is the line height; for 0 or less (a character height, or the
// default) it is the selected font's own.
int text_top(HDC dc, const TextLayout& t) {
    int line_height = t.font_height;
    if (line_height <= 0) {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        line_height = metrics.tmHeight;
    }
    int64_t spare = int64_t(t.height) - int64_t(line_count(t.text)) * line_height;
    if (t.vertical == 1) return clamp_to_int(floor_half(spare));
    if (t.vertical == 2) return clamp_to_int(spare);
    return 0;
}

void draw_text(HDC dc, const TextLayout& t) {
    LOGFONTA description{};
    description.lfHeight = t.font_height;
    // The face field holds 31 characters and the NUL; longer names are cut.
    lstrcpynA(description.lfFaceName, t.face.c_str(), LF_FACESIZE);
    ScopedFont font(CreateFontIndirectA(&description));
    ScopedSelect font_selected(dc, font.get());
    ScopedBrush brush(CreateSolidBrush(t.background));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, t.background);
    SetTextColor(dc, t.text_colour);
    RECT canvas{0, 0, t.width, t.height};
    FillRect(dc, &canvas, brush.get());
    RECT text_rect{0, text_top(dc, t), t.width, t.height};
    DrawTextA(dc, t.text.c_str(), static_cast<int>(t.text.size()), &text_rect, t.horizontal);
}

void fill_dib_header(BITMAPINFOHEADER& h, const TextLayout& t) {
    h = BITMAPINFOHEADER{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = t.width;
    h.biHeight = t.height;  // bottom-up
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = BI_RGB;
    h.biSizeImage = 4u * static_cast<DWORD>(t.width) * static_cast<DWORD>(t.height);
}

// The drawn canvas as a packed 32-bit DIB in a LocalAlloc block.
ScopedLocalBlock render(const TextLayout& t, size_t size) {
    ScopedMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) canvas_error("cannot create a drawing context for", t);
    SetMapMode(dc.get(), MM_TEXT);
    ScopedBitmap canvas;
    {
        ScopedWindowDc screen(nullptr);
        canvas.reset(CreateCompatibleBitmap(screen.get(), t.width, t.height));
    }
    if (!canvas) canvas_error("cannot create a canvas of", t);
    {
        ScopedSelect canvas_selected(dc.get(), canvas.get());
        draw_text(dc.get(), t);
    }
    ScopedLocalBlock block(LocalAlloc(LMEM_FIXED, size));
    if (!block) canvas_error("not enough memory for a canvas of", t);
    auto* info = static_cast<BITMAPINFO*>(block.get());
    fill_dib_header(info->bmiHeader, t);
    // Read with the canvas deselected, as GetDIBits requires.
    BYTE* pixels = static_cast<BYTE*>(block.get()) + sizeof(BITMAPINFOHEADER);
    if (GetDIBits(dc.get(), canvas.get(), 0, t.height, pixels, info, DIB_RGB_COLORS) != t.height)
        canvas_error("cannot read back a canvas of", t);
    return block;
}

}  // namespace

Value* generateTextBitmap_cf(Value** arg_list, int count) {
    check_arg_count(generateTextBitmap, 13, count);
    TextLayout t = read_arguments(arg_list);
    ScopedLocalBlock dib = render(t, block_size(t));
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> bm(TheManager->Create(static_cast<BITMAPINFO*>(dib.get())),
                                                  [](Bitmap* b) { b->DeleteThis(); });
    dib.reset();
    if (!bm) canvas_error("the bitmap library refused a canvas of", t);
    BitmapInfo bi;
    bi.SetWidth(static_cast<WORD>(t.width));
    bi.SetHeight(static_cast<WORD>(t.height));
    bi.SetType(BMM_TRUE_32);
    bi.SetFlags(MAP_HAS_ALPHA);
    auto* result = new (GC_IN_HEAP) MAXBitMap(bi, bm.get());
    bm.release();  // the script bitmap owns it
    return result;
}
