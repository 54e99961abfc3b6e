// What would wait for a user: message boxes, file choosers, the progress
// bar and the platform's menu commands (`max ...`). This host has no one
// to ask, so each says in the listener what was asked and answers.

#include "arguments.h"
#include "library_support.h"

#include "maxscript/errors.h"
#include "maxscript/primitives.h"
#include "maxscript/streams.h"
#include "maxscript/values.h"

#include <string>

namespace {

// Boxes are written to the listener; a question takes this answer.
Value* query_answer = true_value;

Value* query_answer_get() { return query_answer; }
Value* query_answer_set(Value* v) {
    if (v->tag != &Boolean_class) throw TypeError("uitest.queryAnswer", v, &Boolean_class);
    query_answer = v;
    return v;
}

void write_box(const char* kind, Value** arg_list, int count) {
    std::string text = arg_list[0]->to_string();
    Value* title = key_arg(title);
    std::string caption = title == unsupplied ? "MAXScript" : title->to_string();
    CharStream* out = the_listener();
    CharStream::Lock lock(out);
    out->printf("-- %s \"%s\": %s\n", kind, caption.c_str(), text.c_str());
    out->flush();
}

Value* messageBox_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "messageBox", 1, 1);
    write_box("messageBox", arg_list, count);
    return ok;
}

Value* queryBox_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "queryBox", 1, 1);
    write_box("queryBox", arg_list, count);
    return query_answer;
}

Value* yesNoCancelBox_cf(Value** arg_list, int count) {
    checked_positional_count(arg_list, count, "yesNoCancelBox", 1, 1);
    write_box("yesNoCancelBox", arg_list, count);
    return Name::intern(query_answer == true_value ? "yes" : "no");
}

// File choosers would wait for a user: the listener says which was
// asked for, and the answer is the user's cancel.
Value* file_chooser(const char* fn, Value** arg_list, int count) {
    Value* caption = key_arg(caption);
    CharStream* out = the_listener();
    CharStream::Lock lock(out);
    out->printf("-- %s \"%s\": no chooser in this host, answered as cancelled\n", fn,
                caption == unsupplied ? "" : caption->to_string());
    out->flush();
    return undefined;
}

Value* getOpenFileName_cf(Value** arg_list, int count) { return file_chooser("getOpenFileName", arg_list, count); }
Value* getSaveFileName_cf(Value** arg_list, int count) { return file_chooser("getSaveFileName", arg_list, count); }
Value* getSavePath_cf(Value** arg_list, int count) { return file_chooser("getSavePath", arg_list, count); }

// `max modify mode`, `max select all` and the other menu and toolbar
// commands act on the platform's own interface, which this host lacks.
Value* max_command_cf(Value**, int) {
    throw RuntimeError("max: the platform's menu and toolbar commands (max modify mode, max select all, ...) "
                       "are not available in this host");
}

// The progress bar of long operations: never cancelled here.
Value* progressStart_cf(Value** arg_list, int count) {
    check_arg_count(progressStart, 1, count);
    return true_value;
}

Value* progressUpdate_cf(Value** arg_list, int count) {
    check_arg_count(progressUpdate, 1, count);
    arg_list[0]->to_float();
    return true_value;
}

Value* progressEnd_cf(Value** arg_list, int count) {
    check_arg_count(progressEnd, 0, count);
    return ok;
}

Value* getProgressCancel_cf(Value** arg_list, int count) {
    check_arg_count(getProgressCancel, 0, count);
    return false_value;
}

Primitive messageBox_p("messageBox", messageBox_cf);
Primitive queryBox_p("queryBox", queryBox_cf);
Primitive yesNoCancelBox_p("yesNoCancelBox", yesNoCancelBox_cf);
Primitive getOpenFileName_p("getOpenFileName", getOpenFileName_cf);
Primitive getSaveFileName_p("getSaveFileName", getSaveFileName_cf);
Primitive getSavePath_p("getSavePath", getSavePath_cf);
Primitive max_command_p("max", max_command_cf);
Primitive progressStart_p("progressStart", progressStart_cf);
Primitive progressUpdate_p("progressUpdate", progressUpdate_cf);
Primitive progressEnd_p("progressEnd", progressEnd_cf);
Primitive getProgressCancel_p("getProgressCancel", getProgressCancel_cf);

const bool query_answer_defined = [] {
    define_struct_global("queryAnswer", "uitest", query_answer_get, query_answer_set);
    return true;
}();

}  // namespace
