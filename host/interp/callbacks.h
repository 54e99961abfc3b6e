// Script functions registered for an event (a redraw, a change of the
// slider time): each one once, called in the order they were registered.
#pragma once

#include "maxscript/values.h"

#include <vector>

class CallbackList {
public:
    void add(Value* fn);
    void remove(Value* fn);
    // Each with no arguments; one may unregister itself or others meanwhile.
    void call_each();
    void trace();

private:
    std::vector<Value*> functions_;
};
