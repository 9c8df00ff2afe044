// The shared hooks of the module table's rows that do nothing on a channel.
#include "modules/module_handlers.h"

namespace zema {

int ModuleNoAction(DriverContext*, int, void*) { return 0; }

int ModuleNoEvent(DriverContext*, int, void*, void*) { return 0; }

INT_PTR ModuleNoUiControlHook(DriverContext*, int, int, UINT, WPARAM, LPARAM, void*) { return 0; }

int ModuleNoUiEventHook(DriverContext*, int, void*, void*) { return 0; }

}  // namespace zema
