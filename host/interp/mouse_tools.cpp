// Mouse tools: startTool makes a tool the current command mode of the
// viewports, whose pointer input then runs the tool's handlers:
//   on start do, on stop do          when it begins and ends
//   on mousePoint clickno do         each press (1, 2...) and release of a sequence
//   on mouseMove clickno do          a move with the left button held
//   on freeMove do                   a move with no button held
//   on mouseAbort clickno do         a right click; the tool ends
// A handler answering #stop ends the tool, as numPoints: points do.
// In the handlers, viewPoint is the pointer in the viewport's client area
// and worldPoint/gridPoint on the construction plane: this host's viewport
// looks down on it, one unit a pixel, its origin at the client centre.
//
// The platform's startTool waits until the tool ends; here nobody could
// end it while the script waits, so startTool returns once the tool runs
// and the script goes on (stopTool ends it).

#include "arguments.h"
#include "script_values.h"

#include "max/maxapi.h"
#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/rollouts.h"
#include "maxscript/streams.h"
#include "maxscript/threads.h"
#include "maxscript/values.h"

#include <climits>

namespace {

Value* n_stop_result = Name::intern("stop");

// Each pointer state a handler reads, by name.
Value* pointer_state(const MouseTool::Pointer& p, Value* name) {
    auto flag = [&](int f) { return bool_result((p.flags & f) != 0); };
    if (name == Name::intern("viewPoint")) return new (GC_IN_HEAP) Point2Value(p.view_x, p.view_y);
    if (name == Name::intern("worldPoint") || name == Name::intern("gridPoint"))
        return new (GC_IN_HEAP) Point3Value(p.world_x, p.world_y, 0);
    if (name == Name::intern("shiftKey")) return flag(MOUSE_SHIFT);
    if (name == Name::intern("ctrlKey")) return flag(MOUSE_CTRL);
    if (name == Name::intern("altKey")) return flag(MOUSE_ALT);
    if (name == Name::intern("lbutton")) return flag(MOUSE_LBUTTON);
    if (name == Name::intern("mbutton")) return flag(MOUSE_MBUTTON);
    if (name == Name::intern("rbutton")) return flag(MOUSE_RBUTTON);
    return nullptr;
}

class ToolMode;
void end_tool(bool run_stop);

// The one tool running, if any; a root while it runs.
MouseTool* running = nullptr;
int points_wanted = 0;  // numPoints:, 0 for no limit

void trace_running() { gc_mark(running); }

class ToolMouse : public MouseCallBack {
public:
    int proc(HWND hwnd, int msg, int point, int flags, IPoint2 m) override {
        MouseTool* tool = running;
        if (!tool) return FALSE;
        RECT client{};
        GetClientRect(hwnd, &client);
        tool->pointer = {static_cast<float>(m.x), static_cast<float>(m.y), static_cast<float>(m.x - client.right / 2),
                         static_cast<float>(client.bottom / 2 - m.y), flags, point + 1};
        ScopedAllocFrame frame;
        root_in_frame(tool);
        try {
            return dispatch(tool, msg, point);
        } catch (...) {
            if (running == tool) end_tool(false);  // an error ends the tool, then goes to the listener
            throw;
        }
    }

private:
    int dispatch(MouseTool* tool, int msg, int point) {
        Value* clickno = Integer::intern(point + 1);
        switch (msg) {
            case MOUSE_POINT: {
                Value* result = tool->run(Name::intern("mousePoint"), clickno);
                if (result == n_stop_result || (points_wanted > 0 && point + 1 >= points_wanted)) {
                    end_tool(true);
                    return FALSE;
                }
                return TRUE;
            }
            case MOUSE_MOVE:
                if (tool->run(Name::intern("mouseMove"), clickno) == n_stop_result) end_tool(true);
                return TRUE;
            case MOUSE_FREEMOVE:
                if (tool->run(Name::intern("freeMove"), nullptr) == n_stop_result) end_tool(true);
                return TRUE;
            case MOUSE_ABORT:
                tool->run(Name::intern("mouseAbort"), clickno);
                end_tool(true);
                return FALSE;
            default: return TRUE;
        }
    }
};

class ToolMode : public CommandMode {
public:
    ToolMouse mouse;
    int Class() override { return 0; }
    int ID() override { return 0x4D54; }
    MouseCallBack* MouseProc(int* numPoints) override {
        *numPoints = points_wanted > 0 ? points_wanted : INT_MAX;
        return &mouse;
    }
    ChangeForegroundCallback* ChangeFGProc() override { return CHANGE_FG_SELECTED; }
    BOOL ChangeFG(CommandMode*) override { return FALSE; }
    void EnterMode() override {}
    // Another mode took the viewports (or the tool ended): the tool is over.
    void ExitMode() override { running = nullptr; }
};

ToolMode tool_mode;

// Takes the tool off the viewports; its stop handler runs after.
void end_tool(bool run_stop) {
    MouseTool* tool = running;
    if (!tool) return;
    ScopedAllocFrame frame;
    root_in_frame(tool);
    running = nullptr;
    Interface* core = GetCOREInterface();
    if (core->GetCommandMode() == &tool_mode) core->PopCommandMode();
    if (run_stop) tool->run(Name::intern("stop"), nullptr);
}

MouseTool* tool_arg(const char* fn, Value* v) {
    if (v->tag != &MouseTool_class) throw TypeError(fn, v, &MouseTool_class);
    return static_cast<MouseTool*>(v);
}

// startTool tool [numPoints:n] [prompt:"..."] [snap:#2D|#3D]
Value* startTool_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "startTool", 1, 1);
    MouseTool* tool = tool_arg("startTool", arg_list[0]);
    Value* points = key_arg(numPoints);
    if (points == unsupplied) points = _get_control_param(tool->parameters.data(), static_cast<int>(tool->parameters.size()),
                                                          Name::intern("numPoints"));
    int wanted = points == unsupplied ? 0 : points->to_int();
    if (wanted < 0) throw RuntimeError("startTool numPoints: wants 0 or more, got: ", points);
    end_tool(true);  // one tool at a time
    tool->pointer = {};
    if (tool->run(Name::intern("start"), nullptr) == n_stop_result) {
        tool->run(Name::intern("stop"), nullptr);
        return ok;
    }
    points_wanted = wanted;
    running = tool;
    GetCOREInterface()->PushCommandMode(&tool_mode);
    return ok;
}

