// Steps of installation and upgrade that the entry frame, the devmode conversion, the printer
// events and the printer initialisation call and that are not built yet, and the few
// outside-component steps they share. The printer initialisation, the install INI files, the model
// list, the default package, the per-user set-up, the client-side-rendering clean-up and the
// driver INI lists are built (their headers are included here for the callers).
#pragma once

#include <cstdint>

#include "clients/outside_clients.h"
#include "install/csr_cleanup.h"
#include "install/driver_ini_lists.h"
#include "install/install_init.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/system_ini.h"
#include "install/user_setup.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Outside components. The job-code steps, the print notification and the print-server sync are
// the clients' (clients/outside_clients.h). The user-code set-up (switched off: 1); the plug-ins'
// capability value.
int UserCodeInitialise(DriverContext* context);
void PluginSetCapability(DriverContext* context, int value);

}  // namespace zema
