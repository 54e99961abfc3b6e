// `$` paths and the scene functions over the scene's supplier:
// objects, selection, select, deselect, clearSelection,
// getCurrentSelection, isValidNode, getNodeByName, uniqueName; the scene
// time (currentTime, sliderTime over the core's time; animationRange and
// interval values), in frames.

#include "arguments.h"
#include "callbacks.h"
#include "scene_paths.h"
#include "wildcard.h"

#include "max/maxapi.h"
#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/scene_access.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Answers `$` paths, scene queries and selection calls from a table of functions that
// set_scene_access() installs, and keeps the scene time in frames. Until the table is filled,
// queries find no nodes and selection calls do nothing, so the primitives work without a scene.
// Node lists are fetched anew for each request and not cached. The interpreter reads names such as
// objects through computed_global() and offers assignments to assign_computed_global() first.
// Slider changes go to the core in ticks and then run the registered callbacks. The table is a
// local static, so it is built on first use, whatever the order of initialisation.
SceneAccess& access() {
    static SceneAccess a;
    return a;
}

std::vector<Value*> all_nodes() { return access().nodes ? access().nodes() : std::vector<Value*>{}; }

// Asks for the name through the script property, so it works on the node's value without knowing
// its C++ type.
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

// ---- time ----

constexpr int ticks_per_frame = 160;

// Whole frames become an Integer and the rest a Float: at 160 ticks a frame, 320 ticks read as 2
// and 400 ticks as 2.5.
Value* frames_value(float frames) {
    if (frames == static_cast<float>(static_cast<int>(frames))) return Integer::intern(static_cast<int>(frames));
    return Float::intern(frames);
}

Value* slider_time() { return frames_value(static_cast<float>(GetCOREInterface()->GetTime()) / ticks_per_frame); }

// The functions registerTimeCallback added, called after each change of
// the slider time, in the order they were registered.
CallbackList time_callbacks;

void trace_time_callbacks() { time_callbacks.trace(); }

void set_slider_time(Value* v) {
    // The time is read back from the core after setting and compared in ticks, so callbacks run
    // only on a real change. Moving from frame 2 to 2.001 asks for 320.16 ticks, which rounds to
    // 320, and nothing is called.
    TimeValue before = GetCOREInterface()->GetTime();
    // Rounds to the nearest tick instead of truncating: 1.004 frames are 160.64 ticks and become
    // 161.
    GetCOREInterface()->SetTime(static_cast<TimeValue>(std::lround(v->to_float() * ticks_per_frame)));
    if (GetCOREInterface()->GetTime() == before) return;
    time_callbacks.call_each();
}

Value* registerTimeCallback_cf(Value** arg_list, int count) {
    check_arg_count(registerTimeCallback, 1, count);
    // Checked on registering, so a wrong value raises here and not later, in the middle of a time
    // change.
    if (!arg_list[0]->is_function()) throw RuntimeError("registerTimeCallback needs a function, got: ", arg_list[0]);
    time_callbacks.add(arg_list[0]);
    return ok;
}

Value* unRegisterTimeCallback_cf(Value** arg_list, int count) {
    check_arg_count(unRegisterTimeCallback, 1, count);
    time_callbacks.remove(arg_list[0]);
    return ok;
}

Primitive registerTimeCallback_p("registerTimeCallback", registerTimeCallback_cf);
Primitive unRegisterTimeCallback_p("unRegisterTimeCallback", unRegisterTimeCallback_cf);

ValueMetaClass Interval_class("Interval");

// A span of scene time, start and end in frames.
class IntervalValue : public Value {
public:
    IntervalValue(float start, float end) : Value(&Interval_class), start(start), end(end) {}
    float start, end;

    void sprin1(CharStream* s) override {
        s->puts("(interval ");
        frames_value(start)->sprin1(s);
        s->putch(' ');
        frames_value(end)->sprin1(s);
        s->putch(')');
    }
    Value* get_property(Value** arg_list, int count) override {
        if (arg_list[0] == Name::intern("start")) return frames_value(start);
        if (arg_list[0] == Name::intern("end")) return frames_value(end);
        return Value::get_property(arg_list, count);
    }
    // Changes the interval in place, so whoever holds the same value sees it. This is how setting
    // animationRange.start takes effect without assigning the global again. The new value is
    // arg_list[0] and the property name arg_list[1].
    Value* set_property(Value** arg_list, int count) override {
        if (arg_list[1] == Name::intern("start")) start = arg_list[0]->to_float();
        else if (arg_list[1] == Name::intern("end")) end = arg_list[0]->to_float();
        else return Value::set_property(arg_list, count);
        return arg_list[0];
    }
    // The tag test must come first, since it is what makes the casts valid. The ends are compared
    // exactly, with no tolerance.
    BOOL equals(Value* other) override {
        return other->tag == &Interval_class && static_cast<IntervalValue*>(other)->start == start &&
               static_cast<IntervalValue*>(other)->end == end;
    }
};

Value* make_interval(Value** arg_list, int count) {
    check_arg_count(interval, 2, count);
    return new (GC_IN_HEAP) IntervalValue(arg_list[0]->to_float(), arg_list[1]->to_float());
}

