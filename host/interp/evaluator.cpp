// The evaluator: one small function per kind of node.
//
// Collection: a value that the evaluator holds in a C++ variable while it
// evaluates anything else is first pushed on the thread's root stack
// (keep). Scopes are values too, so locals are roots through them.

#include "evaluator.h"
#include "operators.h"
#include "scene_paths.h"
#include "scene_support.h"

#include "stack_guard.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/rollouts.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

namespace {

// Control transfers; not script errors, so try/catch lets them pass.
struct ReturnSignal {
    // Never null: a bare return carries ok. run_body catches it, so a return inside nested loops
    // leaves the whole function, or ends the file's run.
    Value* value;
};
struct ExitSignal {
    // Null for a bare exit. The loops test for that and then give ok, or the collected array, as
    // their value.
    Value* value;
};
// Caught around a single pass of a loop body, so the loop itself goes on; one that gets as far as
// run_body becomes a script error.
struct ContinueSignal {};

// Returns v, so it can wrap an expression in place. The entry lasts as long as the RootMark around
// it, so a caller needs one in force.
Value* keep(Env& env, Value* v) { return env.t.roots.push(v); }

// The new Env shares the outer scope until something is declared in it. The scope is pushed at a
// known slot so that own_scope can later swap its own scope into the same root. The caller makes
// its RootMark first, since the push belongs to that mark.
Env child_env(Env& outer, bool file_level) {
    size_t slot = outer.t.roots.top();
    outer.t.roots.push(outer.scope);
    return Env{outer.t, outer.unit, outer.scope, false, file_level, slot};
}

// Scopes are made on demand: a block that declares nothing costs no allocation. Calling it again
// does nothing, so callers need not check first.
void own_scope(Env& env) {
    if (env.own_scope) return;
    env.scope = new (GC_IN_HEAP) Scope(env.scope, nullptr);
    *env.t.roots.slot(env.scope_slot) = env.scope;
    // From here on the old scope is reachable as the parent of the new one, which is why its root
    // slot could be overwritten.
    env.own_scope = true;
}

// ---- variables ----

bool owner_lookup(Value* owner, Value* name, Value** out) {
    // A false result is not an error: the variable walks then go on to the enclosing scope.
    if (owner->tag == &StructInstance_class) return static_cast<StructInstance*>(owner)->lookup(name, out);
    if (owner->tag == &MouseTool_class) return static_cast<MouseTool*>(owner)->lookup(name, out);
    if (owner->tag == &Rollout_class) {
        auto* ro = static_cast<Rollout*>(owner);
        // Its own name too: the items' parameters read its width before
        // the definition names it.
        if (name == ro->name && !ro->find_member(name)) {
            *out = ro;
            return true;
        }
        if (!ro->find_member(name)) return false;
        *out = ro->get_member(name);
        return true;
    }
    // Owners of another type offer no names, so lookup passes them by.
    return false;
}

// The counterpart of owner_lookup, except that a rollout's own name gets no special case:
// assigning to it, when no member has that name, goes on to the outer scopes.
bool owner_assign(Value* owner, Value* name, Value* value) {
    if (owner->tag == &StructInstance_class) return static_cast<StructInstance*>(owner)->assign(name, value);
    if (owner->tag == &MouseTool_class) return static_cast<MouseTool*>(owner)->assign(name, value);
    if (owner->tag == &Rollout_class) {
        auto* ro = static_cast<Rollout*>(owner);
        if (!ro->find_member(name)) return false;
        ro->set_member(name, value);
        return true;
    }
    return false;
}

// Host classes, primitives and struct values are not overwritten by an
// undeclared assignment.
bool is_builtin(Value* v) {
    // The first test keeps script-made struct definitions assignable: they live on the collected
    // heap, while the host's own classes and primitives do not.
    return !v->is_collectable() &&
           (v->tag == &ValueMetaClass_class || v->tag == &Primitive_class || v->tag == &Struct_class);
}

// A stored global hides a computed one of the same name. A name known to neither reads as
// undefined rather than raising, and eval_call relies on that for its message about unknown
// functions.
Value* read_global(Value* name) {
    if (Value* g = get_global(name)) return g;
    Value* computed = computed_global(name);
    return computed ? computed : undefined;
}

// Walks from the innermost scope outward, looking in each at its variables, then its global
// declarations, then the members of its owner. A method's parameter therefore hides a struct
// member of the same name, and the member hides a global.
Value* read_variable(Env& env, Value* name) {
    for (Scope* s = env.scope; s; s = s->parent) {
        if (Value** slot = s->find(name)) return dereferenced(*slot);
        // A global declaration here hides locals of that name further out, so the walk stops and
        // the global is read.
        if (s->declares_global(name)) break;
        Value* member;
        if (s->owner && owner_lookup(s->owner, name, &member)) return member;
    }
    return read_global(name);
}

void define_local(Env& env, Value* name, Value* value) {
    // Without a scope of its own the Env still points at the enclosing block's scope, and the new
    // name would leak into it.
    if (!env.own_scope) {
        RootMark mark(env.t);
        keep(env, value);  // making the scope may collect
        own_scope(env);
    }
    // Declaring a name twice in one block reuses the slot: after x = 1 and then x = 2 there is one
    // x, holding 2. A second entry would leave two slots under one name.
    if (Value** slot = env.scope->find(name)) *slot = value;
    else env.scope->define(name, value);
}

// Takes the same walk as read_variable, so a name is written where it would be read. The cases
// after the loop decide what happens to a name that no scope knows.
void assign_variable(Env& env, Value* name, Value* value) {
    for (Scope* s = env.scope; s; s = s->parent) {
        if (Value** slot = s->find(name)) {
            // A by-reference parameter keeps its Reference in the slot and the value goes through
            // it to the caller's variable. Overwriting the slot would cut that link.
            if ((*slot)->tag == &Reference_class) static_cast<Reference*>(*slot)->set(value);
            else *slot = value;
            return;
        }
        if (s->declares_global(name)) {
            set_global(name, value);
            return;
        }
        if (s->owner && owner_assign(s->owner, name, value)) return;
    }
    Value* g = get_global(name);
    // Computed globals get their turn only when no global is stored under the name, which matches
    // the order in read_global.
    if (!g && assign_computed_global(name, value)) return;
    if (g && is_builtin(g)) {
        if (env.file_level) throw RuntimeError("Cannot assign to the built-in name: ", name);
        // Inside a block or function the assignment makes a local that hides the built-in for the
        // code in that scope, and the built-in itself stays unchanged.
        define_local(env, name, value);
    } else if (g || env.file_level) {
        set_global(name, value);
    } else {
        // An undeclared name assigned inside a function stays local: x = 5 there leaves no global
        // x, but if a global x already exists the branch above changes that one.
        define_local(env, name, value);
    }
}

// A function or struct definition names itself like a declared local
// (a global at file level).
void bind_definition(Env& env, Value* name, Value* value) {
    // Unlike assign_variable this does not look outward, so a nested definition with the name of
    // an outer one gets its own slot and leaves the outer one alone.
    if (env.file_level) set_global(name, value);
    else define_local(env, name, value);
}

// &object.property, &array[index]: the object and the key, evaluated now.
Value* eval_reference_through(const Node* target, Env& env) {
    RootMark mark(env.t);
    if (target->kind == NodeKind::property) {
        auto* p = static_cast<const Property*>(target);
        Value* object = keep(env, eval(p->object, env));
        return new (GC_IN_HEAP) Reference(object, p->name, Reference::Through::property);
    }
    // Whatever is not a property is taken to be an index, and the cast is unchecked, so the tree
    // must hold no other kind of target here.
    auto* i = static_cast<const Index*>(target);
    Value* object = keep(env, eval(i->object, env));
    // The index is fixed now: with i = 2, a reference to a[i] stays on the second element even if
    // i is changed later.
    Value* index = keep(env, eval(i->index, env));
    return new (GC_IN_HEAP) Reference(object, index, Reference::Through::element);
}

// &name: the variable where it lives; one not found anywhere is made
// the way an assignment would make it.
Value* eval_reference(const ReferenceNode* r, Env& env) {
    if (r->target) return eval_reference_through(r->target, env);
    Value* name = r->name;
    for (Scope* s = env.scope; s; s = s->parent) {
        // A variable that already holds a Reference is handed on as it is. A by-reference
        // parameter passed by reference again thus leads straight to the first caller's variable,
        // with no chain of references to follow.
        if (Value** slot = s->find(name))
            return (*slot)->tag == &Reference_class ? *slot : new (GC_IN_HEAP) Reference(s, name);
        if (s->declares_global(name)) break;
        Value* member;
        // The lookup serves only as a test that the member exists. The Reference stores the owner
        // and the name, not the value found.
        if (s->owner && owner_lookup(s->owner, name, &member)) return new (GC_IN_HEAP) Reference(s->owner, name);
    }
    Value* g = get_global(name);
    if (g && is_builtin(g)) throw RuntimeError("Cannot pass a built-in name by reference: ", name);
    // A null holder stands for the globals. At file level the name need not exist yet.
    if (g || env.file_level) return new (GC_IN_HEAP) Reference(nullptr, name);
    // Gives the callee something to write to: after a call with &r for an unknown r, r is a local
    // of this block holding whatever the callee stored, or undefined.
    define_local(env, name, undefined);
    return new (GC_IN_HEAP) Reference(env.scope, name);
}

Value* eval_bit_array(const BitArrayNode* b, Env& env) {
    RootMark mark(env.t);
    // Kept for the whole loop, because the range bounds are expressions that may allocate.
    auto* bits = static_cast<BitArray*>(keep(env, new (GC_IN_HEAP) BitArray));
    for (const auto& [from_node, to_node] : b->ranges) {
        Value* from = keep(env, eval(from_node, env));
        int first = from->to_int();
        // A member without an upper bound is a range of one: 7 gives first = 7 and last = 7, so
        // the loop below sets a single bit.
        int last = to_node ? eval(to_node, env)->to_int() : first;
        if (last < first)
            throw RuntimeError("bitArray range is reversed: " + std::to_string(first) + ".." + std::to_string(last));
        bits->set(first, bits->get(first));  // raises for members below 1
        for (int i = first; i <= last; i++) bits->set(i, true);
    }
    return bits;
}

Value* eval_context(const ContextNode* c, Env& env) {
    // Settings are evaluated for their errors and side effects, and their values are dropped. The
    // body runs in the same Env, so a local declared by a body that is not a block belongs to the
    // surrounding code.
    for (const Node* setting : c->settings) eval(setting, env);
    return eval(c->body, env);
}

// The objects and keys are evaluated (their errors show); the body waits
// for scene changes that never come here.
Value* eval_when(const WhenNode* w, Env& env) {
    eval(w->objects, env);
    for (const NamedNode& k : w->keys) eval(k.value, env);
    return new (GC_IN_HEAP) ScriptDefinition(Name::intern("ChangeHandler"), w->attribute ? w->attribute : Name::intern("deleted"));
}

Value* eval_definition(const DefinitionNode* d, Env& env) {
    // Records just the kind and the name. Unless the definition is global nothing is bound, and
    // the object is simply the value of the expression.
    auto* def = new (GC_IN_HEAP) ScriptDefinition(d->kind, d->name);
    if (d->global) set_global(d->name, def);
    return def;
}

// ---- expressions ----

Value* eval_elements(const Elements* e, Env& env) {
    RootMark mark(env.t);
    if (e->kind == NodeKind::array) {
        // The count is room to reserve, not a length, since the items are appended one by one. The
        // array is kept first because evaluating an item may collect.
        auto* a = static_cast<Array*>(keep(env, new (GC_IN_HEAP) Array(static_cast<int>(e->items.size()))));
        for (Node* item : e->items) a->append(eval(item, env));
        return a;
    }
    // A point node must have two, three or four items: c has no bounds check, and a count other
    // than 2 or 4 is read as 3. Floats are copied out at once, so the item values need no roots.
    float c[4];
    for (size_t i = 0; i < e->items.size(); i++) c[i] = eval(e->items[i], env)->to_float();
    if (e->items.size() == 2) return new (GC_IN_HEAP) Point2Value(c[0], c[1]);
    if (e->items.size() == 4) return new (GC_IN_HEAP) Point4Value(c[0], c[1], c[2], c[3]);
    return new (GC_IN_HEAP) Point3Value(c[0], c[1], c[2]);
}

// Declared early because eval_block and eval_discarded call each other.
Value* eval_discarded(const Node* n, Env& env);

// discarded: the block's own value is not used either.
Value* eval_block(const Block* b, Env& outer, bool discarded) {
    RootMark mark(outer.t);
    // Not file level, even for a block at the top of a file: undeclared names assigned in it
    // become locals of the block.
    Env env = child_env(outer, false);
    Value* result = undefined;
    for (size_t i = 0; i < b->body.size(); i++) {
        const Node* n = b->body[i];
        env.t.line = n->line;
        // Of three statements the first two are discarded, which lets string appends work in
        // place. The third is evaluated for its value, unless the block's own value is unused too.
        // An empty block gives undefined.
        result = discarded || i + 1 < b->body.size() ? eval_discarded(n, env) : eval(n, env);
    }
    return result;
}

Value* eval_binary(const Binary* b, Env& env) {
    RootMark mark(env.t);
    Value* left = keep(env, eval(b->left, env));
    Value* right = keep(env, eval(b->right, env));  // the operation may allocate before it reads it
    // For a conversion the right operand is the target class, evaluated like any other expression.
    return b->kind == NodeKind::as ? convert_as(left, right) : binary_op(b->op, left, right);
}

Value* eval_logical(const Binary* b, Env& env) {
    bool left = eval(b->left, env)->to_bool();
    // The right side is skipped when the left one settles the result: false for an and, true for
    // an or. The result is a boolean, not the operand itself.
    if (b->op == Op::and_ ? !left : left) return bool_result(left);
    return bool_result(eval(b->right, env)->to_bool());
}

bool is_script_callable(Value* v) {
    // These run in the evaluator, which roots what it holds, so eval_call leaves collection on for
    // them and passes the arguments without dereferencing.
    return v->tag == &MAXScriptFunction_class || v->tag == &Struct_class;
}

// Collection stays off while C++ code is on the stack above the evaluator.
class NativeCall {
public:
    // A count and not a flag: native code may call back a script that calls native code again, and
    // when the inner call ends the outer one must still hold collection off. The destructor also
    // lowers it when an error unwinds the call.
    explicit NativeCall(InterpThread& t) : t_(t) { t_.native_calls++; }
    ~NativeCall() { t_.native_calls--; }
    NativeCall(const NativeCall&) = delete;
    NativeCall& operator=(const NativeCall&) = delete;

private:
    InterpThread& t_;
};

// What a call calls; null for a method of a placeholder control, whose
// arguments are not evaluated.
Value* eval_callee(const Node* callee, Env& env) {
    if (callee->kind != NodeKind::property) return eval(callee, env);
    auto* p = static_cast<const Property*>(callee);
    RootMark mark(env.t);
    Value* object = keep(env, eval(p->object, env));
    if (is_placeholder_control(object)) return nullptr;
    Value* name = p->name;
    return object->get_property(&name, 1);
}

// The root stack doubles as the argument array. A call f 1 2 a:3 leaves 1, 2, the marker, the name
// a and 3 in five neighbouring slots, and the callee gets a pointer to the first with a count of
// 5. This works only while each evaluation in between leaves the stack at the height where it
// found it.
Value* eval_call(const Call* c, Env& env) {
    RootMark mark(env.t);
    Value* callee = keep(env, eval_callee(c->callee, env));
    if (!callee) return undefined;  // a member of a placeholder control
    RootStack& roots = env.t.roots;
    // Taken after the callee was pushed, so the callee is rooted but not counted as an argument.
    size_t base = roots.top();
    for (Node* a : c->args) keep(env, eval(a, env));
    if (!c->keys.empty()) {
        keep(env, keyarg_marker);
        for (const NamedNode& k : c->keys) {
            keep(env, k.name);
            keep(env, eval(k.value, env));
        }
    }
    // Set again after the arguments, as a block among them moves the line to its own statements.
    env.t.line = c->line;
    int count = static_cast<int>(roots.top() - base);
    // Goes before NativeCall, so loops inside script functions may still collect.
    if (is_script_callable(callee)) return callee->apply(roots.slot(base), count);
    if (callee == undefined && c->callee->kind == NodeKind::variable)  // a function this host lacks, or a typo
        throw MAXScriptException("-- Type error: Call needs function or class, got: undefined (" +
                                 std::string(static_cast<const Variable*>(c->callee)->name->to_string()) +
                                 " is not defined)");
    // A callee that does not take references gets the values behind them. They are replaced in the
    // slots themselves and so stay rooted during the call.
    if (!takes_references(callee))
        for (int i = 0; i < count; i++) *roots.slot(base + i) = dereferenced(*roots.slot(base + i));
    NativeCall native(env.t);
    return callee->apply(roots.slot(base), count);
}

Value* eval_property(const Property* p, Env& env) {
    RootMark mark(env.t);
    Value* object = keep(env, eval(p->object, env));  // a fresh object may allocate while it answers
    Value* name = p->name;
    return object->get_property(&name, 1);
}

Value* eval_index(const Index* i, Env& env) {
    RootMark mark(env.t);
    Value* object = keep(env, eval(i->object, env));
    return index_get(object, eval(i->index, env));
}

// The new value of target op= value, given the target's current value.
Value* combined(const Assign* a, Value* current, Env& env) {
    RootMark mark(env.t);
    keep(env, current);
    return binary_op(a->op, current, eval(a->value, env));
}

Value* eval_assign(const Assign* a, Env& env) {
    RootMark mark(env.t);
    switch (a->target->kind) {
        case NodeKind::variable: {
            auto* var = static_cast<const Variable*>(a->target);
            Value* name = var->name;
            // A plain assignment does not read its target first.
            Value* current = a->op == Op::none ? nullptr : var->global_scope ? read_global(name) : read_variable(env, name);
            // Kept: assigning may allocate (a scope, a name) before the value is stored.
            Value* v = keep(env, a->op == Op::none ? eval(a->value, env) : combined(a, current, env));
            // A target marked as global skips the scope chain, and with it the test for built-in
            // names.
            if (!var->global_scope) assign_variable(env, name, v);
            else if (!assign_computed_global(name, v)) set_global(name, v);
            return v;
        }
        case NodeKind::property: {
            auto* p = static_cast<const Property*>(a->target);
            // Object and key are evaluated once and used for both the read and the write, so an
            // operator assignment does not repeat their side effects.
            Value* object = keep(env, eval(p->object, env));
            Value* name = p->name;
            Value* v = a->op == Op::none ? eval(a->value, env) : combined(a, object->get_property(&name, 1), env);
            keep(env, v);  // a setter may run script code (handlers) that collects
            // The setter expects the value first and the name second, while get_property is given
            // the name alone.
            Value* args[] = {v, name};
            object->set_property(args, 2);
            return v;
        }
        default: {
            auto* i = static_cast<const Index*>(a->target);
            Value* object = keep(env, eval(i->object, env));
            Value* index = keep(env, eval(i->index, env));
            Value* v = a->op == Op::none ? eval(a->value, env) : combined(a, index_get(object, index), env);
            keep(env, v);
            index_set(object, index, v);
            return v;
        }
    }
}

// `s += text` or `s = s + text` on a local or global variable.
const Node* appended_text(const Assign* a) {
    if (a->target->kind != NodeKind::variable || static_cast<const Variable*>(a->target)->global_scope) return nullptr;
    if (a->op == Op::add) return a->value;
    if (a->op != Op::none || a->value->kind != NodeKind::binary) return nullptr;
    // The left operand must be the bare variable itself. If s + a + b groups to the left, its left
    // side is another sum, and the assignment takes the ordinary path.
    auto* sum = static_cast<const Binary*>(a->value);
    if (sum->op != Op::add || sum->left->kind != NodeKind::variable) return nullptr;
    // Names are compared by address, which relies on equal names being the same interned object.
    if (static_cast<const Variable*>(sum->left)->name != static_cast<const Variable*>(a->target)->name) return nullptr;
    return sum->right;
}

// The variable's slot when it is a local or a global (not a member that
// code elsewhere could read as a property).
bool is_plain_variable(Env& env, Value* name) {
    // Follows the same order as read_variable, so the answer is about the very variable that
    // eval_append has just read.
    for (Scope* s = env.scope; s; s = s->parent) {
        if (s->find(name)) return true;
        if (s->declares_global(name)) break;
        Value* member;
        if (s->owner && owner_lookup(s->owner, name, &member)) return false;
    }
    // A global that exists only as a computed one does not count as plain.
    return get_global(name) != nullptr;
}

// An appending assignment whose value is not used: appends in place to
// the string that the previous one made, when nothing else has seen it.
Value* eval_append(const Assign* a, const Node* text, Env& env) {
    Value* name = static_cast<const Variable*>(a->target)->name;
    // Reads through read_variable and not eval, because eval would end the in-place run that is
    // checked below.
    Value* current = read_variable(env, name);
    // Falling back is still possible here because the text has not been evaluated, so its side
    // effects happen once.
    if (current->tag != &String_class || !is_plain_variable(env, name)) return eval_assign(a, env);
    RootMark mark(env.t);
    keep(env, current);
    Value* more = eval(text, env);  // reading the variable here ends the in-place run
    // Still the builder means that an earlier append made this string and no script expression has
    // read it since. Three discarded appends in a row make one new string, and the second and
    // third extend it instead of copying it.
    if (current == env.t.builder) {
        static_cast<String*>(current)->text += more->to_string();
        return current;
    }
    // The first append makes a new string, so after t = s an append to s leaves t as it was.
    Value* joined = keep(env, binary_op(Op::add, current, more));
    assign_variable(env, name, joined);
    env.t.builder = joined;
    return joined;
}

Value* eval_discarded(const Node* n, Env& env) {
    // Passes the discarding down, so that the last statement of a nested block can append in place
    // as well.
    if (n->kind == NodeKind::block) return eval_block(static_cast<const Block*>(n), env, true);
    if (n->kind == NodeKind::assign)
        if (const Node* text = appended_text(static_cast<const Assign*>(n)))
            return eval_append(static_cast<const Assign*>(n), text, env);
    // An if statement is not looked into: an append that is the last statement of its branch runs
    // as an ordinary assignment.
    return eval(n, env);
}

// ---- control ----

Value* eval_if(const If* n, Env& env) {
    if (eval(n->condition, env)->to_bool()) return eval(n->then_branch, env);
    if (n->else_branch) return eval(n->else_branch, env);
    return undefined;
}

void loop_safe_point(InterpThread& t) {
    // C++ callers may hold values in plain variables that the root stack does not know, so a loop
    // running under a native call puts its collection off.
    if (t.automatic_collection && t.native_calls == 0) gc_safe_point();
}

// One pass of a loop body (`where` filters, `continue` ends the pass).
struct LoopBody {
    const Node* body;
    // Null when the loop has no filter; the same holds for while_condition and the condition it
    // stands for.
    const Node* where;
    const Node* while_condition;
    // Null when the loop does not collect. Otherwise eval_for keeps it rooted while the passes
    // run.
    Array* collected;

