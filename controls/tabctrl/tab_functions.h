// tabctrl.*: the script functions that add, find, remove and label the
// pages of a tabctrl. Page and image numbers count from 1; 0 means none.
#pragma once

#include "maxscript/value.h"

Value* tabctrl_addPage_cf(Value** arg_list, int count);       // tab control, rollout
Value* tabctrl_removePage_cf(Value** arg_list, int count);    // tab control, rollout or page number
Value* tabctrl_getPageIndex_cf(Value** arg_list, int count);  // tab control, rollout
Value* tabctrl_setPageTitle_cf(Value** arg_list, int count);  // tab control, page number, string
Value* tabctrl_getPageTitle_cf(Value** arg_list, int count);  // tab control, page number
Value* tabctrl_setPageImage_cf(Value** arg_list, int count);  // tab control, page number, image number
Value* tabctrl_getPageImage_cf(Value** arg_list, int count);  // tab control, page number
