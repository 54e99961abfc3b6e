// Registrations, globals, struct values and rollout keywords.

#include "registry.h"

#include "maxscript/errors.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <map>
#include <mutex>
#include <iterator>
#include <unordered_map>

namespace {

// Keeps the runtime's shared tables in one Registry: the ordered registrations, the globals, the
// struct members with accessors, the rollout keywords and the class constructors. Names are Value
// pointers compared by address, so a lookup works only with a key from the same interning. A
// Primitive records itself, makes sure its struct exists and then becomes a global. Reading a
// struct member tries the accessor table first, then a global under the joined name. Entries leave
// either through their owner's destructor or through withdraw_module, which matches on the module
// handle.
struct Entry {
    Registration registration;
    const void* owner;
};

struct StructGlobal {
    getter_cf getter;
    setter_cf setter;
    HMODULE module;  // the module whose code they are
};

struct Keyword {
    create_fn factory;
    HMODULE module;
};

// The mutex is recursive because functions here call each other while holding it:
// define_struct_global and install_rollout_control both call registry_add, which locks again on
// the same thread.
struct Registry {
    std::recursive_mutex lock;
    std::vector<Entry> entries;
    std::unordered_map<Value*, Value*> globals;                    // name -> value
    std::map<std::pair<Value*, Value*>, StructGlobal> struct_globals;  // (struct, member)
    std::unordered_map<Value*, Keyword> keywords;
    std::unordered_map<ValueMetaClass*, value_cf> constructors;
};

Registry& registry() {
    // Built on first use, so a static object in another source file can register itself before
    // this file's own statics are initialised. It is never deleted, because static destructors
    // still call registry_remove and set_global.
    static Registry* r = new Registry;  // outlives every module
    return *r;
}

HMODULE module_of(const void* address) {
    HMODULE m = nullptr;
    // The handle is found from an address inside the module, and its reference count is left
    // alone, so recording it does not keep the module loaded. An address outside any module, such
    // as a heap object, leaves m null.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &m);
    return m;
}

HostStruct* struct_value(const char* structure) {
    Value* name = Name::intern(structure);
    Value* existing = get_global(name);
    // The first use of a struct name creates the value and later uses share it. A global of
    // another class under that name is replaced by the new struct.
    if (existing && existing->tag == &Struct_class) return static_cast<HostStruct*>(existing);
    auto* s = new (GC_PERMANENT) HostStruct(structure);
    set_global(name, s);
    return s;
}

// Members of a struct value are kept as globals under "struct.member".
Value* member_key(const std::string& structure, Value* member) {
    // For structure "uitest" and member tabItem the key is the interned name "uitest.tabItem".
    return Name::intern((structure + "." + member->to_string()).c_str());
}

// Where a primitive is found: its name, or "struct.name" for a member.
Value* primitive_key(const char* name, const char* structure) {
    return structure ? member_key(structure, Name::intern(name)) : Name::intern(name);
}

}  // namespace

void registry_add(Registration::Kind kind, const char* name, const char* structure, const void* owner) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // A null structure is stored as empty text, meaning that the entry belongs to no struct.
    r.entries.push_back({{kind, name, structure ? structure : "", module_of(owner)}, owner});
}

void registry_remove(const void* owner) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    for (auto it = r.entries.begin(); it != r.entries.end();)
        it = it->owner == owner ? r.entries.erase(it) : it + 1;
}

// Returns a copy, so the caller can walk the list after the lock is released, even if modules
// register or withdraw meanwhile.
std::vector<Registration> registrations() {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    std::vector<Registration> out;
    for (const Entry& e : r.entries) out.push_back(e.registration);
    return out;
}

// ---- globals ----

Value* get_global(Value* name) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.globals.find(name);
    return it == r.globals.end() ? nullptr : it->second;
}

void set_global(Value* name, Value* value) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Storing null removes the name. The table therefore holds no null values, and a null from
    // get_global means that the name is not defined.
    if (value) r.globals[name] = value;
    else r.globals.erase(name);
}

void gc_trace_globals() {
    Registry& r = registry();
    for (auto& [name, value] : r.globals) gc_mark(value);
}

// ---- primitives ----

Primitive::Primitive(const char* name, value_cf fn, short flags)
    : Primitive(name, nullptr, fn, flags) {}

Primitive::Primitive(const char* name, const char* structure, value_cf fn, short flags)
    : Value(&Primitive_class), name(name), structure(structure), fn(fn), flags(flags) {
    registry_add(Registration::primitive, name, structure, this);
    if (structure) struct_value(structure);
    // A later primitive with the same key replaces this one as the global, though both keep their
    // registrations.
    set_global(primitive_key(name, structure), this);
}

Primitive::~Primitive() {
    registry_remove(this);
    Value* key = primitive_key(name, structure);
    // The global is cleared only if it still points here. If A and then B were defined as "f",
    // destroying A leaves B callable.
    if (get_global(key) == this) set_global(key, nullptr);
}

