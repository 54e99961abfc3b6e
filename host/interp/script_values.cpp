// Compiled code, scopes, functions and structs as values.

#include "script_values.h"

#include "operators.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/rollouts.h"
#include "maxscript/streams.h"
#include "maxscript/values.h"

// Holds the values that stand for compiled script code and its running state: code units, scopes,
// functions, structs with their instances and bound methods, and references to variables.
// Functions and struct definitions keep their code unit and closure alive by marking them when the
// collector traces. Calling a function goes through apply to call(), with the instance passed
// along when it is a struct's method. References read and write through whatever holds the
// variable, and dereferenced() follows them to a plain value.
ValueMetaClass CodeUnit_class("CodeTree");
ValueMetaClass Scope_class("Scope");
ValueMetaClass MAXScriptFunction_class("MAXScriptFunction");
ValueMetaClass StructInstance_class("StructInstance");
ValueMetaClass Reference_class("ValueRef");
ValueMetaClass ScriptDefinition_class("ScriptDefinition");
ValueMetaClass MouseTool_class("MouseTool");

// ---- CodeUnit ----

CodeUnit::CodeUnit(std::string source) : Value(&CodeUnit_class), source(std::move(source)) {}

// Constants in the syntax tree are values that scripts may still use, so they must live as long as
// the unit does.
void CodeUnit::gc_trace() {
    for (Value* v : arena.constants) gc_mark(v);
}

void CodeUnit::sprin1(CharStream* s) { s->printf("<CodeTree:%s>", source.c_str()); }

// ---- Scope ----

Scope::Scope(Scope* parent, Value* owner) : Value(&Scope_class), parent(parent), owner(owner) {}

// Searches this scope only; climbing to the parent is up to the caller. The result points into
// vars, so do not keep it across a define(), which appends there.
Value** Scope::find(Value* name) {
    for (auto& [n, v] : vars)
        if (n == name) return &v;
    return nullptr;
}

// Does not look for an existing entry. find() returns the first match, so a second define of a
// name would never be seen; look with find() first, as Reference::set does.
void Scope::define(Value* name, Value* value) { vars.emplace_back(name, value); }

bool Scope::declares_global(Value* name) const {
    for (Value* g : declared_globals)
        if (g == name) return true;
    return false;
}

void Scope::gc_trace() {
    gc_mark(parent);
    gc_mark(owner);
    for (auto& [n, v] : vars) gc_mark(v);
}

// ---- ScriptFunction ----

ScriptFunction::ScriptFunction(CodeUnit* unit, const Function* def, Scope* closure)
    : Value(&MAXScriptFunction_class), unit(unit), def(def), closure(closure) {}

Value* ScriptFunction::apply(Value** arg_list, int count) {
    Value* first = count > 0 ? dereferenced(arg_list[0]) : nullptr;
    // Only a mapped function whose first argument is an array is spread over its elements.
    // Otherwise the arguments go on unchanged, references included.
    if (!def->mapped || !first || first->tag != &Array_class) return call(arg_list, count, nullptr);
    // By index into the live array, so each element stays rooted by it.
    auto* elements = static_cast<Array*>(first);
    std::vector<Value*> args(arg_list, arg_list + count);
    // The size is read again on each pass, so elements that the function appends are visited too.
    // An empty array makes no call. Elements go to call() and not back to apply(), so an array
    // inside the array is passed whole. The results are dropped and ok is returned.
    for (int i = 0; i < elements->size(); i++) {
        args[0] = elements->data[i];
        call(args.data(), count, nullptr);
    }
    return ok;
}
BOOL ScriptFunction::is_function() { return TRUE; }

void ScriptFunction::gc_trace() {
    gc_mark(unit);
    gc_mark(closure);
}

void ScriptFunction::sprin1(CharStream* s) { s->printf("%s()", def->name->to_string()); }

// ---- StructDef ----

StructDef::StructDef(CodeUnit* unit, const StructNode* def, Scope* closure)
    : Value(&Struct_class), unit(unit), def(def), closure(closure) {}