    // false once the while condition fails: the loop ends.
    bool run(Env& env) {
        // Tested ahead of the filter. Counting i from 1 to 5 with while i < 4 and where i != 2, a
        // collecting loop gives 1 and 3: 2 is filtered out, and 4 ends the loop.
        if (while_condition && !eval(while_condition, env)->to_bool()) return false;
        if (where && !eval(where, env)->to_bool()) return true;
        try {
            // A continue in the body leaves before the append, so that pass adds nothing to the
            // array.
            if (collected) collected->append(eval(body, env));
            else eval_discarded(body, env);
        } catch (ContinueSignal&) {
        }
        loop_safe_point(env.t);
        return true;
    }
};

Value* eval_for(const For* f, Env& outer) {
    RootMark mark(outer.t);
    // Keeps the file level, unlike eval_block: in a loop at the top of a file, a body without
    // parentheses assigns undeclared names as globals.
    Env env = child_env(outer, outer.file_level);
    // One scope serves the whole loop. Functions made in the body that capture it share one loop
    // variable and see its latest value.
    own_scope(env);
    env.scope->define(f->variable, undefined);
    // Remembered as an index because a body that declares locals may grow the vector and move its
    // entries.
    size_t var_index = env.scope->vars.size() - 1;
    LoopBody body{f->body, f->where, f->while_condition, nullptr};
    if (f->collect) body.collected = static_cast<Array*>(keep(env, new (GC_IN_HEAP) Array));
    auto set_var = [&](Value* v) { env.scope->vars[var_index].second = v; };
    try {
        if (f->sequence) {
            Value* seq = keep(env, eval(f->sequence, env));
            if (seq->tag == &Array_class) {
                auto* a = static_cast<Array*>(seq);
                // The size is read again on each pass, so elements that the body appends are
                // visited too and a shortened array ends the loop early.
                for (int i = 0; i < a->size(); i++) {
                    set_var(a->data[i]);
                    if (!body.run(env)) break;
                }
            } else if (seq->tag == &BitArray_class) {
                auto* b = static_cast<BitArray*>(seq);
                for (size_t i = 0; i < b->bits.size(); i++)
                    if (b->bits[i]) {
                        // Bits count from 0 and members from 1: the members 2 and 5 come from bits
                        // 1 and 4.
                        set_var(Integer::intern(static_cast<int>(i) + 1));
                        if (!body.run(env)) break;
                    }
            } else if (seq->tag == &String_class) {
                // The text is fetched anew on each pass, since the body may change the string and
                // move its characters.
                for (size_t i = 0; i < static_cast<String*>(seq)->text.size(); i++) {
                    set_var(new (GC_IN_HEAP) String(&static_cast<String*>(seq)->text[i], 1));
                    if (!body.run(env)) break;
                }
            } else {
                throw ConversionError(seq, "Collection");
            }
        } else {
            Value* from = keep(env, eval(f->from, env));
            Value* to = keep(env, eval(f->to, env));
            Value* step = f->step ? keep(env, eval(f->step, env)) : Integer::intern(1);
            // One float among the three makes the whole loop count in floats: 1 to 2 by 0.5 gives
            // 1.0, 1.5 and 2.0.
            bool integral = from->tag == &Integer_class && to->tag == &Integer_class && step->tag == &Integer_class;
            if (integral) {
                // The bounds are inclusive and a negative step counts down: 5 to 1 by -2 gives 5,
                // 3 and 1. With a positive step, 5 to 1 runs no pass.
                int first = from->to_int(), last = to->to_int(), by = step->to_int();
                if (by == 0) throw RuntimeError("for loop step is zero");
                // Counted in 64 bits, so a loop that reaches the integer limits ends.
                for (long long i = first; by > 0 ? i <= last : i >= last; i += by) {
                    // Set afresh from the counter, so a body that assigns to the loop variable
                    // does not change the number of passes.
                    set_var(Integer::intern(static_cast<int>(i)));
                    if (!body.run(env)) break;
                }
            } else {
                float x = from->to_float(), last = to->to_float(), by = step->to_float();
                if (by == 0) throw RuntimeError("for loop step is zero");
                // Each addition rounds and the error carries over, so a step such as 0.1 may land
                // just past the limit and leave out the last value.
                for (; by > 0 ? x <= last : x >= last; x += by) {
                    set_var(Float::intern(x));
                    if (!body.run(env)) break;
                }
            }
        }
    } catch (ExitSignal& e) {
        // A collecting loop ignores the exit value and returns what it has gathered so far.
        if (!body.collected && e.value) return e.value;
    }
    return body.collected ? body.collected : ok;
}

Value* eval_while(const While* w, Env& env) {
    // Stays undefined when no pass completes. A pass ended by continue leaves the previous pass's
    // value in place.
    Value* result = undefined;
    try {
        while (true) {
            if (w->test_first && !eval(w->condition, env)->to_bool()) break;
            try {
                result = eval(w->body, env);
            } catch (ContinueSignal&) {
            }
            // The form that tests last runs its body at least once, and a continue still reaches
            // this test.
            if (!w->test_first && !eval(w->condition, env)->to_bool()) break;
            loop_safe_point(env.t);
        }
    } catch (ExitSignal& e) {
        return e.value ? e.value : ok;
    }
    return result;
}

Value* eval_case(const Case* c, Env& env) {
    RootMark mark(env.t);
    // Without a subject the labels are conditions, and the first true one picks its clause.
    Value* subject = c->subject ? keep(env, eval(c->subject, env)) : nullptr;
    for (const auto& [label, body] : c->clauses) {
        Value* l = eval(label, env);
        // Labels are evaluated in order up to the first match, so later ones have no effects, and
        // no clause falls through to the next.
        if (subject ? subject->equals(l) : l->to_bool()) return eval(body, env);
    }
    return c->otherwise ? eval(c->otherwise, env) : undefined;
}

// The listener line of a failure, whatever raised it: a script error, or
// the C++ library (out of memory, a length it cannot hold).
std::string failure_message() {
    try {
        // Rethrows the exception being handled in order to sort it by type, so this may be called
        // only from inside a catch clause.
        throw;
    } catch (const MAXScriptException& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        // Must come before the general clause: bad_alloc is a std::exception too and would be
        // caught there.
        return "-- Runtime error: Out of memory";
    } catch (const std::exception& e) {
        return std::string("-- Runtime error: ") + e.what();
    }
}

Value* eval_try(const Try* n, Env& env) {
    // Carries the text out of the catch clauses. The handler then runs as ordinary code after the
    // exception is gone, and an error in it goes to the next try outward.
    std::string message;
    try {
        return eval(n->body, env);
    } catch (const MAXScriptException&) {
        message = failure_message();
    } catch (const std::exception&) {
        message = failure_message();
    }
    thread_locals()->current_exception = new (GC_IN_HEAP) String(message.c_str());
    env.t.error_position.clear();
    return eval(n->handler, env);
}

[[noreturn]] void eval_throw(const Jump* j, Env& env) {
    if (j->value) throw UserThrow(eval(j->value, env));
    Value* current = thread_locals()->current_exception;
    if (!current) throw RuntimeError("throw() outside of a catch");
    // Raises the saved text as a new exception; the type of the caught one is not kept.
    throw MAXScriptException(current->to_string());
}

Value* eval_declare(const Declare* d, Env& env) {
    Value* result = undefined;
    for (const NamedNode& v : d->vars) {
        // Evaluated before the name is defined, so an initialiser can read an outer variable of
        // the same name: with an outer x of 4, local x = x + 1 makes an inner x of 5.
        result = v.value ? eval(v.value, env) : undefined;
        if (d->global || env.file_level) {
            if (d->global && !env.file_level) {
                RootMark mark(env.t);
                keep(env, result);  // making the scope may collect
                own_scope(env);
                // From here read_variable and assign_variable stop at this scope for the name and
                // go to the global, even if an outer scope has a local called the same.
                env.scope->declared_globals.push_back(v.name);
            }
            // A declaration without a value leaves an existing global as it is, and creates one
            // holding undefined if there is none.
            if (v.value || !get_global(v.name)) set_global(v.name, result);
        } else {
            define_local(env, v.name, result);
        }
    }
    return result;
}

Value* eval_function(const Function* f, Env& env) {
    // The scope must exist before the function captures it. The name is then bound in that same
    // scope, which is how a local function finds itself and can recurse. At file level the name is
    // a global and needs no scope.
    if (!env.file_level) own_scope(env);
    auto* fn = new (GC_IN_HEAP) ScriptFunction(env.unit, f, env.scope);
    bind_definition(env, f->name, fn);
    return fn;
}

Value* eval_struct(const StructNode* s, Env& env) {
    if (!env.file_level) own_scope(env);
    RootMark mark(env.t);
    auto* def = static_cast<StructDef*>(keep(env, new (GC_IN_HEAP) StructDef(env.unit, s, env.scope)));
    // Methods capture the scope around the definition, not an instance. The instance arrives as
    // self in ScriptFunction::call.
    for (const Function* m : s->methods) def->methods.push_back(new (GC_IN_HEAP) ScriptFunction(env.unit, m, env.scope));
    bind_definition(env, s->name, def);
    return def;
}

// Keyword parameters as name/value pairs, evaluated.
std::vector<Value*> evaluated_pairs(const std::vector<NamedNode>& params, Env& env) {
    // The collector does not look into this vector. The values stay alive through keep, so the
    // caller's RootMark must outlast the use of the pairs. width:100 height:20 gives width, 100,
    // height, 20.
    std::vector<Value*> pairs;
    for (const NamedNode& p : params) {
        pairs.push_back(p.name);
        pairs.push_back(keep(env, eval(p.value, env)));
    }
    return pairs;
}

// Marks a rollout as being defined while its definition is evaluated.
class DefiningRollout {
public:
    // Held by an object so that the flag is cleared even when an item or local raises an error
    // halfway.
    explicit DefiningRollout(Rollout* ro) : ro_(ro) { ro_->defining = true; }
    ~DefiningRollout() { ro_->defining = false; }
    DefiningRollout(const DefiningRollout&) = delete;
    DefiningRollout& operator=(const DefiningRollout&) = delete;

private:
    Rollout* ro_;
};

// The rollout's functions and handlers run in a scope whose owner is the
// rollout, so its items and locals come before globals. Functions are
// made first (locals may call them), then locals, items and handlers.
Value* eval_rollout(const RolloutNode* r, Env& outer) {
    if (!outer.file_level) own_scope(outer);
    RootMark mark(outer.t);
    // Title and parameters are evaluated in the outer Env, where the rollout's own items and
    // locals are not visible.
    Value* title = keep(outer, eval(r->title, outer));
    auto* ro = static_cast<Rollout*>(keep(outer, new (GC_IN_HEAP) Rollout(r->name, title)));
    ro->parameters = evaluated_pairs(r->parameters, outer);
    auto* scope = static_cast<Scope*>(keep(outer, new (GC_IN_HEAP) Scope(outer.scope, ro)));
    // The last field is the slot that the next push will fill, so the scope must be kept straight
    // after this line with nothing pushed in between.
    Env env{outer.t, outer.unit, scope, true, false, outer.t.roots.top()};
    keep(env, scope);
    DefiningRollout defining(ro);
    for (const Node* declaration : r->declarations) eval(declaration, env);
    for (const Function* f : r->functions) ro->add_local(f->name, new (GC_IN_HEAP) ScriptFunction(env.unit, f, scope));
    size_t next_local = 0;
    auto make_locals_before = [&](size_t item_index) {
        // Positions must rise with the locals, because next_local moves forward only and makes
        // each local once. With positions 0 and 2 and three items, the first local is made before
        // item 0 and the second before item 2.
        for (; next_local < r->locals.size() && r->local_positions[next_local] <= item_index; next_local++) {
            const NamedNode& local = r->locals[next_local];
            ro->add_local(local.name, local.value ? eval(local.value, env) : undefined);
        }
    };
    for (size_t i = 0; i < r->items.size(); i++) {
        make_locals_before(i);
        const RolloutNode::Item& item = r->items[i];
        // Releases the caption and parameters of this item once add_item has taken them, so a long
        // rollout does not pile up roots.
        RootMark item_mark(env.t);
        env.t.line = item.line;
        RolloutItemDef def{item.keyword, item.name, undefined, {}, item.line};
        if (item.caption) def.caption = keep(env, eval(item.caption, env));
        def.parameters = evaluated_pairs(item.parameters, env);
        ro->add_item(def);
    }
    // Makes the locals that stand after the last item.
    make_locals_before(r->items.size());
    for (const RolloutNode::Handler& h : r->handlers) {
        // A handler of a control the rollout lacks (one taken out, a
        // misspelt name) is compiled and never runs.
        if (h.item != ro->name && !ro->find_control(h.item)) continue;
        env.t.line = h.fn->line;
        ro->add_handler(h.item, h.event, new (GC_IN_HEAP) ScriptFunction(env.unit, h.fn, scope));
    }
    // Bound last: if the definition fails, the name keeps what it had before. Code inside finds
    // the rollout under its own name through the scope's owner.
    bind_definition(outer, r->name, ro);
    return ro;
}

// A tool's functions and handlers run in a scope whose owner is the tool:
// its locals and the pointer's state come before globals.
Value* eval_tool(const ToolNode* n, Env& outer) {
    if (!outer.file_level) own_scope(outer);
    RootMark mark(outer.t);
    auto* tool = static_cast<MouseTool*>(keep(outer, new (GC_IN_HEAP) MouseTool(n->name)));
    tool->parameters = evaluated_pairs(n->parameters, outer);
    auto* scope = static_cast<Scope*>(keep(outer, new (GC_IN_HEAP) Scope(outer.scope, tool)));
    Env env{outer.t, outer.unit, scope, true, false, outer.t.roots.top()};
    keep(env, scope);
    // Functions go in first so that the initialisers of the locals can call them.
    for (const Function* f : n->functions)
        tool->locals.push_back({f->name, new (GC_IN_HEAP) ScriptFunction(env.unit, f, scope)});
    for (const NamedNode& local : n->locals) {
        Value* v = local.value ? eval(local.value, env) : undefined;
        // Added as soon as it is evaluated, so a later local can use an earlier one.
        tool->locals.push_back({local.name, v});
    }
    for (const auto& [event, fn] : n->handlers) tool->handlers.push_back({event, new (GC_IN_HEAP) ScriptFunction(env.unit, fn, scope)});
    bind_definition(outer, n->name, tool);
    return tool;
}

}  // namespace

