// Steps of installation and upgrade that the entry frame, the devmode conversion and the printer
// events call, and the few outside-component steps they share. The installation room replaces
// each body; until then each does the least a working printer needs: the user's copy counts as
// current, no install INI has work, the time stamps and copies succeed without writing, and no
// client-side-rendering section exists to clean. The printer initialisation does the part that
// the rest of the driver relies on (the default devmode and the driver file names).
#pragma once

#include <cstdint>

#include "clients/outside_clients.h"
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

// Printer initialisation of `type` (0, 1, 2, 5, 6, 7); `output` receives the driver devmode
// (DevmodeGetSize bytes) for types 0 and 5. 1 when its context opened, else 0.
int InstallInitPrinter(HANDLE printer, std::uint8_t* output, int type);
int InstallInitPrinterWithInfo(HANDLE printer, std::uint8_t* output, int type, const PRINTER_INFO_2W* info,
                               const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3);

// Install INI files.
bool InstallSystemIniHasWork(const char16_t* section);
bool InstallDriverIniHasWork(const char16_t* section, HANDLE printer);
bool InstallSystemIniHasPrinterWork(HANDLE printer);
// Printer data "BatchInstallDone" (4 bytes) present and non-zero.
bool InstallIsBatchInstallDone(HANDLE printer);
// "BatchInstallDone" = value (decimal) in `section` of `ini`; 1.
int InstallSetBatchInstallDone(const char16_t* ini, const char16_t* section, int value);
bool InstallRefreshModelListIni(DriverContext* context);
int InstallApplyFirstRunDefaults(DriverContext* context, std::uint32_t flags);
void InstallCopyDriverIniLists(HANDLE printer, int mode, DriverContext* context, const PRINTER_INFO_2W* info,
                               const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3);

// Client-side-rendering queues ("\\CSR|" names) and their clean-up.
bool InstallLacksDsPrinterName(HANDLE printer);
bool InstallIsCsrPrinter(HANDLE printer, const PRINTER_INFO_2W* info);
void InstallRemoveCsrSections(HANDLE printer, const PRINTER_INFO_2W* info);
void InstallRemoveJobCodeValues(HANDLE printer, const PRINTER_INFO_2W* info);
// 0 when run; 1 without a printer handle, record or name.
int InstallCleanupCsr(HANDLE printer, const PRINTER_INFO_2W* info, int mark, int type);

// Outside components: the print server's devmode for the printer (a DevmodeGetSize buffer) and
// its server type, the printer's notification address. The job-code steps are the job-code
// client's (clients/outside_clients.h).
bool ServerSyncGetServerDevmode(DriverContext* context, std::uint8_t* devmode, int* server_type);
void BidiGetPrintNotification(DriverContext* context, int mode);

}  // namespace zema
