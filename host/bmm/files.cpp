// Bitmap files: loading through the system's image codecs (WIC), saving BMP
// directly and the other formats through WIC encoders.

#include "bmm/bitmap.h"

#include "dib_blocks.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

using Microsoft::WRL::ComPtr;

namespace {

// COM for the length of one call, on whatever thread makes it. A thread
// already initialised in another apartment model still gets its
// CoUninitialize only when this call's initialisation succeeded.
class ComScope {
public:
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // S_FALSE, the answer when COM was already initialised in this mode, counts as success and
        // must be balanced too.
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

// Converts from the ANSI code page. The length -1 makes n include the terminator: "abc" gives n =
// 4 and a string of 3. Text that cannot be converted gives an empty string.
std::wstring wide(const char* text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    return out;
}

// Needs COM ready on the calling thread. A failure is not reported apart from the null pointer,
// which both callers test.
ComPtr<IWICImagingFactory> imaging_factory() {
    ComPtr<IWICImagingFactory> factory;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
    return factory;
}

std::string lower_extension(const char* filename) {
    std::string name = filename;
    size_t dot = name.find_last_of('.');
    size_t slash = name.find_last_of("\\/");
    // A dot before the last slash belongs to a folder: "a.b\pic" has no extension, while
    // "a.b\pic.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = name.substr(dot + 1);
    // The unsigned char parameter matters, because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

bool any_translucent(const BMM_Color_32* pixels, size_t count) {
    return std::any_of(pixels, pixels + count, [](BMM_Color_32 p) { return p.a != 255; });
}

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Writes a file header followed by the packed DIB exactly as ToDib lays it out. For a 2 by 2
// picture the stride is 8, so the DIB is 40 + 16 = 56 bytes, the pixels start at offset 54 and the
// file is 70 bytes long.
BMMRES save_bmp(const Bitmap& bm, const char* filename) {
    LocalBlock dib(bm.ToDib(24));
    if (!dib) return BMMRES_MEMORYERROR;
    auto* header = static_cast<BITMAPINFOHEADER*>(dib.get());
    size_t dib_size = header->biSize + header->biSizeImage;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + header->biSize;
    file.bfSize = static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + dib_size);
    std::unique_ptr<FILE, FileCloser> out(std::fopen(filename, "wb"));
    if (!out) return BMMRES_IOERROR;
    bool written = std::fwrite(&file, sizeof file, 1, out.get()) == 1 &&
                   std::fwrite(header, dib_size, 1, out.get()) == 1;
    // fclose flushes the last buffered bytes, so its result decides success as well. release()
    // comes first to keep FileCloser from closing the file twice; after a failed write the closer
    // still does it.
    return written && std::fclose(out.release()) == 0 ? BMMRES_SUCCESS : BMMRES_IOERROR;
}

const GUID* container_for(const std::string& ext) {
    if (ext == "png") return &GUID_ContainerFormatPng;
    if (ext == "jpg" || ext == "jpeg") return &GUID_ContainerFormatJpeg;
    if (ext == "tif" || ext == "tiff") return &GUID_ContainerFormatTiff;
    return nullptr;
}

BMMRES save_with_codec(const GUID& container, const BMM_Color_32* pixels, int width, int height,
                       const char* filename) {
    // Declared before the COM pointers, so that they are released before CoUninitialize runs.
    ComScope com;
    ComPtr<IWICImagingFactory> factory = imaging_factory();
    if (!factory) return BMMRES_INVALIDFORMAT;
    UINT stride = static_cast<UINT>(width * sizeof(BMM_Color_32));
    ComPtr<IWICBitmap> source;
    if (FAILED(factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppBGRA, stride,
                                               stride * height, (BYTE*)pixels, &source)))
        return BMMRES_MEMORYERROR;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> frame;
    ComPtr<IPropertyBag2> options;
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromFilename(wide(filename).c_str(), GENERIC_WRITE)))
        return BMMRES_IOERROR;
    // WIC demands this order: the encoder is initialised before it makes a frame, and the frame is
    // initialised before its size and format are set.
    if (FAILED(factory->CreateEncoder(container, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, &options)) || FAILED(frame->Initialize(options.Get())) ||
        FAILED(frame->SetSize(width, height)))
        return BMMRES_INVALIDFORMAT;
    // The encoder answers with the nearest format it writes.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (FAILED(frame->SetPixelFormat(&format))) return BMMRES_INVALIDFORMAT;
    ComPtr<IWICBitmapSource> converted;
    // format may differ from what was asked, for instance for JPEG, which has no alpha, so the
    // source is converted to it before writing. The frame must be committed before the encoder,
    // and the file is complete only after both.
    if (FAILED(WICConvertBitmapSource(format, source.Get(), &converted)) ||
        FAILED(frame->WriteSource(converted.Get(), nullptr)) || FAILED(frame->Commit()) ||
        FAILED(encoder->Commit()))
        return BMMRES_IOERROR;
    return BMMRES_SUCCESS;
}

}  // namespace

