// The work of generateTextBitmap by bare calls, for its baselines: the
// canvas drawn (paper, then the text centred in the ink), read back and
// made a script bitmap.
#pragma once

#include "maxscript/bitmaps.h"
#include "maxscript/maxscript.h"

#include <string>

// Draws into an off-screen GDI canvas, copies its pixels into a packed 32-bit DIB and has the
// bitmap manager build the Bitmap that the returned, garbage-collected value wraps. All GDI
// objects and the DIB are released before returning.
inline Value* bare_text_bitmap(const std::string& text, const std::string& face, int font_height, COLORREF ink,
                               COLORREF paper, int width, int height) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    SetMapMode(dc, MM_TEXT);
    // Made to match the screen: a new memory DC holds a monochrome bitmap, so matching dc would
    // lose the colours.
    HBITMAP canvas = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old_bitmap = SelectObject(dc, canvas);
    LOGFONTA description{};
    // A positive height asks for the cell height, a negative one for the character height.
    description.lfHeight = font_height;
    lstrcpynA(description.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectA(&description);
    HGDIOBJ old_font = SelectObject(dc, font);
    HBRUSH brush = CreateSolidBrush(paper);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, paper);
    SetTextColor(dc, ink);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, brush);
    // Centres horizontally only; the text starts at the top edge.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &all, DT_CENTER);
    SelectObject(dc, old_font);
    // GetDIBits needs the canvas deselected.
    SelectObject(dc, old_bitmap);
    // 32-bit rows need no padding: 16 x 16 takes 1,024 bytes of pixels.
    auto* info = static_cast<BITMAPINFO*>(LocalAlloc(LMEM_FIXED, sizeof(BITMAPINFO) + 4u * width * height));
    info->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 32, BI_RGB,
                                       4u * width * height, 0, 0, 0, 0};
    // BI_RGB at 32 bits has no colour table, so pixels directly follow the header.
    GetDIBits(dc, canvas, 0, height, reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER), info, DIB_RGB_COLORS);
    DeleteObject(brush);
    DeleteObject(font);
    DeleteObject(canvas);
    DeleteDC(dc);
    Bitmap* bm = TheManager->Create(info);
    LocalFree(info);
    BitmapInfo bi;
    bi.SetWidth(static_cast<WORD>(width));
    bi.SetHeight(static_cast<WORD>(height));
    bi.SetType(BMM_TRUE_32);
    bi.SetFlags(MAP_HAS_ALPHA);
    return new (GC_IN_HEAP) MAXBitMap(bi, bm);
}
