// The values the interpreter makes: compiled code, scopes, functions,
// struct definitions and instances.
#pragma once

#include "ast.h"
#include "parser.h"

#include "maxscript/value.h"

#include <string>
#include <utility>
#include <vector>

extern ValueMetaClass CodeUnit_class;
extern ValueMetaClass Scope_class;
extern ValueMetaClass MAXScriptFunction_class;
extern ValueMetaClass StructInstance_class;
extern ValueMetaClass Reference_class;
extern ValueMetaClass ScriptDefinition_class;
extern ValueMetaClass MouseTool_class;

// Compiled code: the statements of one text. eval() runs them at file
// level and answers the last value.
class CodeUnit : public Value {
public:
    explicit CodeUnit(std::string source);
    std::string source;
    NodeArena arena;
    Nodes statements;

    Value* eval() override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;
};

// Variables of a block or a call. The owner (a struct instance or a
// rollout) supplies the names of its members to code inside it.
class Scope : public Value {
public:
    Scope(Scope* parent, Value* owner);
    Scope* parent;
    Value* owner;
    std::vector<std::pair<Value*, Value*>> vars;
    std::vector<Value*> declared_globals;

    Value** find(Value* name);
    void define(Value* name, Value* value);
    bool declares_global(Value* name) const;
    void gc_trace() override;
};

class ScriptFunction : public Value {
public:
    ScriptFunction(CodeUnit* unit, const Function* def, Scope* closure);
    CodeUnit* unit;
    const Function* def;
    Scope* closure;

    // Runs the body; self is the struct instance of a method call, or null.
    Value* call(Value** arg_list, int count, Value* self);

    Value* apply(Value** arg_list, int count) override;
    BOOL is_function() override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;
};

class StructDef : public Value {
public:
    StructDef(CodeUnit* unit, const StructNode* def, Scope* closure);
    CodeUnit* unit;
    const StructNode* def;
    Scope* closure;
    std::vector<ScriptFunction*> methods;  // as def->methods

    int field_index(Value* name) const;  // -1 when none
    int method_index(Value* name) const;

    // Construction: positional arguments fill the fields in order, keyword
    // arguments by name, the rest take their initial values.
    Value* apply(Value** arg_list, int count) override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;
};

class StructInstance : public Value {
public:
    explicit StructInstance(StructDef* def);
    StructDef* def;
    std::vector<Value*> fields;

    // A member as code inside a method sees it (fields, methods, this).
    bool lookup(Value* name, Value** out);
    bool assign(Value* name, Value* value);

    Value* classOf_vf(Value** arg_list, int count) override;
    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;
};

// A method taken from an instance; calling it runs in the instance.
class StructMethod : public Value {
public:
    StructMethod(StructInstance* self, ScriptFunction* fn);
    StructInstance* self;
    ScriptFunction* fn;

    Value* apply(Value** arg_list, int count) override;
    BOOL is_function() override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;
};

// A variable passed by reference (&name): where it lives (a Scope, a
// struct instance or a rollout; null for a global) and its name.
// &object.property and &array[index] refer through the object: holder
// is the object, name the property's name or the index.
class Reference : public Value {
public:
    enum class Through { variable, property, element };
    Reference(Value* holder, Value* name, Through through = Through::variable);
    Value* holder;
    Value* name;
    Through through;

    Value* get();
    void set(Value* value);  // through to the variable, also along a chain of references

    void gc_trace() override;
    void sprin1(CharStream* s) override;  // &name
};

// A mouse tool (tool name (...)): its locals and functions, its handlers
// by event, and where the pointer is while it runs (mouse_tools.cpp).
class MouseTool : public Value {
public:
    explicit MouseTool(Value* name);
    Value* name;
    std::vector<Value*> parameters;                   // name, value, ...
    std::vector<std::pair<Value*, Value*>> locals;    // name, value
    std::vector<std::pair<Value*, Value*>> handlers;  // event, function

    // Pointer state, read in the handlers as viewPoint, worldPoint...
    struct Pointer {
        float view_x = 0, view_y = 0;    // in the viewport's client area
        float world_x = 0, world_y = 0;  // on the construction plane
        int flags = 0;                   // MouseFlags
        int clicks = 0;                  // points of the current sequence
    } pointer;

    bool lookup(Value* member, Value** out);  // locals and the pointer's state
    bool assign(Value* member, Value* value);  // locals only
    Value* run(Value* event, Value* arg);      // the handler's result; null when there is none

    Value* get_property(Value** arg_list, int count) override;
    void gc_trace() override;
    void sprin1(CharStream* s) override;  // MouseTool:name
};

// Follows references to the value itself.
Value* dereferenced(Value* v);

// What a macroScript, utility, rcmenu or plugin definition leaves: its
// kind and name (the body is not run by this host).
class ScriptDefinition : public Value {
public:
    ScriptDefinition(Value* kind, Value* name);
    Value* kind;
    Value* name;

    void gc_trace() override;
    void sprin1(CharStream* s) override;  // kind:name
};