// The result is not rooted. A caller that evaluates or allocates anything more before using it
// must keep it first.
Value* eval(const Node* n, Env& env) {
    switch (n->kind) {
        case NodeKind::literal: {
            // Strings are mutable (append): each evaluation gets its own.
            Value* v = static_cast<const Literal*>(n)->value;
            if (v->tag != &String_class) return v;
            return new (GC_IN_HEAP) String(static_cast<String*>(v)->text.data(), static_cast<String*>(v)->text.size());
        }
        case NodeKind::variable: {
            auto* var = static_cast<const Variable*>(n);
            if (var->global_scope) return read_global(var->name);
            Value* v = read_variable(env, var->name);
            // After t = s both names hold one string, and a further append in place would change t
            // as well.
            if (v == env.t.builder) env.t.builder = nullptr;  // seen: no longer appended in place
            return v;
        }
        case NodeKind::array:
        case NodeKind::point: return eval_elements(static_cast<const Elements*>(n), env);
        case NodeKind::block: return eval_block(static_cast<const Block*>(n), env, false);
        case NodeKind::unary: {
            auto* u = static_cast<const Unary*>(n);
            RootMark mark(env.t);
            return unary_op(u->op, keep(env, eval(u->operand, env)));  // -[x, y] makes a -1 and a point
        }
        case NodeKind::binary:
        case NodeKind::as: return eval_binary(static_cast<const Binary*>(n), env);
        case NodeKind::logical: return eval_logical(static_cast<const Binary*>(n), env);
        case NodeKind::call: return eval_call(static_cast<const Call*>(n), env);
        case NodeKind::property: return eval_property(static_cast<const Property*>(n), env);
        case NodeKind::index: return eval_index(static_cast<const Index*>(n), env);
        case NodeKind::assign: return eval_assign(static_cast<const Assign*>(n), env);
        case NodeKind::if_: return eval_if(static_cast<const If*>(n), env);
        case NodeKind::for_: return eval_for(static_cast<const For*>(n), env);
        case NodeKind::while_: return eval_while(static_cast<const While*>(n), env);
        case NodeKind::case_: return eval_case(static_cast<const Case*>(n), env);
        case NodeKind::try_: return eval_try(static_cast<const Try*>(n), env);
        case NodeKind::throw_: eval_throw(static_cast<const Jump*>(n), env);
        case NodeKind::return_: {
            auto* j = static_cast<const Jump*>(n);
            throw ReturnSignal{j->value ? eval(j->value, env) : ok};
        }
        case NodeKind::exit_: {
            auto* j = static_cast<const Jump*>(n);
            // Null, and not ok, so that a loop can tell a bare exit from one with a value.
            throw ExitSignal{j->value ? eval(j->value, env) : nullptr};
        }
        case NodeKind::continue_: throw ContinueSignal{};
        case NodeKind::declare: return eval_declare(static_cast<const Declare*>(n), env);
        case NodeKind::function: return eval_function(static_cast<const Function*>(n), env);
        case NodeKind::struct_: return eval_struct(static_cast<const StructNode*>(n), env);
        case NodeKind::rollout: return eval_rollout(static_cast<const RolloutNode*>(n), env);
        case NodeKind::bitarray: return eval_bit_array(static_cast<const BitArrayNode*>(n), env);
        case NodeKind::reference: return eval_reference(static_cast<const ReferenceNode*>(n), env);
        case NodeKind::path: return eval_path(static_cast<const PathNode*>(n)->pattern);
        case NodeKind::context: return eval_context(static_cast<const ContextNode*>(n), env);
        case NodeKind::definition: return eval_definition(static_cast<const DefinitionNode*>(n), env);
        case NodeKind::when: return eval_when(static_cast<const WhenNode*>(n), env);
        case NodeKind::tool: return eval_tool(static_cast<const ToolNode*>(n), env);
    }
    return undefined;
}