int StructDef::field_index(Value* name) const {
    for (size_t i = 0; i < def->fields.size(); i++)
        if (def->fields[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index is also used on the methods of this object, so both lists must keep the same order.
int StructDef::method_index(Value* name) const {
    for (size_t i = 0; i < def->methods.size(); i++)
        if (def->methods[i]->name == name) return static_cast<int>(i);
    return -1;
}

void StructDef::gc_trace() {
    gc_mark(unit);
    gc_mark(closure);
    for (ScriptFunction* m : methods) gc_mark(m);
}

void StructDef::sprin1(CharStream* s) { s->printf("#Struct:%s", def->name->to_string()); }

// ---- StructInstance ----

StructInstance::StructInstance(StructDef* def)
    : Value(&StructInstance_class), def(def), fields(def->def->fields.size(), undefined) {}

// Fields come before methods, and `this` comes last. A method is wrapped anew on each lookup to
// bind it to this instance, so two reads of the same method give different values.
bool StructInstance::lookup(Value* name, Value** out) {
    int f = def->field_index(name);
    if (f >= 0) {
        *out = fields[f];
        return true;
    }
    int m = def->method_index(name);
    if (m >= 0) {
        *out = new (GC_IN_HEAP) StructMethod(this, def->methods[m]);
        return true;
    }
    if (name == Name::intern("this")) {
        *out = this;
        return true;
    }
    return false;
}

bool StructInstance::assign(Value* name, Value* value) {
    int f = def->field_index(name);
    if (f < 0) return false;
    fields[f] = value;
    return true;
}

Value* StructInstance::classOf_vf(Value**, int count) {
    // Both numbers count the instance itself: one extra argument is reported as 2 where 1 was
    // wanted.
    if (count != 0) throw ArgCountError("classOf", 1, count + 1);
    return def;
}

Value* StructInstance::get_property(Value** arg_list, int count) {
    Value* v;
    // `this` is a name for code inside the struct, so inst.this is not answered from lookup() and
    // goes to the base class.
    if (arg_list[0] != Name::intern("this") && lookup(arg_list[0], &v)) return v;
    return Value::get_property(arg_list, count);
}

Value* StructInstance::set_property(Value** arg_list, int count) {
    if (assign(arg_list[1], arg_list[0])) return arg_list[0];
    // A method cannot be assigned. Testing for it here gives an accessor error instead of the base
    // class's handling of a name the struct does not have.
    if (def->method_index(arg_list[1]) >= 0) throw AccessorError(this, arg_list[1]);
    return Value::set_property(arg_list, count);
}

void StructInstance::gc_trace() {
    gc_mark(def);
    for (Value* v : fields) gc_mark(v);
}

void StructInstance::sprin1(CharStream* s) {
    CharStream::Lock hold(s);
    s->printf("(%s", def->def->name->to_string());
    for (size_t i = 0; i < fields.size(); i++) {
        s->printf(" %s:", def->def->fields[i].name->to_string());
        fields[i]->sprin1(s);
    }
    s->putch(')');
}

// ---- StructMethod ----

StructMethod::StructMethod(StructInstance* self, ScriptFunction* fn)
    : Value(&MAXScriptFunction_class), self(self), fn(fn) {}

// Uses call() because the function's own apply() would pass null in place of the instance.
Value* StructMethod::apply(Value** arg_list, int count) { return fn->call(arg_list, count, self); }
BOOL StructMethod::is_function() { return TRUE; }

void StructMethod::gc_trace() {
    gc_mark(self);
    gc_mark(fn);
}

void StructMethod::sprin1(CharStream* s) { fn->sprin1(s); }

// ---- Reference ----

Reference::Reference(Value* holder, Value* name, Through through)
    : Value(&Reference_class), holder(holder), name(name), through(through) {}

// What holder means depends on through. For a property or an element it is the object, and name is
// the property or the index. For a variable, null means a global; otherwise it is a scope, a
// struct instance, a mouse tool or, by elimination, a rollout. The last cast is unchecked, so a
// new kind of holder needs a branch of its own here and in set(). Names that are not found read as
// undefined.
Value* Reference::get() {
    if (through == Through::property) return holder->get_property(&name, 1);
    if (through == Through::element) return index_get(holder, name);
    if (!holder) {
        Value* g = get_global(name);
        return g ? g : undefined;
    }
    if (holder->tag == &Scope_class) {
        Value** slot = static_cast<Scope*>(holder)->find(name);
        // A parameter passed by reference has a Reference in its slot, which is followed so that
        // the reader gets the value.
        return slot ? dereferenced(*slot) : undefined;
    }
    if (holder->tag == &StructInstance_class || holder->tag == &MouseTool_class) {
        Value* v = undefined;
        if (holder->tag == &StructInstance_class) static_cast<StructInstance*>(holder)->lookup(name, &v);
        else static_cast<MouseTool*>(holder)->lookup(name, &v);
        return v;
    }
    Value* v = static_cast<Rollout*>(holder)->get_member(name);
    return v ? v : undefined;
}

void Reference::set(Value* value) {
    if (through == Through::property) {
        Value* args[] = {value, name};
        holder->set_property(args, 2);
        return;
    }
    if (through == Through::element) return index_set(holder, name, value);
    if (!holder) return set_global(name, value);
    if (holder->tag == &Scope_class) {
        Value** slot = static_cast<Scope*>(holder)->find(name);
        if (!slot) return static_cast<Scope*>(holder)->define(name, value);
        // Writes on through a slot that itself holds a reference. If x was passed as &a, then
        // setting &x to 5 changes a; overwriting the slot would cut that link and leave a as it
        // was.
        if ((*slot)->tag == &Reference_class) return static_cast<Reference*>(*slot)->set(value);
        *slot = value;
        return;
    }
    if (holder->tag == &StructInstance_class) {
        static_cast<StructInstance*>(holder)->assign(name, value);
        return;
    }
    if (holder->tag == &MouseTool_class) {
        static_cast<MouseTool*>(holder)->assign(name, value);
        return;
    }
    static_cast<Rollout*>(holder)->set_member(name, value);
}

void Reference::gc_trace() {
    gc_mark(holder);
    gc_mark(name);
}

void Reference::sprin1(CharStream* s) {
    // A variable prints as its name, while a property or an element has no single name and prints
    // its present value after the sign.
    if (through == Through::variable) return s->printf("&%s", name->to_string());
    s->puts("&");
    dereferenced(this)->sprin1(s);
}

// Loops because a reference may lead to another one. The value must not be null, as its tag is
// read at once.
Value* dereferenced(Value* v) {
    while (v->tag == &Reference_class) v = static_cast<Reference*>(v)->get();
    return v;
}

// ---- ScriptDefinition ----

ScriptDefinition::ScriptDefinition(Value* kind, Value* name) : Value(&ScriptDefinition_class), kind(kind), name(name) {}

void ScriptDefinition::gc_trace() {
    gc_mark(kind);
    gc_mark(name);
}

void ScriptDefinition::sprin1(CharStream* s) { s->printf("%s:%s", kind->to_string(), name->to_string()); }
