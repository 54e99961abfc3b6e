// The base value, class objects and singletons.

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/values.h"

#include "registry.h"

// Supplies the behaviour that every script value starts from, along with the class objects and the
// singletons. Each value's tag points at its class object, and class queries follow the superclass
// links from there. The default conversions, property access and calls throw, so a subclass
// overrides just what it supports. A class object registers itself and publishes its name as a
// global when constructed, and undoes both when destroyed. Calling one runs the constructor kept
// for it in the registry.
ValueMetaClass ValueMetaClass_class("ValueMetaClass");
ValueMetaClass Value_class("Value");
ValueMetaClass Number_class("Number");
ValueMetaClass Integer_class("Integer", &Number_class);
ValueMetaClass Integer64_class("Integer64", &Number_class);
ValueMetaClass Float_class("Float", &Number_class);
ValueMetaClass String_class("String");
ValueMetaClass Name_class("Name");
ValueMetaClass Array_class("Array");
ValueMetaClass Point2_class("Point2");
ValueMetaClass BitArray_class("BitArray");
ValueMetaClass Point3_class("Point3");
ValueMetaClass Point4_class("Point4");
ValueMetaClass Color_class("Color");
ValueMetaClass Boolean_class("BooleanClass");
ValueMetaClass Undefined_class("UndefinedClass");
ValueMetaClass Ok_class("OkClass");
ValueMetaClass Unsupplied_class("UnsuppliedClass");
ValueMetaClass KeyArgMarker_class("KeyArgMarkerClass");
ValueMetaClass Primitive_class("Primitive");
ValueMetaClass Struct_class("StructDef");

// The singletons are made before the library's other static objects: their
// initialisers put them in globals, and a collection then (at every
// allocation under MXS_GC_STRESS) traces them. Their classes are only
// pointed at.
#define FIRST __attribute__((init_priority(101)))
Singleton undefined_value FIRST(&Undefined_class, "undefined");
Singleton ok_value FIRST(&Ok_class, "ok");
Singleton unsupplied_value FIRST(&Unsupplied_class, "unsupplied");
Singleton keyarg_marker_value FIRST(&KeyArgMarker_class, "keyarg_marker");
Boolean true_value_obj FIRST(true);
Boolean false_value_obj FIRST(false);
#undef FIRST

// ---- Value ----

Value::Value(ValueMetaClass* cls) : tag(cls) {}

Value* Value::classOf_vf(Value**, int count) {
    if (count != 0) throw ArgCountError("classOf", 1, count + 1);
    return tag;
}

Value* Value::superClassOf_vf(Value**, int count) {
    if (count != 0) throw ArgCountError("superClassOf", 1, count + 1);
    // A class declared without a superclass counts as directly under Value: an Integer gives
    // Number, a String gives Value.
    return tag->superclass ? tag->superclass : &Value_class;
}

Value* Value::isKindOf_vf(Value** arg_list, int count) {
    if (count != 1) throw ArgCountError("isKindOf", 2, count + 1);
    Value* cls = arg_list[0];
    // An argument that is not a class gives false instead of an error, and the check makes the
    // cast below valid.
    if (cls->tag != &ValueMetaClass_class) return false_value;
    return bool_result(is_kind_of(static_cast<ValueMetaClass*>(cls)));
}

BOOL Value::is_kind_of(ValueMetaClass* cls) {
    // Value is tested on its own because the superclass chains do not contain it: Integer leads to
    // Number and then to null.
    if (cls == &Value_class) return TRUE;
    for (ValueMetaClass* c = tag; c; c = c->superclass)
        if (c == cls) return TRUE;
    return FALSE;
}

void Value::sprin1(CharStream* s) { s->printf("<%s>", tag->name); }
void Value::sprint(CharStream* s) { sprin1(s); }

// The name to report is at index 0 for a read and at index 1 for a write, where index 0 holds the
// new value.
Value* Value::get_property(Value** arg_list, int) { throw UnknownPropertyError(arg_list[0], this); }
Value* Value::set_property(Value** arg_list, int) { throw UnknownPropertyError(arg_list[1], this); }

Value* Value::apply(Value**, int) { throw TypeError("Call needs function or class", this); }
// A value evaluates to itself unless its class says otherwise.
Value* Value::eval() { return this; }

// This is a conversion, not printing: a value that sprin1 can print still throws here unless its
// class overrides it.
const char* Value::to_string() { throw ConversionError(this, "String"); }
int Value::to_int() { throw ConversionError(this, "Integer"); }
float Value::to_float() { throw ConversionError(this, "Float"); }
BOOL Value::to_bool() { throw ConversionError(this, "BooleanClass"); }
Point2 Value::to_point2() { throw ConversionError(this, "Point2"); }
Point3 Value::to_point3() { throw ConversionError(this, "Point3"); }
COLORREF Value::to_colorref() { throw ConversionError(this, "Color"); }

BOOL Value::is_function() { return FALSE; }
BOOL Value::is_rolloutcontrol() { return FALSE; }
// Identity is the default; classes that hold data, such as Matrix3Value, compare contents instead.
BOOL Value::equals(Value* other) { return this == other; }

// ---- class objects ----

ValueMetaClass::ValueMetaClass(const char* name, ValueMetaClass* superclass)
    : Value(&ValueMetaClass_class), name(name), superclass(superclass) {
    registry_add(Registration::metaclass, name, "", this);
    Value* global = Name::intern(name);
    // The first holder of a name keeps it, so a second class with the same name is registered but
    // not reachable through the global. Primitives do the opposite and replace.
    if (!get_global(global)) set_global(global, this);
}

ValueMetaClass::~ValueMetaClass() {
    registry_remove(this);
    Value* global = Name::intern(name);
    // Clears the name only if this class holds it, so a class that never got the global does not
    // remove another's.
    if (get_global(global) == this) set_global(global, nullptr);
}

Value* ValueMetaClass::apply(Value** arg_list, int count) {
    // A class with no constructor falls through to the base, which throws the error for something
    // that cannot be called.
    if (value_cf constructor = class_constructor(this)) return constructor(arg_list, count);
    return Value::apply(arg_list, count);
}

void ValueMetaClass::sprin1(CharStream* s) { s->puts(name); }

Value* ValueMetaClass::classOf_vf(Value**, int count) {
    if (count != 0) throw ArgCountError("classOf", 1, count + 1);
    return &ValueMetaClass_class;
}

Value* ValueMetaClass::superClassOf_vf(Value**, int count) {
    if (count != 0) throw ArgCountError("superClassOf", 1, count + 1);
    // This answers for the class object as a value, not for the class it describes: asked of
    // Integer it gives Value, not Number.
    return &Value_class;
}

// ---- singletons ----

Singleton::Singleton(ValueMetaClass* cls, const char* printed) : Value(cls), printed(printed) {}
void Singleton::sprin1(CharStream* s) { s->puts(printed); }

Boolean::Boolean(bool state) : Singleton(&Boolean_class, state ? "true" : "false"), state(state) {}
BOOL Boolean::to_bool() { return state; }