// ---- entering the evaluator ----

namespace {

// Script call depth, within the stack guard's limit.
constexpr int max_call_depth = 10000;

class CallDepth {
public:
    CallDepth() : tl_(thread_locals()) {
        StackGuard guard;
        // Checked before the count goes up: when this throws, the destructor does not run, and the
        // count stays balanced. 10000 nested calls pass and the next one raises.
        if (tl_->call_depth >= max_call_depth) throw RuntimeError("stack overflow");
        tl_->call_depth++;
    }
    ~CallDepth() { tl_->call_depth--; }
    CallDepth(const CallDepth&) = delete;
    CallDepth& operator=(const CallDepth&) = delete;

private:
    ThreadLocals* tl_;
};

// The thread's struct context while a method runs.
class StructContext {
public:
    // A null self leaves the context alone, so a plain function called from a method still runs
    // with that method's struct as current.
    StructContext(Value* self) : tl_(thread_locals()), saved_(tl_->current_struct), active_(self != nullptr) {
        if (active_) tl_->current_struct = self;
    }
    ~StructContext() {
        if (active_) tl_->current_struct = saved_;
    }
    StructContext(const StructContext&) = delete;
    StructContext& operator=(const StructContext&) = delete;

private:
    // Must be declared before saved_, whose initialiser reads through it.
    ThreadLocals* tl_;
    Value* saved_;
    bool active_;
};

// Runs a body that must not let loop or function exits escape.
template <class F>
Value* run_body(F&& body) {
    try {
        return body();
    } catch (ReturnSignal& r) {
        return r.value;
    } catch (ExitSignal&) {
        // An error here, so that a stray exit in a function cannot end a loop in its caller.
        throw RuntimeError("exit outside of a loop");
    } catch (ContinueSignal&) {
        throw RuntimeError("continue outside of a loop");
    }
}

// Arguments from C++ may be held by nothing but the call: they are roots
// before the call makes anything.
void keep_arguments(InterpThread& t, Value** arg_list, int count) {
    // The list may itself lie in the root stack, as it does when eval_call passes it, and it is
    // read again after these pushes; so a push must not move the slots.
    for (int i = 0; i < count; i++) t.roots.push(arg_list[i]);
}

}  // namespace

