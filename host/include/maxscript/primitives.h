// The stand-in MAXScript runtime: primitives, struct globals, rollout
// keywords and the registry that records them in order.
#pragma once

#include "value.h"

#include <string>
#include <vector>

typedef Value* (*value_cf)(Value** arg_list, int count);

// A script function implemented in C++. Static Primitive objects register
// themselves at construction (and withdraw when destroyed, so an unloaded
// module leaves nothing behind).
class MXS_API Primitive : public Value {
public:
    Primitive(const char* name, value_cf fn, short flags = 0);
    Primitive(const char* name, const char* structure, value_cf fn, short flags = 0);
    ~Primitive() override;

    const char* name;
    const char* structure;  // null for a global function
    value_cf fn;
    short flags;

    void sprin1(CharStream* s) override;
    Value* apply(Value** arg_list, int count) override;
    BOOL is_function() override;
};

typedef Value* (*getter_cf)();
typedef Value* (*setter_cf)(Value* value);

// Defines `structure.name` as a property read through getter (and, when
// given, written through setter).
MXS_API void define_struct_global(const char* name, const char* structure, getter_cf getter,
                                  setter_cf setter);

class RolloutControl;
typedef RolloutControl* (*create_fn)(Value* name, Value* caption, Value** props, int prop_count);
MXS_API void install_rollout_control(Value* keyword, create_fn factory);
MXS_API create_fn rollout_control_factory(Value* keyword);  // null when not installed

// What calling a class value does (`color 10 20 30`, `stringStream ""`).
MXS_API void define_class_constructor(ValueMetaClass* cls, value_cf constructor);
MXS_API value_cf class_constructor(ValueMetaClass* cls);  // null when none

// The struct values that hold primitives and struct globals (`dialogs`).
class MXS_API HostStruct : public Value {
public:
    explicit HostStruct(const char* name);
    std::string name;

    void sprin1(CharStream* s) override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
};

// Keyword arguments ride behind keyarg_marker as name/value pairs.
MXS_API Value* _get_key_arg_or_default(Value** arg_list, int count, Value* key, Value* def);
MXS_API Value* _get_key_arg(Value** arg_list, int count, Value* key);  // unsupplied when absent
MXS_API int count_positional_args(Value** arg_list, int count);
#define key_arg(key) _get_key_arg(arg_list, count, Name::intern(#key))
#define key_arg_or_default(key, def) _get_key_arg_or_default(arg_list, count, Name::intern(#key), def)
#define check_arg_count(fn, wanted, got) \
    if ((got) != (wanted)) throw ArgCountError(#fn, wanted, got)

// Globals of the script, keyed by interned name. Every class is a global
// under its name unless that name was taken first.
MXS_API Value* get_global(Value* name);  // null when there is none
MXS_API void set_global(Value* name, Value* value);
MXS_API void gc_trace_globals();

// Withdraws the struct globals and rollout keywords a module registered
// (the loader calls it before it frees a module).
MXS_API void withdraw_module(HMODULE module);

// What the host recorded, in order: for --list and for tests.
struct Registration {
    enum Kind { primitive, struct_global, rollout_keyword, metaclass } kind;
    std::string name;
    std::string structure;  // empty when none
    HMODULE module;         // the module that made it
};
MXS_API std::vector<Registration> registrations();

// The host's version word; modules whose LibVersion differs are refused.
#define MAX_API_VERSION_WORD 0x17700D00u
