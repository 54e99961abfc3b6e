// The stand-in MAXScript runtime (MAXScrpt.dll) as modules see it.
#pragma once

#include "errors.h"
#include "interpreter.h"
#include "primitives.h"
#include "scene_values.h"
#include "streams.h"
#include "threads.h"
#include "value.h"
#include "values.h"
