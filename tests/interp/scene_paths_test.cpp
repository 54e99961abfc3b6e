// `$` paths, objects, selection, select, getNodeByName and uniqueName over
// a scene that the test supplies through the scene interface.

#include "maxscript/maxscript.h"
#include "maxscript/scene_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ValueMetaClass FakeNode_class("FakeNode");

// A stand-alone scene node with a name and a selection flag. Scripts can read its name; other
// properties go to the base class.
class FakeNode : public Value {
public:
    explicit FakeNode(const char* name) : Value(&FakeNode_class), name(name) {}
    std::string name;
    bool selected = false;

    Value* get_property(Value** arg_list, int count) override {
        // Each read makes a new string, so a script that changes it leaves the node's name as it
        // was.
        if (arg_list[0] == Name::intern("name")) return new (GC_IN_HEAP) String(name.c_str());
        return Value::get_property(arg_list, count);
    }
};

// Statics: never collected, still seen by scripts.
FakeNode box1("Box01"), box2("box02"), sphere("Sphere01"), spaced("Front Light");
// The order here is the order in which the tests expect wildcard results.
std::vector<Value*> scene_nodes() { return {&box1, &box2, &sphere, &spaced}; }
bool is_selected(Value* v) { return static_cast<FakeNode*>(v)->selected; }
// Takes the whole new selection, not a change to it: all flags are cleared before the given nodes
// are marked.
void select_nodes(const std::vector<Value*>& nodes) {
    for (Value* v : scene_nodes()) static_cast<FakeNode*>(v)->selected = false;
    for (Value* v : nodes) static_cast<FakeNode*>(v)->selected = true;
}

// The frame holds parser, source and code while the code runs. It ends on return and no longer
// holds the result, so a new value should be read before anything else allocates.
Value* run(const char* text) {
    init_thread_locals();
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream(text)));
    return root_in_frame(parser->compile(source))->eval();
}

// A value that is no array fails the test but yields an empty list, so the cast is not made on the
// wrong type and the test can go on.
std::vector<Value*> elements(Value* v) {
    EXPECT_EQ(v->tag, &Array_class);
    return v->tag == &Array_class ? static_cast<Array*>(v)->data : std::vector<Value*>{};
}

class ScenePaths : public ::testing::Test {
protected:
    void SetUp() override {
        SceneAccess access;
        access.nodes = scene_nodes;
        access.is_selected = is_selected;
        access.select = select_nodes;
        set_scene_access(access);
        // The flags live in statics and would otherwise carry over from the test before.
        select_nodes({});
    }
    // Takes the functions away again, so later tests in this process do not see these nodes.
    void TearDown() override { set_scene_access(SceneAccess{}); }
};

TEST_F(ScenePaths, NamesAndWildcardsFindNodesIgnoringCase) {
    EXPECT_EQ(run("$box01"), &box1);
    EXPECT_EQ(run("$'Front Light'"), &spaced);
    EXPECT_EQ(run("$teapot"), undefined);
    EXPECT_EQ(elements(run("$box*")), (std::vector<Value*>{&box1, &box2}));
    // The name must end in 0 and one more character, which fits Box01, box02 and Sphere01 but not
    // Front Light.
    EXPECT_EQ(elements(run("$*0?")).size(), 3u);
    EXPECT_EQ(elements(run("$*")).size(), 4u);
    // A pattern answers an array even when nothing fits, while a plain name answers undefined.
    EXPECT_EQ(elements(run("$nothing*")).size(), 0u);
    EXPECT_EQ(run("getNodeByName \"SPHERE01\""), &sphere);
    EXPECT_EQ(run("getNodeByName \"Sphere\""), undefined);
    EXPECT_EQ(run("objects.count")->to_int(), 4);
}

TEST_F(ScenePaths, TheSelectionFollowsSelect) {
    // A lone $ has three forms: undefined for no selection, the node itself for one, an array for
    // several.
    EXPECT_EQ(run("$"), undefined);
    run("select $box01");
    EXPECT_EQ(run("$"), &box1);
    run("select $box*");
    EXPECT_EQ(elements(run("$")), (std::vector<Value*>{&box1, &box2}));
    EXPECT_EQ(elements(run("selection")).size(), 2u);
    // Script arrays count from 1, so [2] is the second node.
    EXPECT_EQ(run("(for n in selection collect n.name)[2] as string")->to_string(), std::string("box02"));
    run("deselect $box01");
    EXPECT_EQ(run("$"), &box2);
    EXPECT_EQ(elements(run("getCurrentSelection()")), (std::vector<Value*>{&box2}));
    run("clearSelection()");
    EXPECT_EQ(run("selection.count")->to_int(), 0);
}

TEST_F(ScenePaths, OnlySceneNodesAreValidNodes) {
    EXPECT_EQ(run("isValidNode $sphere01"), true_value);
    EXPECT_EQ(run("isValidNode $teapot"), false_value);
    EXPECT_EQ(run("isValidNode \"Sphere01\""), false_value);
}

TEST_F(ScenePaths, UniqueNamesSkipTakenNumbers) {
    // Taken numbers are found ignoring case: Box01 and box02 leave 03 as the first free one.
    EXPECT_STREQ(run("uniqueName \"Box\"")->to_string(), "Box03");
    EXPECT_STREQ(run("uniqueName \"Sphere\"")->to_string(), "Sphere02");
    EXPECT_STREQ(run("uniqueName \"Cone\"")->to_string(), "Cone01");
}

}  // namespace
