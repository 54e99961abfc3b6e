// The syntax tree that the parser builds and the evaluator walks.
//
// Nodes are plain C++ objects owned by the CodeUnit of the text they came
// from; a CodeUnit is a collected value, kept alive by every function and
// struct definition made from its text.
#pragma once

#include "maxscript/value.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

enum class NodeKind {
    literal, variable, array, point, block, unary, binary, logical, as, call, property, index, assign,
    if_, for_, while_, case_, try_, throw_, return_, exit_, continue_, declare, function, struct_, rollout,
    bitarray, reference, path, context, definition, when, tool,
};

enum class Op { none, add, sub, mul, div, pow, eq, ne, lt, le, gt, ge, neg, not_, and_, or_ };

struct Node {
    Node(NodeKind kind, int line) : kind(kind), line(line) {}
    virtual ~Node() = default;
    NodeKind kind;
    int line;
};

using Nodes = std::vector<Node*>;

// A name with an optional expression: keyword arguments, local
// declarations, keyword parameters, struct fields.
struct NamedNode {
    Value* name;
    Node* value;  // null when absent
};

struct Literal : Node {
    Literal(int line, Value* value) : Node(NodeKind::literal, line), value(value) {}
    Value* value;
};

struct Variable : Node {
    Variable(int line, Value* name, bool global_scope = false)
        : Node(NodeKind::variable, line), name(name), global_scope(global_scope) {}
    Value* name;
    bool global_scope;  // ::name, the global past every local of that name
};

// #(...) and [x,y] / [x,y,z].
struct Elements : Node {
    Elements(NodeKind kind, int line) : Node(kind, line) {}
    Nodes items;
};

struct Block : Node {
    explicit Block(int line) : Node(NodeKind::block, line) {}
    Nodes body;
};

struct Unary : Node {
    Unary(int line, Op op, Node* operand) : Node(NodeKind::unary, line), op(op), operand(operand) {}
    Op op;
    Node* operand;
};

// binary, logical (and/or) and as.
struct Binary : Node {
    Binary(NodeKind kind, int line, Op op, Node* left, Node* right)
        : Node(kind, line), op(op), left(left), right(right) {}
    Op op;
    Node* left;
    Node* right;
};

struct Call : Node {
    Call(int line, Node* callee) : Node(NodeKind::call, line), callee(callee) {}
    Node* callee;
    Nodes args;
    std::vector<NamedNode> keys;
};

struct Property : Node {
    Property(int line, Node* object, Value* name) : Node(NodeKind::property, line), object(object), name(name) {}
    Node* object;
    Value* name;
};

struct Index : Node {
    Index(int line, Node* object, Node* index) : Node(NodeKind::index, line), object(object), index(index) {}
    Node* object;
    Node* index;
};

// target = value, and target op= value (op is the arithmetic op, none for =).
struct Assign : Node {
    Assign(int line, Node* target, Op op, Node* value)
        : Node(NodeKind::assign, line), target(target), op(op), value(value) {}
    Node* target;  // Variable, Property or Index
    Op op;
    Node* value;
};

struct If : Node {
    explicit If(int line) : Node(NodeKind::if_, line) {}
    Node* condition = nullptr;
    Node* then_branch = nullptr;
    Node* else_branch = nullptr;  // null when absent
};

struct For : Node {
    explicit For(int line) : Node(NodeKind::for_, line) {}
    Value* variable = nullptr;
    Node* sequence = nullptr;  // for x in sequence
    Node* from = nullptr;      // for i = from to to by step
    Node* to = nullptr;
    Node* step = nullptr;
    Node* where = nullptr;
    Node* while_condition = nullptr;  // the loop ends when it is false
    Node* body = nullptr;
    bool collect = false;
};

struct While : Node {
    While(int line, bool test_first) : Node(NodeKind::while_, line), test_first(test_first) {}
    bool test_first;  // while .. do (true) or do .. while (false)
    Node* condition = nullptr;
    Node* body = nullptr;
};

struct Case : Node {
    explicit Case(int line) : Node(NodeKind::case_, line) {}
    Node* subject = nullptr;  // null: the first true label wins
    std::vector<std::pair<Node*, Node*>> clauses;
    Node* otherwise = nullptr;
};

struct Try : Node {
    explicit Try(int line) : Node(NodeKind::try_, line) {}
    Node* body = nullptr;
    Node* handler = nullptr;
};

// throw, return, exit (with) and continue; value may be null.
struct Jump : Node {
    Jump(NodeKind kind, int line, Node* value) : Node(kind, line), value(value) {}
    Node* value;
};

