// The stand-in bitmap library (bmm.dll): host bitmaps, their descriptions
// and the manager that loads, makes and saves them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#ifdef BMM_BUILDING_LIBRARY
#define BMM_API __declspec(dllexport)
#else
#define BMM_API __declspec(dllimport)
#endif

typedef unsigned short UWORD;

// Outcome of a bitmap operation.
typedef WORD BMMRES;
enum : BMMRES {
    BMMRES_SUCCESS = 0,
    BMMRES_ERRORTAKENCARE = 1,  // not used here; kept for the numbering
    BMMRES_FILENOTFOUND = 2,
    BMMRES_MEMORYERROR = 3,
    BMMRES_BADFILEHEADER = 4,
    BMMRES_INVALIDFORMAT = 5,
    BMMRES_IOERROR = 6,
};

// Picture types, as BitmapInfo::Type() reports them.
enum : int {
    BMM_NO_TYPE = 0,
    BMM_LINE_ART = 1,
    BMM_PALETTED = 2,
    BMM_GRAY_8 = 3,
    BMM_GRAY_16 = 4,
    BMM_TRUE_16 = 5,
    BMM_TRUE_32 = 6,
    BMM_TRUE_64 = 7,
    BMM_TRUE_24 = 8,
};

// BitmapInfo flags.
enum : DWORD {
    MAP_NOFLAGS = 0,
    MAP_HAS_ALPHA = 2,
};

// A description of a picture: the file it comes from or goes to, its size
// (16-bit, as the library keeps it), type and flags.
class BMM_API BitmapInfo {
public:
    BitmapInfo();
    explicit BitmapInfo(const char* name);

    const char* Name() const { return name_.c_str(); }
    void SetName(const char* name) { name_ = name ? name : ""; }
    WORD Width() const { return width_; }
    WORD Height() const { return height_; }
    void SetWidth(WORD width) { width_ = width; }
    void SetHeight(WORD height) { height_ = height; }
    int Type() const { return type_; }
    void SetType(int type) { type_ = type; }
    DWORD Flags() const { return flags_; }
    void SetFlags(DWORD flags) { flags_ |= flags; }
    void ResetFlags(DWORD flags) { flags_ &= ~flags; }

private:
    std::string name_;
    WORD width_ = 0;
    WORD height_ = 0;
    int type_ = BMM_NO_TYPE;
    DWORD flags_ = MAP_NOFLAGS;
};

// One pixel as the library stores it: the byte order of a 32-bit DIB.
struct BMM_Color_32 {
    BYTE b, g, r, a;
};

// A picture in memory, 32 bits per pixel, rows top-down. Made only by the
// manager; released with DeleteThis.
class BMM_API Bitmap {
public:
    // Width and height in pixels; 0 when the bitmap has no storage.
    WORD Width() const;
    WORD Height() const;
    bool HasStorage() const { return pixels_ != nullptr; }

    // Pixels of one row from x on; false when the span leaves the bitmap.
    bool GetPixels(int x, int y, int count, BMM_Color_32* out) const;
    bool PutPixels(int x, int y, int count, const BMM_Color_32* in);
    void Fill(BMM_Color_32 colour);

    // A packed DIB in one LocalAlloc block (free it with LocalFree): the
    // 40-byte header with the image size filled in, directly followed by
    // the rows, bottom-up, each padded to 4 bytes. Depth 24 or 32; the gamma
    // table and dithering are accepted for the library's signature and have
    // no effect on true-colour output. Null for another depth or when the
    // block cannot be allocated.
    PBITMAPINFO ToDib(int depth = 24, UWORD* gamma = nullptr, BOOL dither = FALSE) const;

    // Writes the picture to a file; the format follows the extension
    // (.bmp, .png, .jpg/.jpeg, .tif/.tiff).
    BMMRES Save(const char* filename) const;

    void DeleteThis();

    // Bitmaps made and not yet deleted, in this process (for tests).
    static int LiveCount();

private:
    friend class BitmapManager;
    // The pixels are left unset: each maker fills them.
    Bitmap(int width, int height);
    ~Bitmap();
    // Null when the pixels cannot be allocated.
    static Bitmap* Make(int width, int height);
    BMM_Color_32* Row(int y) const { return pixels_.get() + static_cast<size_t>(y) * width_; }
    size_t PixelCount() const { return static_cast<size_t>(width_) * height_; }

    int width_, height_;
    size_t capacity_ = 0;  // pixels the storage holds, at least PixelCount()
    std::unique_ptr<BMM_Color_32[]> pixels_;
};

class BMM_API BitmapManager {
public:
    // A new bitmap of the described size, filled with opaque black; null
    // when the size is 0 or over the library's 16-bit limit.
    Bitmap* Create(BitmapInfo* bi);
    // A new bitmap from a packed DIB (header, optional colour table, rows):
    // 24 or 32 bits per pixel, BI_RGB, bottom-up or top-down. The fourth
    // byte of a 32-bit BI_RGB pixel carries no meaning, so pixels come out
    // opaque. Null for anything else.
    Bitmap* Create(const BITMAPINFO* dib);
    // Loads the file that bi names through the system's image codecs (BMP,
    // PNG, JPEG, GIF, TIFF) and fills in bi's size and type. Null on failure,
    // with the reason in *status when given.
    Bitmap* Load(BitmapInfo* bi, BMMRES* status = nullptr);
};

extern BMM_API BitmapManager* TheManager;