void Primitive::sprin1(CharStream* s) {
    if (structure) s->printf("%s.%s()", structure, name);
    else s->printf("%s()", name);
}

Value* Primitive::apply(Value** arg_list, int count) { return fn(arg_list, count); }
BOOL Primitive::is_function() { return TRUE; }

// ---- struct values and struct globals ----

HostStruct::HostStruct(const char* name) : Value(&Struct_class), name(name) {}

void HostStruct::sprin1(CharStream* s) { s->printf("#Struct:%s", name.c_str()); }

Value* HostStruct::get_property(Value** arg_list, int count) {
    Registry& r = registry();
    Value* member = arg_list[0];
    {
        std::lock_guard<std::recursive_mutex> guard(r.lock);
        auto it = r.struct_globals.find({this, member});
        if (it != r.struct_globals.end()) {
            // A member without a getter reads as undefined. The getter runs with the lock held,
            // and the recursive mutex lets it call back into the registry on this thread.
            getter_cf getter = it->second.getter;
            return getter ? getter() : undefined;
        }
    }
    // Members without accessors, such as primitives, are found here. Only a Name is tried, since
    // the key is built from its text.
    if (member->tag == &Name_class)
        if (Value* v = get_global(member_key(name, member))) return v;
    return Value::get_property(arg_list, count);
}

Value* HostStruct::set_property(Value** arg_list, int count) {
    Registry& r = registry();
    // In a write the value comes first and the member second; in a read the member is at index 0.
    Value* member = arg_list[1];
    setter_cf setter = nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(r.lock);
        auto it = r.struct_globals.find({this, member});
        if (it == r.struct_globals.end()) return Value::set_property(arg_list, count);
        // The setter is copied out so that it runs after the lock is released.
        setter = it->second.setter;
    }
    // The member exists but has no setter, so it is read-only; an unknown member has already gone
    // to the base class.
    if (!setter) throw AccessorError(this, member);
    setter(arg_list[0]);
    return arg_list[0];
}

void define_struct_global(const char* name, const char* structure, getter_cf getter, setter_cf setter) {
    Registry& r = registry();
    HostStruct* s = struct_value(structure);
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Defining the same member again replaces its accessors. The module is taken from the getter's
    // address, which is how withdraw_module later finds the row.
    r.struct_globals[{s, Name::intern(name)}] = {getter, setter, module_of(reinterpret_cast<const void*>(getter))};
    registry_add(Registration::struct_global, name, structure, reinterpret_cast<const void*>(getter));
}

// ---- rollout keywords ----

void install_rollout_control(Value* keyword, create_fn factory) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // The last factory installed for a keyword wins.
    r.keywords[keyword] = {factory, module_of(reinterpret_cast<const void*>(factory))};
    registry_add(Registration::rollout_keyword, keyword->to_string(), "", reinterpret_cast<const void*>(factory));
}

create_fn rollout_control_factory(Value* keyword) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.keywords.find(keyword);
    return it == r.keywords.end() ? nullptr : it->second.factory;
}

// Primitives and metaclasses withdraw themselves as their module's statics
// are destroyed; what a module registered by call goes here.
void withdraw_module(HMODULE module) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    // erase returns the following element, so the loop steps forward only when it keeps one.
    for (auto it = r.struct_globals.begin(); it != r.struct_globals.end();)
        it = it->second.module == module ? r.struct_globals.erase(it) : std::next(it);
    for (auto it = r.keywords.begin(); it != r.keywords.end();)
        it = it->second.module == module ? r.keywords.erase(it) : std::next(it);
    for (auto it = r.entries.begin(); it != r.entries.end();)
        it = it->registration.module == module ? r.entries.erase(it) : it + 1;
}

// ---- class constructors ----

void define_class_constructor(ValueMetaClass* cls, value_cf constructor) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    r.constructors[cls] = constructor;
}

value_cf class_constructor(ValueMetaClass* cls) {
    Registry& r = registry();
    std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.constructors.find(cls);
    return it == r.constructors.end() ? nullptr : it->second;
}

// ---- keyword arguments ----

int count_positional_args(Value** arg_list, int count) {
    // For the arguments 7, 8, marker, key, value the result is 2, the index of the marker.
    for (int i = 0; i < count; i++)
        if (arg_list[i] == keyarg_marker) return i;
    return count;
}

Value* _get_key_arg(Value** arg_list, int count, Value* key) {
    // Pairs start just after the marker. With 5, marker, a, 1, b, 2 the scan starts at index 2,
    // and key b matches at 4 and gives the 2 at index 5. Without a marker the start lies past the
    // end. The first of duplicate keys wins, and a last key with no value is ignored.
    for (int i = count_positional_args(arg_list, count) + 1; i + 1 < count; i += 2)
        if (arg_list[i] == key) return arg_list[i + 1];
    return unsupplied;
}

Value* _get_key_arg_or_default(Value** arg_list, int count, Value* key, Value* def) {
    Value* v = _get_key_arg(arg_list, count, key);
    // A key passed explicitly as unsupplied also gets the default.
    return v == unsupplied ? def : v;
}
