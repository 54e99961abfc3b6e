// The stand-in MAXScript runtime: numbers, text, names, arrays, points, colours.
#pragma once

#include "value.h"

#include <string>
#include <vector>

class MXS_API Integer : public Value {
public:
    explicit Integer(int value);
    int value;

    // Small integers are shared; others are new collected values.
    static Integer* intern(int value);

    void sprin1(CharStream* s) override;
    int to_int() override;
    float to_float() override;
    BOOL equals(Value* other) override;
    Value* get_property(Value** arg_list, int count) override;  // as a time: frame, ticks
};

// A 64-bit integer, the kind the platform's later versions read integer
// literals as when they do not fit 32 bits (and those written with an L
// suffix). It prints with the suffix, so its text reads back as itself.
class MXS_API Integer64 : public Value {
public:
    explicit Integer64(long long value);
    long long value;

    void sprin1(CharStream* s) override;  // 5000000000L
    int to_int() override;                // the low 32 bits, as a 32-bit integer wraps
    float to_float() override;
    BOOL equals(Value* other) override;
};

class MXS_API Float : public Value {
public:
    explicit Float(float value);
    float value;

    static Float* intern(float value);

    void sprin1(CharStream* s) override;
    int to_int() override;
    float to_float() override;
    BOOL equals(Value* other) override;
    Value* get_property(Value** arg_list, int count) override;  // as a time: frame, ticks
};

class MXS_API String : public Value {
public:
    explicit String(const char* text);
    String(const char* text, size_t length);
    std::string text;

    void sprin1(CharStream* s) override;  // quoted and escaped
    void sprint(CharStream* s) override;  // the plain text
    const char* to_string() override;
    Value* get_property(Value** arg_list, int count) override;
    BOOL equals(Value* other) override;
};

// Names are interned: one value per name, compared by identity. As in
// MAXScript they are case-insensitive and keep their first spelling.
class MXS_API Name : public Value {
public:
    static Value* intern(const char* text);
    static Name* find(const char* text);  // null when never interned

    std::string text;

    void sprin1(CharStream* s) override;  // #name
    void sprint(CharStream* s) override;  // name
    const char* to_string() override;

private:
    explicit Name(const char* text);
};

class MXS_API Array : public Value {
public:
    explicit Array(int capacity = 0);
    std::vector<Value*> data;

    int size() const { return static_cast<int>(data.size()); }
    Value* append(Value* v);
    // A new array of new strings, one per text; the array stays in a root
    // frame while its strings are made.
    static Array* of_strings(const std::vector<std::string>& texts);

    void gc_trace() override;
    void sprin1(CharStream* s) override;
    Value* get_property(Value** arg_list, int count) override;
};

class MXS_API Point2Value : public Value {
public:
    explicit Point2Value(Point2 p);
    Point2Value(float x, float y);
    Point2 p;

    void sprin1(CharStream* s) override;
    Point2 to_point2() override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    BOOL equals(Value* other) override;
};

class MXS_API Point3Value : public Value {
public:
    explicit Point3Value(Point3 p);
    Point3Value(float x, float y, float z);
    Point3 p;

    void sprin1(CharStream* s) override;
    Point2 to_point2() override;  // x and y
    Point3 to_point3() override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    BOOL equals(Value* other) override;
};

// [x, y, z, w]: four floats (a colour with its alpha, a plane).
class MXS_API Point4Value : public Value {
public:
    Point4Value(float x, float y, float z, float w);
    float c[4];

    void sprin1(CharStream* s) override;
    Point3 to_point3() override;  // x, y and z
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    BOOL equals(Value* other) override;
};

// Channels as MAXScript keeps them: 0..255 floats.
class MXS_API ColorValue : public Value {
public:
    ColorValue(float r, float g, float b, float a = 255.0f);
    float r, g, b, a;

    // r, g and b from 0 to 255; opacity from 0 to 1, 1 being opaque, so a
    // colour made from a COLORREF and 1 equals (color r g b).
    static ColorValue* intern(float r, float g, float b, float opacity = 1.0f);
    static ColorValue* intern(COLORREF c);

    void sprin1(CharStream* s) override;
    COLORREF to_colorref() override;
    Point3 to_point3() override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    BOOL equals(Value* other) override;
};

// Number formatting as the listener prints it (1, 1.34, 0.5, 1e+010).
MXS_API std::string format_float(float f);

// A set of positive integers, #{1..3, 5}: bit i (from 1) is set when i
// belongs to it. Indexing past the end reads false and grows on a set.
class MXS_API BitArray : public Value {
public:
    BitArray();
    std::vector<bool> bits;  // bits[i] is member i + 1

    bool get(int member) const;
    void set(int member, bool state);  // raises for a member below 1
    int number_set() const;

    void sprin1(CharStream* s) override;  // #{1..3, 5}
    Value* get_property(Value** arg_list, int count) override;  // count, numberSet
    BOOL equals(Value* other) override;
};

extern MXS_API ValueMetaClass BitArray_class;
