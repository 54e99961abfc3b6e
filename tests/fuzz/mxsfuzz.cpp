// mxsfuzz: a seeded fuzzer of the module as scripts reach it.
//
//   mxsfuzz [--seed N] [--calls N] [--log FILE]
//
// Loads the plugins folder beside itself, sets up a pool of hostile values
// (every class of value, open and closed rollouts and their controls, stale
// window handles, huge and negative numbers, empty and 1 MB strings,
// self-holding arrays), then makes --calls statements, each drawn from the
// seed: a call of one of the module's functions with values from the pool,
// a get or set of a control property, a rollout declared again with random
// control parameters, an opening or closing of the rollouts, a collection.
// Every statement runs inside try/catch, so script errors are expected; what
// must never happen is a crash (the process ends with the runner's crash
// line), a hang (the caller's timeout) or an unbounded growth of live values
// or window objects, which the run checks at its end. Each statement is
// written to the log first, so after a crash the log's last line is the one
// that did it.

#include "host_end.h"
#include "host_process.h"
#include "plugins.h"

#include "maxscript/maxscript.h"
#include "headroom.h"
#include "collector_stats.h"
#include "script_runs.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The pool's globals; the prelude makes them once.
const char prelude[] = R"(
global fz_big = "x"
for i = 1 to 20 do fz_big += fz_big
global fz_self = #()
append fz_self fz_self
append fz_self #(fz_self)
global fz_strip = bitmap 64 16 color:(color 200 40 40)
global fz_bmp = bitmap 3 2
global fz_stream = stringStream "abc"
fn fz_fn x = 1
struct fz_struct (a = 1, fn m = getStructContext())
global fz_inst = fz_struct()
rollout fz_page1 "page one" (button pb "p")
rollout fz_page2 "page two" (label pl "l")
rollout fz_closed "closed" (button b "b")
global fz_stale = 0
createDialog fz_closed
fz_stale = fz_closed.hwnd
destroyDialog fz_closed
global fz_floater = newRolloutFloater "fuzz floater" 200 200
global fz_node = dummy name:"fz_node"
global fz_deleted = dummy name:"fz_deleted"
delete fz_deleted
)";

const std::vector<std::string> pool = {
    "undefined", "ok", "true", "false", "0", "1", "-1", "3", "7", "99", "2147483647", "-2147483647", "65535",
    "0.5", "-2.5", "1e30", "-1e30", "\"\"", "\"x\"", "\"red\"", "fz_big", "\"c:\\\\no\\\\such file.bmp\"",
    "#align_right", "#align_bottom", "#drag_horz", "#drag_vert", "#drag_horz_vert", "#text", "#bitmap", "#none",
    "#separator", "#push", "#check", "[1,2]", "[-32767,32767]", "[6.9,3.2]", "[1e9,-1e9]", "[1,2,3]",
    "(color 255 0 0)", "(color 10 20 30)", "#()", "#(1,2,3)", "fz_self", "fz_bmp", "fz_strip",
    "#(fz_strip, undefined, 4, 1, 2)", "#(fz_strip, fz_strip, 0)", "#(fz_strip, fz_bmp, -3, 99, -1, 0)",
    "#(fz_strip)", "#(fz_strip, undefined, 4, 1, 2, 3, 4, 5, 6)", "#(fz_page1, fz_page2)", "#(fz_page1, fz_page1)",
    "#(fz_page1, 5, fz_host)", "fz_page1", "fz_page2", "fz_host", "fz_closed", "fz_closed.b", "fz_floater",
    "fz_host.hwnd", "fz_stale", "fz_host.cb", "fz_host.sp", "fz_host.tc", "fz_host.tb", "fz_host.b",
    "fz_stream", "fz_fn", "fz_inst", "print", "(stringStream \"\")", "fz_node", "fz_deleted", "(matrix3 1)",
    "(matrix3 0)", "(scaleMatrix [-1,1,1])", "(quat 0 0 0 1)",
};

struct ControlKind {
    const char* keyword;
    const char* item;  // the item's name in fz_host
    std::vector<const char*> names;  // its parameters and properties
};

