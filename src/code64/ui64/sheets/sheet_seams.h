// Steps of other rooms that the property sheets call: the print-server sync, the install INI and
// rename handling and the tab-page plug-in. The bidirectional
// client's state, default trays and device queries, and the job-code card test, are the clients'
// (clients/outside_clients.h).
#pragma once

#include "clients/outside_clients.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Print-server settings a sync copied for this printer, applied once
// (ui64/clients/server_sync_pending.cpp).
void ServerSyncApplyPending(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                            const DRIVER_INFO_3W* driver3);
// A printer whose name changed: its settings follow the new name (here: nothing to move).
void InstallHandleRename(DriverContext* context);
// The settings-folder install INI's defaults for the printer (install/settings_install_ini.h).
void InstallApplyInstallIni(DriverContext* context, const char16_t* printer_name);
// The device sheet's tab-page plug-in (ui64/clients/tab_page_plugin.cpp): true when its page was
// added; the unload frees it when the sheets go, and after a failed load.
bool PluginLoadTabPage(DriverContext* context);
void PluginUnloadTabPage(DriverContext* context);

}  // namespace zema