// The extension alone picks the format, without regard to case. An unknown one is turned down
// before any file is created.
BMMRES Bitmap::Save(const char* filename) const {
    if (!filename || !*filename || !HasStorage()) return BMMRES_IOERROR;
    std::string ext = lower_extension(filename);
    if (ext == "bmp") return save_bmp(*this, filename);
    const GUID* container = container_for(ext);
    if (!container) return BMMRES_INVALIDFORMAT;
    return save_with_codec(*container, pixels_.get(), width_, height_, filename);
}

Bitmap* BitmapManager::Load(BitmapInfo* bi, BMMRES* status) {
    BMMRES ignored;
    BMMRES& result = status ? *status : ignored;
    // This stands as the answer for the returns below that set no other: a null bi, a picture too
    // large for WORD sizes and a failed pixel copy.
    result = BMMRES_INVALIDFORMAT;
    if (!bi) return nullptr;
    if (GetFileAttributesA(bi->Name()) == INVALID_FILE_ATTRIBUTES) {
        result = BMMRES_FILENOTFOUND;
        return nullptr;
    }
    ComScope com;
    ComPtr<IWICImagingFactory> factory = imaging_factory();
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICBitmapSource> converted;
    if (!factory ||
        FAILED(factory->CreateDecoderFromFilename(wide(bi->Name()).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) ||
        FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.Get(), &converted))) {
        result = BMMRES_BADFILEHEADER;
        return nullptr;
    }
    UINT width = 0, height = 0;
    converted->GetSize(&width, &height);
    BitmapInfo sized;
    sized.SetWidth(static_cast<WORD>(std::min<UINT>(width, 0xFFFF)));
    sized.SetHeight(static_cast<WORD>(std::min<UINT>(height, 0xFFFF)));
    // A width of 70000 was cut to 65535 above and no longer matches, so the picture is refused
    // instead of being loaded in part.
    if (sized.Width() != width || sized.Height() != height) return nullptr;
    // The deleter goes through DeleteThis, so a return after a failed copy still gives the bitmap
    // back.
    std::unique_ptr<Bitmap, void (*)(Bitmap*)> bm(Create(&sized), [](Bitmap* b) { b->DeleteThis(); });
    if (!bm) {
        result = BMMRES_MEMORYERROR;
        return nullptr;
    }
    UINT stride = width * sizeof(BMM_Color_32);
    // The decoder writes straight into the bitmap's storage, which relies on rows lying one after
    // another from Row(0), top row first and without padding.
    if (FAILED(converted->CopyPixels(nullptr, stride, stride * height, reinterpret_cast<BYTE*>(bm->Row(0)))))
        return nullptr;
    // The caller's description is changed only from here on, once the pixels have arrived. One
    // pixel with alpha below 255 is enough to make the picture BMM_TRUE_32.
    bool alpha = any_translucent(bm->Row(0), bm->PixelCount());
    bi->SetWidth(sized.Width());
    bi->SetHeight(sized.Height());
    bi->SetType(alpha ? BMM_TRUE_32 : BMM_TRUE_24);
    if (alpha) bi->SetFlags(MAP_HAS_ALPHA);
    result = BMMRES_SUCCESS;
    return bm.release();
}
