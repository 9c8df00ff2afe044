// The shared hooks of the feature-module rows that do nothing on a channel.
#pragma once

#include "modules/module_registry.h"

namespace zema {

// The shared hooks of rows that do nothing on a channel: every call answers 0, so a broadcast
// goes on to the next row. The two "no UI" hooks stand in for a module's dialogs in the libraries
// built without them.
int ModuleNoAction(DriverContext* context, int code, void* data);
int ModuleNoEvent(DriverContext* context, int event, void* argument, void* data);
INT_PTR ModuleNoUiControlHook(DriverContext* context, int page, int control, UINT message, WPARAM wparam,
                              LPARAM lparam, void* data);
int ModuleNoUiEventHook(DriverContext* context, int event, void* argument, void* data);

}  // namespace zema
