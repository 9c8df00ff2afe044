// Steps of other rooms that the property sheets call: the bidirectional client's state and its
// default trays, the print-server sync, the install INI and rename handling and the tab-page
// plug-in. Each body is what a machine without that component answers (no bidirectional
// library, no print-server service, no plug-ins); the owning room replaces it. The job-code card
// test is the job-code client's (clients/outside_clients.h).
#pragma once

#include "clients/outside_clients.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Bidirectional state in printer data: "BidiFlag" bit 0 (the stored device state is current),
// "BidiExFlag" bit 0 (the device's default trays were applied and confirmed).
bool BidiIniHasFlag(DriverContext* context);
bool BidiIsFlagOn(DriverContext* context);
bool BidiIsExFlagOn(DriverContext* context);
void BidiStoreExFlagOn(DriverContext* context);
// The device's default trays into the working devmode (here: no device answers, nothing).
void BidiApplyDefaultTrays(DriverContext* context);
// Queries of the device when a sheet opens (here: no bidirectional library, nothing).
void BidiCheckOnOpen(DriverContext* context, HWND owner);
void BidiRequestUpdate(DriverContext* context, HWND owner);

// Print-server settings waiting for this printer (here: no service, nothing).
void ServerSyncApplyPending(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                            const DRIVER_INFO_3W* driver3);
// A printer whose name changed: its settings follow the new name (here: nothing to move).
void InstallHandleRename(DriverContext* context);
// The settings-folder install INI's defaults for the printer (install/settings_install_ini.h).
void InstallApplyInstallIni(DriverContext* context, const char16_t* printer_name);
// The device sheet's tab-page plug-in (here: none listed).
void PluginLoadTabPage(DriverContext* context);
void PluginUnloadTabPage(DriverContext* context);

}  // namespace zema
