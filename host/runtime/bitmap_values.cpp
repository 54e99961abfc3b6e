// Script bitmaps: the BitMap class, its properties, and openBitMap,
// getPixels, setPixels and save.

#include "maxscript/bitmaps.h"
#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Gives scripts bitmaps as values. Calling the BitMap class creates a filled bitmap and openBitMap
// loads one; both wrap it in a collected MAXBitMap, which owns it and pairs it with the BitmapInfo
// that holds its file name. getPixels and setPixels move part of a single row between script
// colours and BMM_Color_32, both clipping through clipped_span. save writes to the name held in
// the BitmapInfo, so a bitmap made without filename: needs that property set first.
BMM_Color_32 pixel_of(Value* v) {
    COLORREF c = v->to_colorref();
    float alpha = v->tag == &Color_class ? static_cast<ColorValue*>(v)->a : 255.0f;
    BYTE a = static_cast<BYTE>(std::clamp(alpha, 0.0f, 255.0f));
    return BMM_Color_32{GetBValue(c), GetGValue(c), GetRValue(c), a};
}

Value* colour_of(BMM_Color_32 p) { return new (GC_IN_HEAP) ColorValue(p.r, p.g, p.b, p.a); }

// The upper bound keeps the WORD casts in make_bitmap exact: 65536 would otherwise wrap to a width
// of 0.
int pixel_count(Value* v, const char* what) {
    int n = v->to_int();
    if (n < 1 || n > 0xFFFF) throw RuntimeError(std::string(what) + " must be 1 to 65535, got: ", v);
    return n;
}

MAXBitMap* bitmap_arg(const char* function, Value* v) {
    if (v->tag != &MAXBitMap_class) throw TypeError(function, v, &MAXBitMap_class);
    return static_cast<MAXBitMap*>(v);
}

// The row span of a pixel access, clipped to the bitmap; empty when the
// start lies outside it.
struct Span {
    int x = 0, y = 0, count = 0;
};

Span clipped_span(Bitmap* bm, Point2 at, int wanted) {
    // floor, not a bare cast: a cast turns -0.5 into 0, which would pass the test below, while
    // floor gives -1 and an empty span.
    Span s{static_cast<int>(std::floor(at.x)), static_cast<int>(std::floor(at.y)), 0};
    if (s.x < 0 || s.y < 0 || s.x >= bm->Width() || s.y >= bm->Height()) return s;
    // A span stops at the right edge and does not wrap to the next row: at x 90 in a bitmap 100
    // wide, 20 wanted pixels become 10.
    s.count = std::min(wanted, bm->Width() - s.x);
    return s;
}

Value* make_bitmap(Value** arg_list, int count) {
    // Only positional arguments count towards the two, so color: and filename: can be given
    // without upsetting the check.
    int positional = count_positional_args(arg_list, count);
    if (positional != 2) throw ArgCountError("BitMap", 2, positional);
    BitmapInfo bi;
    bi.SetWidth(static_cast<WORD>(pixel_count(arg_list[0], "BitMap width")));
    bi.SetHeight(static_cast<WORD>(pixel_count(arg_list[1], "BitMap height")));
    bi.SetType(BMM_TRUE_32);
    Value* colour = key_arg(color);
    Value* filename = key_arg(filename);
    // Without color: the bitmap starts as opaque black.
    BMM_Color_32 fill = colour == unsupplied ? BMM_Color_32{0, 0, 0, 255} : pixel_of(colour);
    // The name is only recorded here; the file is not touched until save.
    if (filename != unsupplied) bi.SetName(filename->to_string());
    Bitmap* bm = TheManager->Create(&bi);
    if (!bm) throw RuntimeError("BitMap: not enough memory for " + std::to_string(bi.Width()) + "x" +
                                std::to_string(bi.Height()));
    bm->Fill(fill);
    return new (GC_IN_HEAP) MAXBitMap(bi, bm);
}

Value* open_bitmap_cf(Value** arg_list, int count) {
    check_arg_count(openBitMap, 1, count);
    BitmapInfo bi(arg_list[0]->to_string());
    BMMRES status;
    Bitmap* bm = TheManager->Load(&bi, &status);
    // A failed load is a result the script can test for, not an error.
    if (!bm) return undefined;
    return new (GC_IN_HEAP) MAXBitMap(bi, bm);
}

