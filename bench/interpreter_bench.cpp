// Costs of the host's script interpreter (not the module's), reported as
// ratios measured in the same process:
//   a loop of 1,000,000 integer additions  vs  the same boxed additions in C++   (goal <= 3)
//   string building with +=, 100,000 lines vs 50,000 lines                       (goal <= 3, linear is 2)
//   format ... to: a stream, 100,000 lines vs 50,000 lines                      (goal <= 3, linear is 2)
//
//   tools/bench interpreter_bench
//
// Medians of alternating rounds, so a slow moment of the machine falls on
// both sides. Exits 1 when a goal is missed.

#include "maxscript/maxscript.h"

#include "timing.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int rounds = 5;

void run_script_text(const std::string& text) {
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream(text.c_str())));
    root_in_frame(parser->compile(source))->eval();
}

std::function<void()> script(const std::string& text) {
    return [text] { run_script_text(text); };
}

bool compare(const char* what, const std::function<void()>& ours, const std::function<void()>& base, double goal) {
    ours();
    base();
    return report(what, alternate(rounds, ours, base, [] { collect_garbage(); }), goal);
}

// The additions as boxed values, the way any host keeps script integers.
void boxed_additions() {
    ScopedAllocFrame frame;
    Value* x = Integer::intern(0);
    for (int i = 1; i <= 1000000; i++) x = Integer::intern(x->to_int() + Integer::intern(i)->to_int());
    root_in_frame(x);
}

std::string string_building(int lines) {
    return "(local s = \"\"; for i = 1 to " + std::to_string(lines) + " do s += \"line of text\\n\"; s.count)";
}

std::string stream_formatting(int lines) {
    return "(local s = stringStream \"\"; for i = 1 to " + std::to_string(lines) +
           " do format \"line % of text\\n\" i to:s; ok)";
}

}  // namespace

int main() {
    init_thread_locals();
    bool met = true;
    met &= compare("host: 1,000,000 integer additions, script vs C++",
                   script("(local x = 0; for i = 1 to 1000000 do x += i; x)"), boxed_additions, 3);
    met &= compare("host: string +=, 100,000 vs 50,000 lines", script(string_building(100000)),
                   script(string_building(50000)), 3);
    met &= compare("host: format to a stream, 100,000 vs 50,000 lines", script(stream_formatting(100000)),
                   script(stream_formatting(50000)), 3);
    return met ? 0 : 1;
}
