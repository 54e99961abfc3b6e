// call_script_function: its frames on the collector's chain during the call
// and after it, whichever way the call ends.

#include "utilities/scene/script_function.h"

#include "maxscript/maxscript.h"
#include "collector_stats.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

AllocFrame* chain_head() { return thread_locals()->frames; }

// A script function whose body is C++.
class Probe : public Value {
public:
    explicit Probe(std::function<Value*(Value*)> body) : Value(&Value_class), body(std::move(body)) {}
    Value* apply(Value** arg_list, int count) override { return body(count == 1 ? arg_list[0] : nullptr); }
    BOOL is_function() override { return TRUE; }
    std::function<Value*(Value*)> body;
};

void define_probe(const char* global, std::function<Value*(Value*)> body) {
    Value* name = Name::intern(global);  // first: an allocation may collect the unrooted probe
    set_global(name, new (GC_IN_HEAP) Probe(std::move(body)));
}

class ScriptFunction : public testing::Test {
protected:
    void SetUp() override { init_thread_locals(); }
};

TEST_F(ScriptFunction, TheFunctionGetsIndexPlusOneAndItsAnswerComesBack) {
    struct Case {
        const char* text;
        int index, answer;
    } cases[] = {
        {"fn twice i = i * 2", 4, 10},
        {"twice", -1, 0},
        {"(fn half i = i / 2.0; half)", 6, 3},
        {"fn collects i = (gc(); local s = i as string; gc(); execute s)", 41, 42},
    };
    for (const Case& c : cases) EXPECT_EQ(call_script_function(c.text, c.index), c.answer) << c.text;
}

TEST_F(ScriptFunction, DuringTheCallItsFrameLeadsTheChainAndHoldsWhatItMade) {
    AllocFrame* before = chain_head();
    Value* probe_value = nullptr;
    int seen_argument = -1;
    bool frame_leads = false;
    define_probe("frame_probe", [&](Value* argument) -> Value* {
        AllocFrame* frame = chain_head();
        probe_value = get_global(Name::intern("frame_probe"));
        seen_argument = argument->to_int();
        // The parser, the source, the code, the function and the argument.
        frame_leads = frame->values.size() == 5 && frame->values[3] == probe_value && frame->values[4] == argument &&
                      frame->values[0] && frame->values[0]->tag == &Parser_class && frame->values[1] &&
                      frame->values[1]->tag == &StringStream_class && frame->values[2] && frame->prev == before;
        collect_garbage();  // everything the call made is still there afterwards
        return Integer::intern(3);
    });
    EXPECT_EQ(call_script_function("frame_probe", 8), 3);
    EXPECT_EQ(seen_argument, 9);
    EXPECT_TRUE(frame_leads);
    EXPECT_EQ(chain_head(), before);
}

TEST_F(ScriptFunction, EveryFailureLeavesTheChainAsItWasAndTheCollectorSound) {
    // Only the call holds the array while its conversion error prints it.
    define_probe("answers_fresh_array", [](Value*) -> Value* { return new (GC_IN_HEAP) Array; });
    const char* failing[] = {
        "fn broken i = (1 +",            // syntax
        "fn raises i = throw \"no\"",    // the call raises
        "fn answersTrue i = true",       // no integer
        "answers_fresh_array",           // no integer, a value only the call holds
        "12",                            // not a function
        "",                              // nothing at all
        "undefined_function_name",
    };
    AllocFrame* before = chain_head();
    for (const char* text : failing) {
        EXPECT_THROW(call_script_function(text, 0), MAXScriptException) << text;
        EXPECT_EQ(chain_head(), before) << text;
        collect_garbage();
    }
    // The failed calls' values are garbage now: a further call and
    // collection leaves the heap as large as before it.
    call_script_function("fn one i = 1", 0);
    collect_garbage();
    size_t live = gc_stats().live_values;
    EXPECT_THROW(call_script_function("answers_fresh_array", 0), MAXScriptException);
    call_script_function("fn one i = 1", 0);
    collect_garbage();
    EXPECT_EQ(gc_stats().live_values, live);
}

}  // namespace
