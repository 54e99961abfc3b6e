// Host values as modules rely on them: interned names and numbers, class
// identity, and the listener's rendering of script errors.

#include "maxscript/maxscript.h"
#include "tests/kept_values.h"

#include <gtest/gtest.h>

namespace {

// Comparing pointers is enough, as one name is one object whatever its case. The last check needs
// this spelling to be the first that the process interned.
TEST(Names, AreCaseInsensitiveAndKeepTheirFirstSpelling) {
    Value* first = Name::intern("leftButtonDown");
    EXPECT_EQ(Name::intern("LEFTBUTTONDOWN"), first);
    EXPECT_EQ(Name::intern("leftbuttondown"), first);
    EXPECT_STREQ(Name::intern("LeftButtonDown")->to_string(), "leftButtonDown");
}

TEST(Classes, QueriesDispatchThroughTheValue) {
    Value* one = Integer::intern(1);
    // The query takes no arguments, hence the null list with count 0. Passing one argument, as the
    // last check does, raises the count error.
    EXPECT_EQ(one->classOf_vf(nullptr, 0), &Integer_class);
    EXPECT_EQ(one->superClassOf_vf(nullptr, 0), &Number_class);
    Value* number = &Number_class;
    EXPECT_EQ(one->isKindOf_vf(&number, 1), true_value);
    Value* string_class = &String_class;
    EXPECT_EQ(one->isKindOf_vf(&string_class, 1), false_value);
    EXPECT_THROW(one->classOf_vf(&number, 1), ArgCountError);
}

// Each error is made by a function, so it is built when the loop reaches its case and no value
// inside it has to survive the cases before.
struct RenderCase {
    const char* expected;
    std::string (*make)();
};

// Takes the concrete error type, so each lambda can build its error in place and return only the
// text.
template <class E>
std::string render(E error) {
    return error.message();
}

TEST(Errors, RenderAsTheListenerShowsThem) {
    const RenderCase cases[] = {
        {"-- Argument count error: dialogs.setAlpha wanted 2, got 1",
         [] { return render(ArgCountError("dialogs.setAlpha", 2, 1)); }},
        {"-- Unable to convert: \"abc\" to type: Integer",
         [] { return render(ConversionError(new (GC_IN_HEAP) String("abc"), "Integer")); }},
        {"-- Type error: Call needs function or class, got: undefined",
         [] { return render(TypeError("Call needs function or class", undefined)); }},
        {"-- Unknown property: \"foo\" in 12",
         [] { return render(UnknownPropertyError(Name::intern("foo"), Integer::intern(12))); }},
        {"-- Runtime error: stack overflow", [] { return render(RuntimeError("stack overflow")); }},
    };
    for (const RenderCase& c : cases) EXPECT_EQ(c.make(), c.expected);
}

TEST(Errors, ConversionsOfTheWrongKindRaiseTheConversionError) {
    Value* text = new (GC_IN_HEAP) String("abc");
    EXPECT_THROW(text->to_int(), ConversionError);
    EXPECT_THROW(undefined->to_string(), ConversionError);
    EXPECT_THROW(Integer::intern(3)->to_point2(), ConversionError);
    // The fraction is dropped: 2.5 gives 2.
    EXPECT_EQ(Float::intern(2.5f)->to_int(), 2);
    // Components outside 0 to 255 end at the nearer limit: 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(ColorValue::intern(300, 20, -5)->to_colorref(), RGB(255, 20, 0));
}

TEST(Colours, AnInternedColourOfOpacityOneEqualsTheScriptsColour) {
    Value* args[] = {Integer::intern(10), Integer::intern(20), Integer::intern(30)};
    // The script's colour is held across the interning below, any of which may collect, so it is
    // kept.
    Value* made_by_script = kept(get_global(Name::intern("color"))->apply(args, 3));
    EXPECT_TRUE(ColorValue::intern(RGB(10, 20, 30))->equals(made_by_script));
    EXPECT_TRUE(ColorValue::intern(10, 20, 30, 1.0f)->equals(made_by_script));
    EXPECT_FALSE(ColorValue::intern(10, 20, 30, 0.5f)->equals(made_by_script));
    // An opacity of 0 stays 0 and is not taken for one left out.
    EXPECT_FLOAT_EQ(ColorValue::intern(10, 20, 30, 0.0f)->a, 0.0f);
}

TEST(Printing, MatchesTheListener) {
    struct Case {
        Value* value;
        const char* printed;
    };
    // The table holds all its values at once while later entries still allocate, so each new one
    // is rooted in this frame until the test ends.
    ScopedAllocFrame frame;
    // Rooted before the appends, as interning the elements may collect.
    auto* array = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array));
    array->append(Integer::intern(1));
    array->append(Integer::intern(2));
    const Case cases[] = {
        {root_in_frame(Float::intern(1.34f)), "1.34"},
        {root_in_frame(Float::intern(1.0f)), "1.0"},
        {Name::intern("foo"), "#foo"},
        {array, "#(1, 2)"},
        {root_in_frame(new (GC_IN_HEAP) Point2Value(1, 2)), "[1,2]"},
        {root_in_frame(ColorValue::intern(10, 20, 30)), "(color 10 20 30)"},
        {root_in_frame(ColorValue::intern(10, 20, 30, 1.0f)), "(color 10 20 30)"},
        {root_in_frame(ColorValue::intern(10, 20, 30, 0.5f)), "(color 10 20 30 127.5)"},
        {undefined, "undefined"},
        {true_value, "true"},
    };
    // Opacity prints on the scale of 255, so 0.5 shows as 127.5, and an opacity of 1 is left out.
    for (const Case& c : cases) EXPECT_EQ(printed_form(c.value), c.printed);
}

}  // namespace
