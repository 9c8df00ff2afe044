// The stored-settings code's one call into the feature modules: after settings are loaded,
// every registered module checks its own settings again.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Module event 11.
void ModuleRevalidateAll(DriverContext* context);

}  // namespace zema