const std::vector<ControlKind> control_kinds = {
    {"CoolButton", "cb",
     {"images", "tooltip", "backColor", "textColor", "borderColor1", "borderColor2", "backColorOver",
      "textColorOver", "backColorDisabled", "textColorDisabled1", "textColorDisabled2", "backColorDown",
      "textColorDown", "checkButton", "checked", "state", "alwaysDrawBorder", "alwaysShowBorder", "textOffset",
      "textDownOffset", "textPadding", "horizontalAlignment", "verticalAlignment", "width", "height", "text",
      "enabled", "visible", "pos", "caption"}},
    {"splitter", "sp",
     {"width", "height", "allow", "border", "handles", "clipto", "color", "borderColor1", "borderColor2",
      "realtime", "enabled", "visible", "pos"}},
    {"tabctrl", "tc",
     {"width", "height", "multiline", "mintabwidth", "pages", "images", "destroypages", "pos", "selection",
      "selected", "padding", "visible", "page0", "page1", "page2", "page99999", "image1",
      "image2", "image1x", "title", "title1", "title3", "enabled"}},
    {"toolbar", "tb",
     {"width", "height", "images", "numrows", "topborder", "bottomborder", "enabled", "visible", "pos"}},
};

const std::vector<const char*> layout_names = {"pos", "width", "height", "align", "offset", "across", "enabled"};

class Fuzzer {
public:
    Fuzzer(unsigned seed, FILE* log, HMODULE module) : random(seed), log(log), module(module) {
        for (const Registration& r : registrations()) {
            if (r.kind == Registration::primitive && is_module(r.module))
                functions.push_back(r.structure.empty() ? r.name : r.structure + "." + r.name);
            if (r.kind == Registration::rollout_keyword && is_module(r.module)) keywords.push_back(r.name);
        }
    }

    size_t function_count() const { return functions.size(); }
    int escaped = 0;  // statements whose error escaped their try

    void run_prelude() {
        run(prelude);
        declare_host();
    }

    void step() {
        int roll = pick(100);
        if (roll < 50) call_function();
        else if (roll < 68) set_property();
        else if (roll < 80) get_property();
        else if (roll < 86) declare_host();
        else if (roll < 96) open_or_close();
        else run("gc()");
    }

private:
    std::mt19937 random;
    FILE* log;
    HMODULE module;
    std::vector<std::string> functions;
    std::vector<std::string> keywords;

