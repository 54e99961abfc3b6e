// Layers over the host's scene (layerManager and layer values), and the
// node properties the interpreter keeps: .layer and .material.
//
//   layerManager.count, .current              layers, the one new nodes go on
//   layerManager.getLayer i                   from 0, "0" first; undefined past the end
//   layerManager.getLayerFromName "name"      undefined when none
//   layerManager.newLayer()                   named "Layer001", "Layer002"...
//   layerManager.newLayerFromName "name"      undefined when the name is taken
//   layerManager.deleteLayerByName "name"     only an empty layer that is not current nor "0"
//   layer.name .on .isHidden .isFrozen .current (settable), layer.addNode node,
//   layer.nodes &array, layer.setName "name", layer.canDelete()

#include "scene_support.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/scene_values.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include "script_values.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Gives scripts layers over the host's scene, where a node carries its layer as a name. Membership
// is therefore worked out by comparing names without regard to case, while the list kept here
// supplies the order of the layers, their hidden and frozen flags and the current choice. Reading
// a method name off a layer yields a small callable that remembers the layer, and the later call
// runs through its apply. Static initialisation makes layer "0", then hands the interpreter the
// globals, a root tracer and the hook for node properties. Property names are interned, so
// matching one is a pointer comparison.
bool is_name(Value* v, const char* text) { return v == Name::intern(text); }

ValueMetaClass Layer_class("LayerProperties");
ValueMetaClass LayerMethod_class("LayerMethod");

class LayerValue : public Value {
public:
    explicit LayerValue(const std::string& name) : Value(&Layer_class), name(name) {}
    std::string name;
    bool hidden = false, frozen = false;

    Value* get_property(Value** arg_list, int count) override;
    Value* set_property(Value** arg_list, int count) override;
    void sprin1(CharStream* s) override { s->printf("<MixinInterface:LayerProperties %s>", name.c_str()); }
};

// Layer "0" first, made with the host (the tracer makes nothing).
std::vector<LayerValue*> all_layers;
std::vector<LayerValue*>& layers() { return all_layers; }

// Null until a script makes a layer current; current() answers with the first layer until then.
LayerValue* current_layer = nullptr;
std::map<unsigned long, Value*> materials;  // by node handle

// The list and the map are plain C++ containers, so the collector learns of their values only
// through this tracer. Without it, a layer that no script variable holds could be freed while its
// pointer still sits in the list.
void trace_layers() {
    for (LayerValue* l : layers()) gc_mark(l);
    for (auto& [handle, m] : materials) gc_mark(m);
}

