// The least behaviour of the feature-module rows that the settings core relies on, until each
// module's own handlers replace it.
#pragma once

#include "modules/module_registry.h"

namespace zema {

int ChaptersEvent(DriverContext* context, int event, void* argument, void* data);
int AdminLockAction(DriverContext* context, int code, void* data);
int JobTypeEvent(DriverContext* context, int event, void* argument, void* data);

}  // namespace zema