Value* CodeUnit::eval() {
    InterpThread& t = interp_thread();
    CallDepth depth;
    RootMark mark(t);
    t.roots.push(this);
    SourceSwitch source_switch(t, &source);
    // Top-level code starts with no scope at all. The slot named here is filled with null by the
    // next push, and the scope walks end at once and go to the globals.
    Env env{t, this, nullptr, false, true, t.roots.top()};
    t.roots.push(nullptr);
    return run_body([&] {
        Value* result = ok;
        for (Node* n : statements) {
            t.line = n->line;
            // Qualified because the member function eval hides the free one.
            result = ::eval(n, env);
        }
        return result;
    });
}

Value* ScriptFunction::call(Value** arg_list, int count, Value* self) {
    InterpThread& t = interp_thread();
    CallDepth depth;
    RootMark mark(t);
    t.roots.push(this);
    keep_arguments(t, arg_list, count);
    int positional = count_positional_args(arg_list, count);
    int wanted = static_cast<int>(def->params.size());
    // A lenient function gets undefined for missing arguments, and extra ones are ignored.
    if (positional != wanted && !def->lenient_arguments) throw ArgCountError(def->name->to_string(), wanted, positional);
    // The parent is the scope where the function was defined, not the caller's. With self as
    // owner, the members come after the parameters and before the captured variables.
    auto* scope = new (GC_IN_HEAP) Scope(closure, self);
    Env env{t, unit, scope, true, false, t.roots.top()};
    t.roots.push(scope);
    for (int i = 0; i < wanted; i++) {
        Value* arg = i < positional ? arg_list[i] : undefined;
        bool by_reference = static_cast<size_t>(i) < def->by_reference.size() && def->by_reference[i];
        // A by-reference parameter stores the Reference itself, which later reads and writes go
        // through. Another parameter given a Reference gets the value at the time of the call.
        scope->define(def->params[i], by_reference ? arg : dereferenced(arg));
    }
    // Switched after the argument count is checked, so that error is still placed in the caller's
    // source.
    SourceSwitch source_switch(t, &unit->source);
    for (const NamedNode& k : def->keyword_params) {
        Value* v = _get_key_arg(arg_list, count, k.name);
        // Defaults run in the new scope and see the parameters before them: with a = 3, a default
        // of a * 2 gives 6. A keyword with neither argument nor default holds unsupplied.
        if (v == unsupplied && k.value) v = ::eval(k.value, env);
        scope->define(k.name, v);
    }
    StructContext context(self);
    t.line = def->body->line;  // a body that is one expression, not a block
    return run_body([&] { return ::eval(def->body, env); });
}

