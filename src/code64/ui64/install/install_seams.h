// Steps of installation and upgrade that the entry frame, the devmode conversion, the printer
// events and the printer initialisation call and that are not built yet, and the few
// outside-component steps they share. Each does the least a working printer needs: the user's
// copy counts as current, the time stamps and copies succeed without writing, no default package
// is applied, and no client-side-rendering section exists to clean. The printer initialisation,
// the install INI files and the model list are built (their headers are included here for the
// callers).
#pragma once

#include <cstdint>

#include "clients/outside_clients.h"
#include "install/install_init.h"
#include "install/model_list_ini.h"
#include "install/settings_install_ini.h"
#include "install/system_ini.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Per-user set-up: 1 when the user's settings are ready, else 0. Records may be null.
int InstallEnsureUserSetup(HANDLE printer, int flags, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                           const DRIVER_INFO_3W* driver3);
int InstallUpgradeUserSettings(HANDLE printer, int type);
int InstallUpgradeUserSettingsWithInfo(HANDLE printer, int type, const PRINTER_INFO_2W* info,
                                       const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3);
int InstallCopyPresetFilesToUser(HANDLE printer, const PRINTER_INFO_2W* info);
// 0 on success, 1 on failure.
int InstallCopyPresetListsToUser(HANDLE printer, const PRINTER_INFO_2W* info);
int InstallCopyPresetListsToUserWithInfo(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                                         const DRIVER_INFO_3W* driver3);
// 1 written (or nothing to write outside terminal-server mode), 0 when a path or buffer failed.
int InstallStampInstallTime(HANDLE printer, int type, int target);
int InstallStampInstallTimeWithInfo(HANDLE printer, int type, int target, const char16_t* driver_path,
                                    const PRINTER_INFO_2W* info);

// Default packages (first-run defaults, the system and driver INI's packages and their import).
int InstallApplyFirstRunDefaults(DriverContext* context, std::uint32_t flags);
void InstallCopyDriverIniLists(HANDLE printer, int mode, DriverContext* context, const PRINTER_INFO_2W* info,
                               const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3);
// 0 when no package of the system install INI was applied (nothing is, here).
int InstallApplySystemIniPackage(DriverContext* context, int after_upgrade);
int InstallApplyDriverIniPackage(int mode, int type, DriverContext* context);
int InstallImportPackagePresets(const char16_t* package, std::uint32_t flags, DriverContext* context);
int InstallImportPackageQualities(const char16_t* package, std::uint32_t flags, DriverContext* context);

// Client-side-rendering queues ("\\CSR|" names) and their clean-up.
bool InstallLacksDsPrinterName(HANDLE printer);
bool InstallIsCsrPrinter(HANDLE printer, const PRINTER_INFO_2W* info);
void InstallRemoveCsrSections(HANDLE printer, const PRINTER_INFO_2W* info);
void InstallRemoveJobCodeValues(HANDLE printer, const PRINTER_INFO_2W* info);
// 0 when run; 1 without a printer handle, record or name.
int InstallCleanupCsr(HANDLE printer, const PRINTER_INFO_2W* info, int mark, int type);

// Outside components: the print server's devmode for the printer (a DevmodeGetSize buffer) and
// its server type. The job-code steps, the print notification and the print-server sync's state
// are the clients' (clients/outside_clients.h).
bool ServerSyncGetServerDevmode(DriverContext* context, std::uint8_t* devmode, int* server_type);
// The clearing of the print-server sync's saved information; the user-code set-up (switched off:
// 1); the plug-ins' capability value.
void ServerSyncClearSavedInfo(DriverContext* context);
int UserCodeInitialise(DriverContext* context);
void PluginSetCapability(DriverContext* context, int value);

}  // namespace zema
