// The interpreter as C++ code drives it: compile text through a Parser and
// a StringStream, evaluate the code, apply the result; errors arrive as
// script exceptions. Also what only C++ can see: the keyword-argument
// layout a primitive receives and the thread's struct context.

#include "maxscript/maxscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compiles and evaluates text the way a module does, with everything held
// in a root frame.
Value* run(const char* text) {
    init_thread_locals();
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream(text)));
    Value* code = root_in_frame(parser->compile(source));
    return code->eval();
}

std::vector<Value*> last_args;
Value* record_args(Value** arg_list, int count) {
    last_args.assign(arg_list, arg_list + count);
    return ok;
}
Primitive record_args_p("test_record_args", record_args);

Value* struct_context(Value**, int) {
    Value* v = thread_locals()->current_struct;
    return v ? v : undefined;
}
Primitive struct_context_p("test_struct_context", struct_context);

// Calls that the C++ library fails on either word size, without taking
// memory: an index out of range, and a block no address space holds.
Value* library_range_failure(Value**, int) { return Integer::intern(std::vector<int>().at(0)); }
Primitive library_range_failure_p("test_library_range_failure", library_range_failure);
Value* library_memory_failure(Value**, int) {
    std::vector<char> block;
    block.reserve(block.max_size());
    return ok;
}
Primitive library_memory_failure_p("test_library_memory_failure", library_memory_failure);

TEST(InterpreterApi, CompiledTextYieldsAFunctionThatApplies) {
    ScopedAllocFrame frame;
    Value* fn = root_in_frame(run("fn times_ten x = x * 10"));
    ASSERT_TRUE(fn->is_function());
    Value* arg = root_in_frame(Integer::intern(4));
    EXPECT_EQ(fn->apply(&arg, 1)->to_int(), 40);
    // The global name now answers the same function.
    EXPECT_EQ(run("times_ten"), fn);
}

TEST(InterpreterApi, GlobalFunctionsCanBeFetchedByName) {
    run("fn plus_one n = n + 1");
    ScopedAllocFrame frame;
    Value* fn = root_in_frame(run("plus_one"));
    Value* arg = root_in_frame(Integer::intern(41));
    EXPECT_EQ(fn->apply(&arg, 1)->to_int(), 42);
}

TEST(InterpreterApi, SyntaxErrorsAreThrownWithTheirLine) {
    try {
        run("x = 1\ny = (2 +\n)");
        FAIL() << "no error";
    } catch (const SyntaxError& e) {
        EXPECT_NE(e.message().find("-- Syntax error: at ), expected an expression, line 3 of"), std::string::npos)
            << e.message();
    }
}

TEST(InterpreterApi, RuntimeErrorsFromApplyAreScriptErrors) {
    ScopedAllocFrame frame;
    Value* fn = root_in_frame(run("fn needs_two a b = a"));
    Value* arg = Integer::intern(1);
    try {
        fn->apply(&arg, 1);
        FAIL() << "no error";
    } catch (const ArgCountError& e) {
        EXPECT_EQ(e.message(), "-- Argument count error: needs_two wanted 2, got 1");
    }
    EXPECT_THROW(run("undefined 1"), TypeError);
}

TEST(InterpreterApi, AFailureOfTheCppLibraryReachesTryAsAScriptError) {
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"test_library_range_failure()", "-- Runtime error: vector::_M_range_check: __n (which is 0) >= this->size() (which is 0)"},
        {"test_library_memory_failure()", "-- Runtime error: Out of memory"},
    };
    for (const auto& c : cases) {
        std::string text = std::string("try (") + c.call + "; \"no error\") catch (getCurrentException())";
        EXPECT_STREQ(run(text.c_str())->to_string(), c.message) << c.call;
    }
}

TEST(InterpreterApi, KeywordArgumentsFollowTheMarkerAsNamePairs) {
    run("test_record_args 1 \"two\" width:3 name:#n");
    ASSERT_EQ(last_args.size(), 7u);
    EXPECT_EQ(last_args[0]->to_int(), 1);
    EXPECT_STREQ(last_args[1]->to_string(), "two");
    EXPECT_EQ(last_args[2], keyarg_marker);
    EXPECT_EQ(last_args[3], Name::intern("width"));
    EXPECT_EQ(last_args[4]->to_int(), 3);
    Value** args = last_args.data();
    int count = static_cast<int>(last_args.size());
    EXPECT_EQ(_get_key_arg_or_default(args, count, Name::intern("name"), undefined), Name::intern("n"));
    EXPECT_EQ(_get_key_arg_or_default(args, count, Name::intern("none"), ok), ok);
    EXPECT_EQ(count_positional_args(args, count), 2);
}

TEST(InterpreterApi, MethodsRunInTheirInstancesStructContext) {
    thread_locals()->current_struct = nullptr;
    run("struct Ctx (tag, fn context = test_struct_context(), fn fails = (undefined.x))\n"
        "ctx_a = Ctx tag:1");
    ScopedAllocFrame frame;
    Value* instance = root_in_frame(run("ctx_a"));
    EXPECT_EQ(run("ctx_a.context()"), instance);
    EXPECT_EQ(run("test_struct_context()"), undefined);
    // Restored also when the method ends with an error.
    EXPECT_THROW(run("ctx_a.fails()"), UnknownPropertyError);
    EXPECT_EQ(thread_locals()->current_struct, nullptr);
}

TEST(InterpreterApi, ArgumentsFromCppSurviveACollectionInTheFunction) {
    ScopedAllocFrame frame;
    Value* fn = root_in_frame(run("fn keep_through_gc s = (gc(); s + \"!\")"));
    Value* arg = new (GC_IN_HEAP) String("kept");  // held by nothing but the call
    Value* result = fn->apply(&arg, 1);
    EXPECT_STREQ(result->to_string(), "kept!");
}

TEST(InterpreterApi, OutputGoesToTheThreadsCurrentStream) {
    ScopedAllocFrame frame;
    auto* capture = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream("")));
    ThreadLocals* tl = thread_locals();
    CharStream* saved = tl->current_stdout;
    tl->current_stdout = capture;
    run("print #(1, 2); format \"%-%\\n\" \"a\" 2.5");
    tl->current_stdout = saved;
    EXPECT_EQ(capture->contents(), "#(1, 2)\na-2.5\n");
}

}  // namespace