bool same_text(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

LayerValue* layer_named(const std::string& name) {
    for (LayerValue* l : layers())
        if (same_text(l->name, name)) return l;
    return nullptr;
}

// front() needs a list that is never empty. That holds because layer "0" is added at start-up and
// deletable() refuses the first layer.
LayerValue* current() { return current_layer ? current_layer : layers().front(); }

// Scans the whole scene on each call. The result is a separate list, so rename() can change the
// nodes' layer names while walking it.
std::vector<INode*> nodes_on(const LayerValue* layer) {
    std::vector<INode*> out;
    for (int i = 0; i < SceneNodeCount(); i++)
        if (same_text(SceneNodeAt(i)->GetLayerName(), layer->name)) out.push_back(SceneNodeAt(i));
    return out;
}

void rename(LayerValue* layer, const std::string& name) {
    if (name.empty()) throw RuntimeError("A layer needs a name");
    // Finding the layer itself is allowed, so a change of case only, "walls" to "Walls", goes
    // through.
    LayerValue* other = layer_named(name);
    if (other && other != layer) throw RuntimeError("A layer of that name exists: ", new (GC_IN_HEAP) String(name.c_str()));
    // The nodes come first: nodes_on() looks them up by the layer's old name. With layer->name
    // changed before this loop, it would find none of them and they would be left naming a layer
    // that is gone.
    for (INode* n : nodes_on(layer)) n->SetLayerName(name.c_str());
    layer->name = name;
}

LayerValue* layer_arg(const char* fn, Value* v) {
    if (v->tag != &Layer_class) throw TypeError(fn, v, &Layer_class);
    return static_cast<LayerValue*>(v);
}

// A layer's method taken as a value: layer.addNode n calls it.
class LayerMethod : public Value {
public:
    enum Which { add_node, nodes, set_name, can_delete };
    LayerMethod(LayerValue* layer, Which which) : Value(&LayerMethod_class), layer_(layer), which_(which) {}

    // takes_references() answers by class, so it covers all four methods and an argument may
    // arrive as a Reference. addNode and setName resolve it themselves; nodes needs it raw, to
    // store through it.
    Value* apply(Value** arg_list, int count) override {
        switch (which_) {
            case add_node: {
                check_arg_count(addNode, 1, count);
                dereferenced(arg_list[0])->to_node()->SetLayerName(layer_->name.c_str());
                return ok;
            }
            case nodes: {
                check_arg_count(nodes, 1, count);
                if (arg_list[0]->tag != &Reference_class) throw RuntimeError("layer.nodes needs &variable for its nodes");
                // Wrapping nodes as values may allocate, and so may collect. The frame keeps the
                // new array rooted until the caller's variable holds it.
                ScopedAllocFrame frame;
                auto* a = static_cast<Array*>(root_in_frame(new (GC_IN_HEAP) Array));
                for (INode* n : nodes_on(layer_)) a->append(value_of_node(n));
                static_cast<Reference*>(arg_list[0])->set(a);
                return true_value;
            }
            case set_name:
                check_arg_count(setName, 1, count);
                rename(layer_, dereferenced(arg_list[0])->to_string());
                return true_value;
            default:
                check_arg_count(canDelete, 0, count);
                return bool_result(deletable(layer_));
        }
    }

    BOOL is_function() override { return TRUE; }
    void gc_trace() override { gc_mark(layer_); }
    void sprin1(CharStream* s) override { s->printf("<layer method of %s>", layer_->name.c_str()); }

    // Layer "0" is recognised by its place in the list, not by its name, so renaming it does not
    // make it deletable. The scan of the scene comes last and is skipped when either cheap test
    // already refuses.
    static bool deletable(LayerValue* l) { return l != layers().front() && l != current() && nodes_on(l).empty(); }

private:
    LayerValue* layer_;
    Which which_;
};

Value* LayerValue::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    if (is_name(prop, "name")) return new (GC_IN_HEAP) String(name.c_str());
    if (is_name(prop, "on")) return bool_result(!hidden);
    if (is_name(prop, "isHidden")) return bool_result(hidden);
    if (is_name(prop, "isFrozen")) return bool_result(frozen);
    if (is_name(prop, "current")) return bool_result(current() == this);
    if (is_name(prop, "addNode")) return new (GC_IN_HEAP) LayerMethod(this, LayerMethod::add_node);
    if (is_name(prop, "nodes")) return new (GC_IN_HEAP) LayerMethod(this, LayerMethod::nodes);
    if (is_name(prop, "setName")) return new (GC_IN_HEAP) LayerMethod(this, LayerMethod::set_name);
    if (is_name(prop, "canDelete")) return new (GC_IN_HEAP) LayerMethod(this, LayerMethod::can_delete);
    return Value::get_property(arg_list, count);
}

// The value comes first and the property name second, whereas get_property has the name first.
Value* LayerValue::set_property(Value** arg_list, int count) {
    Value* v = arg_list[0];
    Value* prop = arg_list[1];
    if (is_name(prop, "name")) rename(this, v->to_string());
    else if (is_name(prop, "on")) hidden = !v->to_bool();
    else if (is_name(prop, "isHidden")) hidden = v->to_bool();
    else if (is_name(prop, "isFrozen")) frozen = v->to_bool();
    else if (is_name(prop, "current")) {
        // Setting true moves the choice here. Setting false on the current layer raises, as no
        // successor is named; on another layer it changes nothing.
        if (v->to_bool()) current_layer = this;
        else if (current() == this) throw RuntimeError("A layer stops being current when another one becomes it");
    } else return Value::set_property(arg_list, count);
    return v;
}

Value* layer_count() { return Integer::intern(static_cast<int>(layers().size())); }
Value* current_layer_value() { return current(); }

