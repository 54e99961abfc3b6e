// IsParityNegative, getObjectOffsetTM, strings.tolower, strings.toupper,
// getStructContext and CheckMAXMessages.

#include "scene_functions.h"

#include "max/scene.h"
#include "max/strclass.h"
#include "maxscript/maxscript.h"

namespace {

using CaseChange = CStr& (CStr::*)();

Value* case_changed(const char* function, CaseChange change, Value** arg_list, int count) {
    if (count != 1) throw ArgCountError(function, 1, count);
    CStr copy(arg_list[0]->to_string());
    (copy.*change)();
    return new (GC_IN_HEAP) String(copy.data());
}

}  // namespace

Value* IsParityNegative_cf(Value** arg_list, int count) {
    check_arg_count(isParityNegative, 1, count);
    Value* v = arg_list[0];
    Matrix3 tm;
    if (v->tag == &Matrix3Value_class) {
        tm = v->to_matrix3();
    } else if (v->tag == &MAXNode_class) {
        // The node's own transform (its pivot), not the object transform
        // that adds the object offset.
        tm = v->to_node()->GetNodeTM(MAXScript_interface->GetTime());
    } else {
        throw TypeError("isParityNegative <Node or Matrix3>", v, &Matrix3Value_class);
    }
    return bool_result(tm.Parity() != 0);
}

Value* getObjectOffsetTM_cf(Value** arg_list, int count) {
    check_arg_count(getObjectOffsetTM, 1, count);
    INode* node = arg_list[0]->to_node();
    Matrix3 tm;
    tm.IdentityMatrix();
    tm.PreTranslate(node->GetObjOffsetPos());
    PreRotateMatrix(tm, node->GetObjOffsetRot());
    ApplyScaling(tm, node->GetObjOffsetScale());
    return new (GC_ON_STACK) Matrix3Value(tm);
}

Value* strings_tolower_cf(Value** arg_list, int count) {
    return case_changed("tolower", &CStr::toLower, arg_list, count);
}

Value* strings_toupper_cf(Value** arg_list, int count) {
    return case_changed("toupper", &CStr::toUpper, arg_list, count);
}

// The instance whose member function is running, as the interpreter keeps
// it for this thread: the value itself, so == holds by identity.
Value* getStructContext_cf(Value** arg_list, int count) {
    check_arg_count(getStructContext, 0, count);
    auto* locals = static_cast<ThreadLocals*>(TlsGetValue(thread_locals_index));
    Value* context = locals ? locals->current_struct : nullptr;
    return context ? context : undefined;
}

// Handlers of the messages waiting may run (and run script code) before
// this returns.
Value* CheckMAXMessages_cf(Value** arg_list, int count) {
    check_arg_count(CheckMAXMessages, 0, count);
    return bool_result(MAXScript_interface->CheckMAXMessages() != 0);
}
