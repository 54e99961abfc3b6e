// `$` paths and the scene functions over the scene's supplier:
// objects, selection, select, deselect, clearSelection,
// getCurrentSelection, isValidNode, getNodeByName, uniqueName.

#include "evaluator.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/scene_access.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cstdio>

namespace {

SceneAccess& access() {
    static SceneAccess a;
    return a;
}

std::vector<Value*> all_nodes() { return access().nodes ? access().nodes() : std::vector<Value*>{}; }

std::string name_of(Value* node) {
    Value* prop = Name::intern("name");
    Value* name = node->get_property(&prop, 1);
    return name->to_string();
}

std::vector<Value*> selected_nodes() {
    std::vector<Value*> out;
    if (!access().is_selected) return out;
    for (Value* n : all_nodes())
        if (access().is_selected(n)) out.push_back(n);
    return out;
}

Array* array_of(const std::vector<Value*>& nodes) {
    auto* a = new (GC_IN_HEAP) Array(static_cast<int>(nodes.size()));
    for (Value* n : nodes) a->append(n);
    return a;
}

bool same_name(const std::string& a, const std::string& b) { return wildcard_match(a, b, true); }

Value* objects_value() { return array_of(all_nodes()); }
Value* selection_value() { return array_of(selected_nodes()); }

// getNodeByName "name" exact:false: the first node of that name, case ignored.
Value* getNodeByName_cf(Value** arg_list, int count) {
    int n = count_positional_args(arg_list, count);
    if (n != 1) throw ArgCountError("getNodeByName", 1, n);
    std::string wanted = arg_list[0]->to_string();
    for (Value* node : all_nodes()) {
        std::string name = name_of(node);
        if (name.size() == wanted.size() && same_name(name, wanted)) return node;
    }
    return undefined;
}

std::vector<Value*> nodes_of(Value* v) {
    if (v->tag == &Array_class) return static_cast<Array*>(v)->data;
    if (v == undefined) return {};
    return {v};
}

Value* select_cf(Value** arg_list, int count) {
    check_arg_count(select, 1, count);
    if (access().select) access().select(nodes_of(arg_list[0]));
    return ok;
}

Value* deselect_cf(Value** arg_list, int count) {
    check_arg_count(deselect, 1, count);
    if (!access().select) return ok;
    std::vector<Value*> going = nodes_of(arg_list[0]), kept;
    for (Value* n : selected_nodes())
        if (std::find(going.begin(), going.end(), n) == going.end()) kept.push_back(n);
    access().select(kept);
    return ok;
}

Value* getCurrentSelection_cf(Value** arg_list, int count) {
    check_arg_count(getCurrentSelection, 0, count);
    return selection_value();
}

// A node of the scene (not deleted); false for anything else.
Value* isValidNode_cf(Value** arg_list, int count) {
    check_arg_count(isValidNode, 1, count);
    std::vector<Value*> nodes = all_nodes();
    return bool_result(std::find(nodes.begin(), nodes.end(), arg_list[0]) != nodes.end());
}

Value* clearSelection_cf(Value** arg_list, int count) {
    check_arg_count(clearSelection, 0, count);
    if (access().select) access().select({});
    return ok;
}

// The prefix followed by the first two-digit number (01, 02...) that no
// node's name has yet.
Value* uniqueName_cf(Value** arg_list, int count) {
    check_arg_count(uniqueName, 1, count);
    std::string prefix = arg_list[0]->to_string();
    std::vector<Value*> nodes = all_nodes();
    for (int i = 1;; i++) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%02d", i);
        std::string candidate = prefix + suffix;
        bool taken = std::any_of(nodes.begin(), nodes.end(), [&](Value* node) {
            std::string name = name_of(node);
            return name.size() == candidate.size() && same_name(name, candidate);
        });
        if (!taken) return new (GC_IN_HEAP) String(candidate.c_str());
    }
}

Primitive getNodeByName_p("getNodeByName", getNodeByName_cf);
Primitive select_p("select", select_cf);
Primitive clearSelection_p("clearSelection", clearSelection_cf);
Primitive deselect_p("deselect", deselect_cf);
Primitive getCurrentSelection_p("getCurrentSelection", getCurrentSelection_cf);
Primitive isValidNode_p("isValidNode", isValidNode_cf);
Primitive uniqueName_p("uniqueName", uniqueName_cf);

}  // namespace

void set_scene_access(const SceneAccess& a) { access() = a; }

std::vector<Value*> scene_path_nodes(const std::string& pattern) {
    if (pattern.empty()) return selected_nodes();
    std::string last =
        pattern.substr(pattern.find_last_of('/') == std::string::npos ? 0 : pattern.find_last_of('/') + 1);
    last.erase(std::remove(last.begin(), last.end(), '\''), last.end());
    std::vector<Value*> out;
    for (Value* node : all_nodes())
        if (wildcard_match(name_of(node), last, true)) out.push_back(node);
    return out;
}

Value* computed_global(Value* name) {
    if (name == Name::intern("objects")) return objects_value();
    if (name == Name::intern("selection")) return selection_value();
    return nullptr;
}

Value* eval_path(const std::string& pattern) {
    std::vector<Value*> nodes = scene_path_nodes(pattern);
    bool wildcard = pattern.find_first_of("*?") != std::string::npos;
    if (wildcard || (pattern.empty() && nodes.size() > 1)) return array_of(nodes);
    return nodes.empty() ? undefined : nodes.front();
}