Value* getLayer_cf(Value** arg_list, int count) {
    check_arg_count(layerManager.getLayer, 1, count);
    int i = arg_list[0]->to_int();
    if (i < 0) throw RuntimeError("layerManager.getLayer index must be 0 or more, got: ", arg_list[0]);
    // With three layers, 0 to 2 give a layer and 3 gives undefined. The negative check above must
    // stay ahead of this cast, which would turn -1 into a huge index.
    return static_cast<size_t>(i) < layers().size() ? layers()[i] : undefined;
}

Value* getLayerFromName_cf(Value** arg_list, int count) {
    check_arg_count(layerManager.getLayerFromName, 1, count);
    LayerValue* l = layer_named(arg_list[0]->to_string());
    return l ? l : undefined;
}

LayerValue* add_layer(const std::string& name) {
    auto* l = new (GC_IN_HEAP) LayerValue(name);
    layers().push_back(l);
    return l;
}

Value* newLayer_cf(Value** arg_list, int count) {
    check_arg_count(layerManager.newLayer, 0, count);
    // Takes the lowest free number, so gaps are filled: with "Layer001" and "Layer003" present the
    // result is "Layer002". Three digits are a minimum width, and 1000 gives "Layer1000".
    for (int i = 1;; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "Layer%03d", i);
        if (!layer_named(name)) return add_layer(name);
    }
}

Value* newLayerFromName_cf(Value** arg_list, int count) {
    check_arg_count(layerManager.newLayerFromName, 1, count);
    std::string name = arg_list[0]->to_string();
    if (name.empty()) throw RuntimeError("A layer needs a name");
    return layer_named(name) ? undefined : add_layer(name);
}

Value* deleteLayerByName_cf(Value** arg_list, int count) {
    check_arg_count(layerManager.deleteLayerByName, 1, count);
    LayerValue* l = layer_named(arg_list[0]->to_string());
    if (!l || !LayerMethod::deletable(l)) return false_value;
    // Erasing moves the later layers down by one: after deleting index 1, the layer that was
    // getLayer 2 is getLayer 1.
    layers().erase(std::find(layers().begin(), layers().end(), l));
    return true_value;
}

// node.layer and node.material.
Value* node_property(MAXNode* node, Value* prop, Value* value) {
    INode* n = node->node();
    // A null value means the property is being read; otherwise it is the value to assign.
    if (is_name(prop, "layer")) {
        if (!value) {
            LayerValue* l = layer_named(n->GetLayerName());
            // A node may name a layer that is not in the list; it then reads as being on the first
            // one.
            return l ? l : layers().front();
        }
        n->SetLayerName(layer_arg("layer", value)->name.c_str());
        return value;
    }
    // Null tells the caller that the property is not handled here, which differs from undefined,
    // the answer for a node without a material.
    if (!is_name(prop, "material")) return nullptr;
    if (!value) {
        auto it = materials.find(node->handle);
        return it == materials.end() ? undefined : it->second;
    }
    // Undefined removes the entry instead of storing it, so the map holds real materials only.
    if (value == undefined) materials.erase(node->handle);
    else if (is_material(value)) materials[node->handle] = value;
    else throw RuntimeError("material wants a material or undefined, got: ", value);
    return value;
}

Primitive getLayer_p("getLayer", "layerManager", getLayer_cf);
Primitive getLayerFromName_p("getLayerFromName", "layerManager", getLayerFromName_cf);
Primitive newLayer_p("newLayer", "layerManager", newLayer_cf);
Primitive newLayerFromName_p("newLayerFromName", "layerManager", newLayerFromName_cf);
Primitive deleteLayerByName_p("deleteLayerByName", "layerManager", deleteLayerByName_cf);

// Must stay below the statics it uses, since those of one source file are initialised from top to
// bottom: all_layers and Layer_class have to be built before the first layer is made.
const bool layers_defined = [] {
    all_layers.push_back(new (GC_PERMANENT) LayerValue("0"));
    define_struct_global("count", "layerManager", layer_count, nullptr);
    define_struct_global("current", "layerManager", current_layer_value, nullptr);
    register_root_tracer(trace_layers);
    set_node_property_extension(node_property);
    return true;
}();

}  // namespace

// Points into the layer's own string, so copy it if it must outlast a rename.
const char* current_layer_name() { return current()->name.c_str(); }

bool takes_references(Value* callee) { return callee->tag == &LayerMethod_class; }