struct Declare : Node {
    Declare(int line, bool global) : Node(NodeKind::declare, line), global(global) {}
    bool global;
    std::vector<NamedNode> vars;
};

struct CodeUnit;

struct Function : Node {
    explicit Function(int line) : Node(NodeKind::function, line) {}
    Value* name = nullptr;
    std::vector<Value*> params;
    std::vector<bool> by_reference;         // per parameter: declared &name
    std::vector<NamedNode> keyword_params;  // defaults may be null (unsupplied)
    Node* body = nullptr;
    // Event handlers take what the event passes: missing parameters are
    // undefined, extra arguments are ignored.
    bool lenient_arguments = false;
    // mapped fn: called with an array first, it runs once per element.
    bool mapped = false;
};

struct StructNode : Node {
    explicit StructNode(int line) : Node(NodeKind::struct_, line) {}
    Value* name = nullptr;
    std::vector<NamedNode> fields;    // in declaration order
    std::vector<Function*> methods;
};

// #{1..3, 5}: members and ranges (to null for a single member).
struct BitArrayNode : Node {
    explicit BitArrayNode(int line) : Node(NodeKind::bitarray, line) {}
    std::vector<std::pair<Node*, Node*>> ranges;
};

// &name: the variable itself, for a by-reference parameter; or
// &object.property, &array[index] (target a Property or an Index).
struct ReferenceNode : Node {
    ReferenceNode(int line, Value* name, Node* target = nullptr)
        : Node(NodeKind::reference, line), name(name), target(target) {}
    Value* name;   // null with a target
    Node* target;
};

// $pattern: scene nodes by name; an empty pattern is the selection.
struct PathNode : Node {
    PathNode(int line, std::string pattern) : Node(NodeKind::path, line), pattern(std::move(pattern)) {}
    std::string pattern;
};

// with redraw off, undo on, animate on, at time t, in coordsys world...:
// the settings are evaluated, then the body runs.
struct ContextNode : Node {
    explicit ContextNode(int line) : Node(NodeKind::context, line) {}
    Nodes settings;
    Node* body = nullptr;
};

// macroScript, utility, rcmenu, plugin and attributes: defined, their
// bodies never run.
struct DefinitionNode : Node {
    DefinitionNode(int line, Value* kind, Value* name) : Node(NodeKind::definition, line), kind(kind), name(name) {}
    Value* kind;  // #macroScript, #utility, #rcmenu, #plugin or #attributes
    Value* name;
    bool global;  // defines a global of its name (not macroScript, attributes)
};

// when <attribute> <objects> changes|deleted [id:..] [param] do <body>: a
// change handler on scene objects. This host's scene never changes under
// a script, so the body is parsed and never runs.
struct WhenNode : Node {
    explicit WhenNode(int line) : Node(NodeKind::when, line) {}
    Value* attribute = nullptr;  // null for `when <objects> deleted`
    Node* objects = nullptr;
    std::vector<NamedNode> keys;
    Node* body = nullptr;
};

// tool name [key:value ...] ( locals, functions, on <event> [args] do ... ):
// a mouse tool for the viewports, started with startTool.
struct ToolNode : Node {
    explicit ToolNode(int line) : Node(NodeKind::tool, line) {}
    Value* name = nullptr;
    std::vector<NamedNode> parameters;
    std::vector<NamedNode> locals;
    std::vector<Function*> functions;
    std::vector<std::pair<Value*, Function*>> handlers;  // event, handler
};

// One item of a rollout: a control, a local, a function or a handler.
struct RolloutNode : Node {
    explicit RolloutNode(int line) : Node(NodeKind::rollout, line) {}
    Value* name = nullptr;
    Node* title = nullptr;
    std::vector<NamedNode> parameters;
    struct Item {
        Value* keyword;
        Value* name;
        Node* caption;  // null when none
        std::vector<NamedNode> parameters;
        int line;
    };
    struct Handler {
        Value* item;
        Value* event;
        Function* fn;  // named item.event
    };
    std::vector<Item> items;
    std::vector<NamedNode> locals;
    // Per local, how many items come before it: each is made in its place,
    // so a local may hold the controls above it and the controls below
    // may read it.
    std::vector<size_t> local_positions;
    void add_local(const NamedNode& local) {
        locals.push_back(local);
        local_positions.push_back(items.size());
    }
    std::vector<Function*> functions;
    std::vector<Handler> handlers;
    std::vector<Node*> declarations;  // global clauses and structs, run first
};