Value* StructDef::apply(Value** arg_list, int count) {
    InterpThread& t = interp_thread();
    RootMark mark(t);
    t.roots.push(this);
    keep_arguments(t, arg_list, count);
    auto* self = static_cast<StructInstance*>(t.roots.push(new (GC_IN_HEAP) StructInstance(this)));
    int positional = count_positional_args(arg_list, count);
    int field_count = static_cast<int>(def->fields.size());
    if (positional > field_count) throw ArgCountError(def->name->to_string(), field_count, positional);
    // Tracked apart from the values, so that a field explicitly given undefined does not get its
    // default.
    std::vector<bool> supplied(field_count, false);
    for (int i = 0; i < positional; i++) {
        self->fields[i] = arg_list[i];
        supplied[i] = true;
    }
    // Starts past the marker. For S 1 b:2 the list is 1, marker, b, 2 with positional = 1, so the
    // first name is at 2. Without keywords positional equals count and the loop does not run.
    for (int i = positional + 1; i + 1 < count; i += 2) {
        int f = field_index(arg_list[i]);
        if (f < 0) throw UnknownPropertyError(arg_list[i], this);
        // A keyword that names a field already filled by position replaces that value.
        self->fields[f] = arg_list[i + 1];
        supplied[f] = true;
    }
    auto* scope = new (GC_IN_HEAP) Scope(closure, self);
    Env env{t, unit, scope, true, false, t.roots.top()};
    t.roots.push(scope);
    SourceSwitch source_switch(t, &unit->source);
    // Runs after the supplied values are in place, in field order, with the instance as scope
    // owner. For fields a and b with b defaulting to a + 1, a call with 4 gives b = 5.
    for (int i = 0; i < field_count; i++)
        if (!supplied[i] && def->fields[i].value) self->fields[i] = ::eval(def->fields[i].value, env);
    return self;
}
