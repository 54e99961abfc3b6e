// The stand-in MAXScript runtime: script bitmaps over the bitmap library.
#pragma once

#include "value.h"

#include "bmm/bitmap.h"

// The class object of script bitmaps; it prints as BitMap and, called as a
// function (`bitmap 64 16 color:red`), makes a new one.
class MXS_API MAXBitMapClass : public ValueMetaClass {
public:
    MAXBitMapClass();
    Value* apply(Value** arg_list, int count) override;
};
extern MXS_API MAXBitMapClass MAXBitMap_class;

// A script bitmap. It owns its host bitmap and releases it when collected.
class MXS_API MAXBitMap : public Value {
public:
    MAXBitMap(const BitmapInfo& bi, Bitmap* bm);
    ~MAXBitMap() override;

    BitmapInfo bi;
    Bitmap* bm;

    void sprin1(CharStream* s) override;
    // width, height (read-only) and filename (where `save` writes).
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
};
