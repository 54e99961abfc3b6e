// The stand-in MAXScript runtime: collectable values and their classes.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#ifdef MXS_BUILDING_RUNTIME
#define MXS_API __declspec(dllexport)
#else
#define MXS_API __declspec(dllimport)
#endif

#include "max/geometry.h"

class CharStream;
class ValueMetaClass;
class Value;
class INode;
class ReferenceTarget;

// The one way to make a collected value is the new expression with one of
// these tags:
//
//   new (GC_IN_HEAP) String(text)    a value that outlives the call: held by
//                                    another value, a global, a control
//   new (GC_ON_STACK) String(text)   a result handed straight back to the
//                                    interpreter
//   new (GC_PERMANENT) ...           a value that is never collected (the
//                                    host's own)
//
// When the collector has no block, the expression throws std::bad_alloc
// (heap_alloc and stack_alloc, for code that places objects itself, return
// null instead). When the constructor throws, the matching operator delete
// gives the block back and the exception goes on. Until the new value is
// held by a root (threads.h), the next allocation may collect it.
enum GcPlacement : char { GC_IN_HEAP = 1, GC_ON_STACK = 2, GC_PERMANENT = 3 };

// Everything the collector manages. Objects made with `new (GC_...)` are
// owned by the collector; objects built any other way (statics, singletons)
// are never collected but are still traced.
class MXS_API Collectable {
public:
    Collectable();
    Collectable(const Collectable&) = delete;
    Collectable& operator=(const Collectable&) = delete;
    virtual ~Collectable();

    static void* heap_alloc(size_t size);
    static void* stack_alloc(size_t size);
    static void* permanent_alloc(size_t size);
    static void* operator new(size_t size, GcPlacement placement);
    static void operator delete(void* block, GcPlacement placement);
    static void operator delete(void* block);

    // Marks every value this one holds (with gc_mark).
    virtual void gc_trace();
    // Releases the object when the collector finds it unreachable.
    virtual void destroy();

    bool is_collectable() const;
    bool is_permanent() const;
    void make_permanent();

    // Collector bookkeeping; not for modules.
    uint32_t gc_flags = 0;
    uint32_t gc_epoch = 0;
};

// Marks a value (and, later, what it holds) as reachable. Safe on null.
MXS_API void gc_mark(Collectable* value);

class MXS_API Value : public Collectable {
public:
    explicit Value(ValueMetaClass* cls);

    ValueMetaClass* tag;  // the class object, compared by identity

    // Class queries of the classOf/superClassOf/isKindOf primitives; the
    // arguments are the ones after the value itself.
    virtual Value* classOf_vf(Value** arg_list, int count);
    virtual Value* superClassOf_vf(Value** arg_list, int count);
    virtual Value* isKindOf_vf(Value** arg_list, int count);
    virtual BOOL is_kind_of(ValueMetaClass* cls);

    // Printed forms: sprin1 as `print` shows it, sprint as `format` does.
    virtual void sprin1(CharStream* s);
    virtual void sprint(CharStream* s);

    // Properties: arg_list[0] is the property name (a Name); set_property
    // gets the new value in arg_list[0] and the name in arg_list[1].
    virtual Value* get_property(Value** arg_list, int count);
    virtual Value* set_property(Value** arg_list, int count);

    // Calling the value as a function.
    virtual Value* apply(Value** arg_list, int count);
    virtual Value* eval();

    // Conversions; each raises ConversionError when the value has no such form.
    // The text of to_string lives only until the next conversion (a stream
    // hands out a snapshot that its next to_string replaces) or until the
    // value is freed: copy it when you hold more than one.
    virtual const char* to_string();
    virtual int to_int();
    virtual float to_float();
    virtual BOOL to_bool();
    virtual Point2 to_point2();
    virtual Point3 to_point3();
    virtual COLORREF to_colorref();
    // Scene values (scene_values.h): a node, a transform matrix, a scene
    // object that carries app data.
    virtual INode* to_node();
    virtual Matrix3 to_matrix3();
    virtual ReferenceTarget* to_reftarg();

    virtual BOOL is_function();
    virtual BOOL is_rolloutcontrol();
    virtual BOOL equals(Value* other);  // script ==
};

// A class object. Static ones are made by the host and by modules; each
// registers itself with the host as it is constructed.
class MXS_API ValueMetaClass : public Value {
public:
    explicit ValueMetaClass(const char* name, ValueMetaClass* superclass = nullptr);
    ~ValueMetaClass() override;

    const char* name;
    ValueMetaClass* superclass;  // null: Value

    void sprin1(CharStream* s) override;
    Value* classOf_vf(Value** arg_list, int count) override;
    Value* superClassOf_vf(Value** arg_list, int count) override;
    // Calling a class constructs a value (`color 10 20 30`) when the host
    // defined a constructor for it (define_class_constructor).
    Value* apply(Value** arg_list, int count) override;
};

#define class_tag(name) (&name##_class)
#define is_kind_of_class(v, name) ((v)->tag == class_tag(name))

extern MXS_API ValueMetaClass Value_class;
extern MXS_API ValueMetaClass ValueMetaClass_class;
extern MXS_API ValueMetaClass Number_class;
extern MXS_API ValueMetaClass Integer_class;
extern MXS_API ValueMetaClass Integer64_class;
extern MXS_API ValueMetaClass Float_class;
extern MXS_API ValueMetaClass String_class;
extern MXS_API ValueMetaClass Name_class;
extern MXS_API ValueMetaClass Array_class;
extern MXS_API ValueMetaClass Point2_class;
extern MXS_API ValueMetaClass Point3_class;
extern MXS_API ValueMetaClass Point4_class;
extern MXS_API ValueMetaClass Color_class;
extern MXS_API ValueMetaClass Boolean_class;
extern MXS_API ValueMetaClass Undefined_class;
extern MXS_API ValueMetaClass Ok_class;
extern MXS_API ValueMetaClass Unsupplied_class;
extern MXS_API ValueMetaClass KeyArgMarker_class;
extern MXS_API ValueMetaClass Primitive_class;
extern MXS_API ValueMetaClass Struct_class;

// The singletons. They are values, so `v == undefined` tests for them.
class MXS_API Singleton : public Value {
public:
    Singleton(ValueMetaClass* cls, const char* printed);
    const char* printed;
    void sprin1(CharStream* s) override;
};

class MXS_API Boolean : public Singleton {
public:
    Boolean(bool state);
    bool state;
    BOOL to_bool() override;
};

extern MXS_API Singleton undefined_value;
extern MXS_API Singleton ok_value;
extern MXS_API Singleton unsupplied_value;
extern MXS_API Singleton keyarg_marker_value;
extern MXS_API Boolean true_value_obj;
extern MXS_API Boolean false_value_obj;

// Constants rather than macros, so they never clash with other code's names.
inline Value* const undefined = &undefined_value;
inline Value* const ok = &ok_value;
inline Value* const unsupplied = &unsupplied_value;
inline Value* const keyarg_marker = &keyarg_marker_value;
inline Value* const true_value = &true_value_obj;
inline Value* const false_value = &false_value_obj;
#define bool_result(b) ((b) ? true_value : false_value)
