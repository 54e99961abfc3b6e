// ConsoleCommand <command line> [to:<stream>]
#pragma once

#include "maxscript/value.h"

Value* ConsoleCommand_cf(Value** arg_list, int count);
