/*
 * Passes the settings recheck on to the modules as one broadcast event.
 */
#include "storage/storage_seams.h"

#include "modules/module_registry.h"

namespace zema {

void ModuleRevalidateAll(DriverContext* context) { ModuleBroadcastEvent(context, kEventRevalidate, nullptr); }

}  // namespace zema
