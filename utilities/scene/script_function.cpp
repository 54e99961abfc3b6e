#include "script_function.h"

#include "maxscript/maxscript.h"

int call_script_function(const char* text, int index) {
    // Each value is rooted before the next allocation, which may collect.
    ScopedAllocFrame frame;
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream(text)));
    Value* code = root_in_frame(parser->compile(source));
    Value* function = root_in_frame(code->eval());
    Value* argument = root_in_frame(Integer::intern(index + 1));
    // The answer stays held while it converts: a failed conversion prints it.
    return root_in_frame(function->apply(&argument, 1))->to_int();
}