// Sits below Interval_class and time_callbacks because the statics of a source file are built in
// order and this one uses both. The tracer keeps registered functions alive even when no script
// variable holds them.
const bool time_defined = [] {
    define_class_constructor(&Interval_class, make_interval);
    register_root_tracer(trace_time_callbacks);
    set_global(Name::intern("animationRange"), new (GC_PERMANENT) IntervalValue(0, 100));
    // A time counts frames, so a frame is one tick: (t as integer) / TicksPerFrame is its frame.
    set_global(Name::intern("TicksPerFrame"), Integer::intern(1));
    set_global(Name::intern("frameRate"), Integer::intern(30));
    return true;
}();

// getNodeByName "name" exact:false: the first node of that name, case ignored.
Value* getNodeByName_cf(Value** arg_list, int count) {
    // Counts positional arguments only, which leaves room for keywords such as exact: in the call.
    checked_positional_count(arg_list, count, "getNodeByName", 1, 1);
    std::string wanted = arg_list[0]->to_string();
    for (Value* node : all_nodes()) {
        std::string name = name_of(node);
        if (name.size() == wanted.size() && same_name(name, wanted)) return node;
    }
    return undefined;
}

// Lets select and deselect take an array, one node or undefined, the last giving an empty list.
// The array's elements are copied out, so later changes to the script's array do not touch the
// list.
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
    // The supplier's select receives the complete new selection, so removing nodes means working
    // out what stays. With A, B and C selected, deselecting B passes on A and C; a node that was
    // not selected makes no difference.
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
    // Compares pointers and never looks inside the argument, so a value of another kind gives
    // false instead of raising. It relies on a scene node having one script value.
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
    // The list is taken once, before the search, as the scene does not change while numbers are
    // tried.
    std::vector<Value*> nodes = all_nodes();
    // Ends because the scene has finitely many names. With "Box01" and "Box03" present, the prefix
    // "Box" gives "Box02"; two digits are a minimum width, so 99 is followed by "Box100".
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
    // A bare `$` has an empty pattern and stands for the selection.
    if (pattern.empty()) return selected_nodes();
    // The last level names the nodes; "a...b" is b at any depth under a.
    size_t level = std::max(pattern.rfind('/') == std::string::npos ? 0 : pattern.rfind('/') + 1,
                            pattern.rfind("...") == std::string::npos ? 0 : pattern.rfind("...") + 3);
    // The later separator wins: in "a/b...c*" the slash gives 2 and the dots give 6, so the name
    // starts at 6 and is "c*". Without a separator both give 0 and the whole pattern is the name.
    // Testing for npos is needed, as adding to it would wrap round to a small index.
    std::string last = pattern.substr(level);
    // Quotes only delimit a name in a path, as in 'My Box', and are dropped before matching.
    last.erase(std::remove(last.begin(), last.end(), '\''), last.end());
    std::vector<Value*> out;
    for (Value* node : all_nodes())
        if (wildcard_match(name_of(node), last, true)) out.push_back(node);
    return out;
}

Value* computed_global(Value* name) {
    if (name == Name::intern("objects")) return objects_value();
    if (name == Name::intern("selection")) return selection_value();
    // The nodes of one superclass.
    static const char* const collections[][2] = {{"geometry", "GeometryClass"}, {"helpers", "Helper"},
                                                 {"lights", "Light"},           {"cameras", "Camera"},
                                                 {"shapes", "Shape"},           {"spacewarps", "SpacewarpObject"},
                                                 {"systems", "System"}};
    // A node belongs to a collection when its superclass is the very value that the global of that
    // name holds. The array is new on each read, so adding to it does not alter the scene.
    for (const auto& [collection, superclass] : collections)
        if (name == Name::intern(collection)) {
            std::vector<Value*> nodes;
            for (Value* node : all_nodes())
                if (node->superClassOf_vf(nullptr, 0) == get_global(Name::intern(superclass))) nodes.push_back(node);
            return array_of(nodes);
        }
    if (name == Name::intern("currentTime") || name == Name::intern("sliderTime")) return slider_time();
    return nullptr;
}

bool assign_computed_global(Value* name, Value* value) {
    // Tested ahead of the general check because computed_global() knows sliderTime too and would
    // make it raise as read-only. currentTime does reach that check, so it can be read but not
    // assigned.
    if (name == Name::intern("sliderTime")) {
        set_slider_time(value);
        return true;
    }
    // A non-null result is the only sign that a name is computed, so this test does the full read
    // and discards it.
    if (computed_global(name)) throw RuntimeError("Cannot assign to the read-only global: ", name);
    return false;
}

Value* eval_path(const std::string& pattern) {
    std::vector<Value*> nodes = scene_path_nodes(pattern);
    bool wildcard = pattern.find_first_of("*?") != std::string::npos;
    // A wildcard gives an array even for one match or none, so scripts can loop over it without
    // testing. The selection gives an array only from two nodes up; one node comes back by itself,
    // and none gives undefined. A plain name shared by several nodes gives the first.
    if (wildcard || (pattern.empty() && nodes.size() > 1)) return array_of(nodes);
    return nodes.empty() ? undefined : nodes.front();
}