Value* get_pixels_cf(Value** arg_list, int count) {
    check_arg_count(getPixels, 3, count);
    MAXBitMap* b = bitmap_arg("getPixels", arg_list[0]);
    Span s = clipped_span(b->bm, arg_list[1]->to_point2(), pixel_count(arg_list[2], "getPixels count"));
    std::vector<BMM_Color_32> row(s.count);
    b->bm->GetPixels(s.x, s.y, s.count, row.data());
    // Each colour_of below allocates, and an allocation can run a collection, so the array has to
    // be rooted while it is being filled.
    ScopedAllocFrame frame;
    auto* result = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array(s.count)));
    for (BMM_Color_32 p : row) result->append(colour_of(p));
    return result;
}

Value* set_pixels_cf(Value** arg_list, int count) {
    check_arg_count(setPixels, 3, count);
    MAXBitMap* b = bitmap_arg("setPixels", arg_list[0]);
    Point2 at = arg_list[1]->to_point2();
    if (arg_list[2]->tag != &Array_class) throw TypeError("setPixels", arg_list[2], &Array_class);
    auto* colours = static_cast<Array*>(arg_list[2]);
    // The array's length is the wanted count, so colours past the right edge are ignored: five
    // colours at x 98 in a bitmap 100 wide write two pixels.
    Span s = clipped_span(b->bm, at, colours->size());
    std::vector<BMM_Color_32> row;
    row.reserve(s.count);
    // Every colour is converted before PutPixels runs, so an element whose conversion throws
    // leaves the bitmap unchanged.
    for (int i = 0; i < s.count; i++) row.push_back(pixel_of(colours->data[i]));
    b->bm->PutPixels(s.x, s.y, s.count, row.data());
    return ok;
}

Value* save_cf(Value** arg_list, int count) {
    check_arg_count(save, 1, count);
    MAXBitMap* b = bitmap_arg("save", arg_list[0]);
    if (!*b->bi.Name()) throw RuntimeError("save: the bitmap has no file name: ", b);
    if (b->bm->Save(b->bi.Name()) != BMMRES_SUCCESS)
        throw RuntimeError(std::string("save: cannot write ") + b->bi.Name());
    return ok;
}

Primitive open_bitmap_primitive("openBitMap", open_bitmap_cf);
Primitive get_pixels_primitive("getPixels", get_pixels_cf);
Primitive set_pixels_primitive("setPixels", set_pixels_cf);
Primitive save_primitive("save", save_cf);

}  // namespace

// ---- the class ----

MAXBitMapClass::MAXBitMapClass() : ValueMetaClass("BitMap") { set_global(Name::intern("BitMap"), this); }

Value* MAXBitMapClass::apply(Value** arg_list, int count) { return make_bitmap(arg_list, count); }

MAXBitMapClass MAXBitMap_class;

// ---- the value ----

MAXBitMap::MAXBitMap(const BitmapInfo& bi, Bitmap* bm) : Value(&MAXBitMap_class), bi(bi), bm(bm) {}

// Runs when the collector destroys the value, so a Bitmap handed to the constructor must not be
// deleted elsewhere.
MAXBitMap::~MAXBitMap() {
    if (bm) bm->DeleteThis();
}

void MAXBitMap::sprin1(CharStream* s) { s->printf("BitMap:%s", bi.Name()); }

// Names are interned, so comparing pointers is enough to recognise a property.
Value* MAXBitMap::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    if (prop == Name::intern("width")) return Integer::intern(bm->Width());
    if (prop == Name::intern("height")) return Integer::intern(bm->Height());
    if (prop == Name::intern("filename")) return new (GC_IN_HEAP) String(bi.Name());
    return Value::get_property(arg_list, count);
}

// The value comes first and the property name second, unlike get_property, where the name is at
// index 0.
Value* MAXBitMap::set_property(Value** arg_list, int count) {
    Value* prop = arg_list[1];
    if (prop == Name::intern("filename")) {
        // Changes where the next save writes; no file is renamed or copied.
        bi.SetName(arg_list[0]->to_string());
        return arg_list[0];
    }
    // The size is fixed when the bitmap is created, so these two names are refused here and do not
    // reach the base class.
    if (prop == Name::intern("width") || prop == Name::intern("height")) throw AccessorError(this, prop);
    return Value::set_property(arg_list, count);
}
