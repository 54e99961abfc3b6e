// The script classes of the module's four rollout controls.
#pragma once

#include "maxscript/value.h"

extern ValueMetaClass CoolButton_class;
extern ValueMetaClass DragControl_class;
extern ValueMetaClass TabControl_class;
extern ValueMetaClass ToolbarControl_class;
