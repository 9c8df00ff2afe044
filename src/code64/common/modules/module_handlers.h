// The least behaviour of the feature-module rows that the settings core relies on, until each
// module's own handlers replace it.
#pragma once

#include "modules/module_registry.h"

namespace zema {

int AdminLockAction(DriverContext* context, int code, void* data);
int JobTypeEvent(DriverContext* context, int event, void* argument, void* data);

// The shared hooks of rows that do nothing on a channel: every call answers 0, so a broadcast
// goes on to the next row. The two "no UI" hooks stand in for a module's dialogs in the libraries
// built without them.
int ModuleNoAction(DriverContext* context, int code, void* data);
int ModuleNoEvent(DriverContext* context, int event, void* argument, void* data);
INT_PTR ModuleNoUiControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam,
                              LPARAM lparam, void* data);
int ModuleNoUiEventHook(DriverContext* context, int event, void* argument, void* data);

}  // namespace zema