Value* stopTool_cf(Value** arg_list, int count) {
    check_arg_count(stopTool, 1, count);
    MouseTool* tool = tool_arg("stopTool", arg_list[0]);
    if (running == tool) end_tool(true);
    return ok;
}

Primitive startTool_p("startTool", startTool_cf);
Primitive stopTool_p("stopTool", stopTool_cf);

const bool tracer_registered = [] {
    register_root_tracer(trace_running);
    return true;
}();

}  // namespace

// ---- MouseTool ----

MouseTool::MouseTool(Value* name) : Value(&MouseTool_class), name(name) {}

bool MouseTool::lookup(Value* member, Value** out) {
    for (auto& [local, value] : locals)
        if (local == member) {
            *out = value;
            return true;
        }
    if (Value* state = pointer_state(pointer, member)) {
        *out = state;
        return true;
    }
    return false;
}

bool MouseTool::assign(Value* member, Value* value) {
    for (auto& local : locals)
        if (local.first == member) {
            local.second = value;
            return true;
        }
    return false;
}

Value* MouseTool::run(Value* event, Value* arg) {
    for (auto& [e, fn] : handlers)
        if (e == event) return fn->apply(arg ? &arg : nullptr, arg ? 1 : 0);
    return nullptr;
}

Value* MouseTool::get_property(Value** arg_list, int count) {
    Value* prop = arg_list[0];
    if (prop == Name::intern("name")) return new (GC_IN_HEAP) String(name->to_string());
    if (prop == Name::intern("active")) return bool_result(running == this);
    Value* v;
    if (lookup(prop, &v)) return v;
    return Value::get_property(arg_list, count);
}

void MouseTool::gc_trace() {
    gc_mark(name);
    for (Value* v : parameters) gc_mark(v);
    for (auto& [local, value] : locals) {
        gc_mark(local);
        gc_mark(value);
    }
    for (auto& [event, fn] : handlers) {
        gc_mark(event);
        gc_mark(fn);
    }
}

void MouseTool::sprin1(CharStream* s) { s->printf("MouseTool:%s", name->to_string()); }