    bool is_module(HMODULE m) const { return m == module; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    const std::string& value() { return pool[pick(static_cast<int>(pool.size()))]; }

    bool run(const std::string& text) {
        std::fprintf(log, "%s\n", text.c_str());
        std::fflush(log);
        return run_script(text, "fuzz", false);
    }
    // Every failure must reach the script as an error its try catches.
    void attempt(const std::string& text) {
        if (run("try (" + text + ") catch (ok)")) return;
        escaped++;
        std::printf("mxsfuzz: an error escaped try: %.300s\n", text.c_str());
    }

    const ControlKind* installed_kind() {
        std::vector<const ControlKind*> present;
        for (const ControlKind& kind : control_kinds)
            for (const std::string& k : keywords)
                if (k == kind.keyword) present.push_back(&kind);
        return present.empty() ? nullptr : present[pick(static_cast<int>(present.size()))];
    }

    void call_function() {
        if (functions.empty()) return;
        std::string call = functions[pick(static_cast<int>(functions.size()))];
        int count = pick(4) == 0 ? pick(15) : pick(5);
        if (count == 0) call += "()";
        for (int i = 0; i < count; i++) call += " " + value();
        if (count > 0 && pick(5) == 0) call += std::string(" ") + (pick(2) ? "to:" : "parent:") + value();
        attempt(call);
    }

    const char* property_name(const ControlKind& kind) {
        return kind.names[pick(static_cast<int>(kind.names.size()))];
    }

    void set_property() {
        if (const ControlKind* kind = installed_kind())
            attempt(std::string("fz_host.") + kind->item + "." + property_name(*kind) + " = " + value());
    }

    void get_property() {
        if (const ControlKind* kind = installed_kind())
            attempt(std::string("fz_host.") + kind->item + "." + property_name(*kind));
    }

    std::string parameters(const ControlKind& kind) {
        std::string params;
        for (int i = pick(4); i > 0; i--) {
            const char* name = pick(4) == 0 ? layout_names[pick(static_cast<int>(layout_names.size()))]
                                            : property_name(kind);
            params += std::string(" ") + name + ":" + value();
        }
        return params;
    }

    // fz_host again, closed first: each installed control with random
    // parameters, and a host button.
    void declare_host() {
        std::string text = "try (destroyDialog fz_host) catch (ok)\nrollout fz_host \"fuzz\" width:320 height:260 (\n";
        for (const ControlKind& kind : control_kinds)
            for (const std::string& k : keywords)
                if (k == kind.keyword) text += std::string("  ") + kind.keyword + " " + kind.item + " \"" +
                                               kind.item + "\"" + parameters(kind) + "\n";
        text += "  button b \"b\"\n";
        text += "  on tc countchanged n do (if n > 3 do tabctrl.removePage tc 1)\n";
        text += "  on sp dragging do (try (fz_host.b.pos = [1,1]) catch (ok))\n";
        text += ")\n";
        run("try (\n" + text + ") catch (ok)");
    }

    void open_or_close() {
        static const char* actions[] = {
            "createDialog fz_host",
            "destroyDialog fz_host",
            "createDialog fz_page1",
            "destroyDialog fz_page1",
            "addRollout fz_host fz_floater",
            "removeRollout fz_host fz_floater",
            "closeRolloutFloater fz_floater; fz_floater = newRolloutFloater \"fuzz floater\" 200 200",
            "tabctrl.addPage fz_host.tc fz_page2",
            "tabctrl.removePage fz_host.tc 1",
            "CheckMAXMessages()",
        };
        attempt(actions[pick(sizeof actions / sizeof *actions)]);
    }
};

struct Options {
    unsigned seed = 1;
    long calls = 2000;
    std::string log = "mxsfuzz.log";
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string arg = argv[i];
        if (arg == "--seed") options.seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (arg == "--calls") options.calls = std::strtol(argv[i + 1], nullptr, 10);
        else if (arg == "--log") options.log = argv[i + 1];
        else return false;
    }
    return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
    report_crashes_as("mxsfuzz");
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: mxsfuzz [--seed N] [--calls N] [--log FILE]\n");
        return 2;
    }
    init_thread_locals();
    std::vector<LoadedPlugin> loaded;
    if (!load_plugin_folder(exe_folder() + "\\plugins", loaded) || loaded.empty()) return 2;

    FILE* log = std::fopen(options.log.c_str(), "w");
    if (!log) return 2;
    Fuzzer fuzzer(options.seed, log, loaded.front().module);
    fuzzer.run_prelude();
    collect_garbage();
    size_t live_before = gc_stats().live_values;
    ObjectHeadroom before = object_headroom();

    for (long i = 0; i < options.calls; i++) fuzzer.step();

    run_script("try (destroyDialog fz_host) catch (ok); try (destroyDialog fz_page1) catch (ok); "
               "try (closeRolloutFloater fz_floater) catch (ok)",
               "fuzz", false);
    collect_garbage();
    collect_garbage();
    size_t live_after = gc_stats().live_values;
    ObjectHeadroom after = object_headroom();
    std::fclose(log);
    std::printf("mxsfuzz: seed %u, %ld statements over %zu functions; %d errors escaped try; live values %zu -> %zu; "
                "room for GDI objects %zu -> %zu, for USER objects %zu -> %zu\n",
                options.seed, options.calls, fuzzer.function_count(), fuzzer.escaped, live_before, live_after,
                before.gdi, after.gdi, before.user, after.user);
    // What one run may keep: the pool, the rollouts as last declared, their
    // controls and parameters; a leak per statement shows as far more.
    const size_t live_allowance = 2000;
    const size_t object_allowance = 200;
    bool bounded = live_after <= live_before + live_allowance && after.gdi + object_allowance >= before.gdi &&
                   after.user + object_allowance >= before.user;
    if (!bounded) std::printf("mxsfuzz: values or window objects grew beyond what one run keeps\n");
    arm_end_watchdog(15000);
    end_host();
    end_process(bounded && fuzzer.escaped == 0 ? 0 : 1);
}
