#include "script_function.h"

#include "maxscript/maxscript.h"

Value* evaluate_script_text(const char* text) {
    // Each value is rooted before the next allocation, which may collect.
    auto* parser = static_cast<Parser*>(root_in_frame(new (GC_IN_HEAP) Parser()));
    auto* source = static_cast<StringStream*>(root_in_frame(new (GC_IN_HEAP) StringStream(text)));
    Value* code = root_in_frame(parser->compile(source));
    return root_in_frame(code->eval());
}

int call_script_function(const char* text, int index) {
    ScopedAllocFrame frame;
    Value* function = evaluate_script_text(text);
    Value* argument = root_in_frame(Integer::intern(index + 1));
    // The answer stays held while it converts: a failed conversion prints it.
    return root_in_frame(function->apply(&argument, 1))->to_int();
}
