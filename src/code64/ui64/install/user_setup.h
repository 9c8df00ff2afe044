// The per-user set-up: the gate every entry point passes before it opens its context. In
// terminal-server mode each user works on a copy of the printer's settings INI in the per-user
// folder; install times stamped into the shared and the per-user INI decide whether that copy is
// missing, stale or current, and the steps here create, upgrade and fill it. A connection's users
// get their first-run defaults here, and every copy is brought up to a new settings version.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

// Flag word of the gate: bit 0 runs the connection's first-use step.
inline constexpr int kUserSetupConnectionFirstUse = 1;

// Stamp targets: the settings folder, the per-user folder, the settings folder with the first
// install time as well.
inline constexpr int kStampSettingsFolder = 0;
inline constexpr int kStampUserFolder = 1;
inline constexpr int kStampFirstInstall = 2;

// States of the install-time comparison.
inline constexpr std::uint16_t kUserCopyCurrent = 0;
inline constexpr std::uint16_t kUserCopyMissing = 1;
inline constexpr std::uint16_t kUserCopyStale = 2;
inline constexpr std::uint16_t kUserCopyStaleAdmin = 3;

// 1 when the user's settings are ready, else 0. Records may be null (fetched and freed here). A
// user's copy built from a package that fails its check is refused before it begins (0,
// ERROR_INVALID_DATA), as is a connection's first set-up that would apply one.
int InstallEnsureUserSetup(HANDLE printer, int flags, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                           const DRIVER_INFO_3W* driver3);
// A connection in per-user mode: 1 ready, 0 not.
int InstallCheckConnectionUser(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                               const DRIVER_INFO_3W* driver3);
// Brings a connection's settings up to the driver's settings version; `ini` and `section` may be
// null (the printer's settings-folder INI and name).
bool InstallRefreshConnectionCopy(HANDLE printer, const char16_t* ini, const char16_t* section,
                                  const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                                  const DRIVER_INFO_3W* driver3);
// Types: 1 rebuild, 2 compare the settings versions first, 3 rebuild after an administrator's
// change. 1 on success.
int InstallUpgradeUserSettings(HANDLE printer, int type);
int InstallUpgradeUserSettingsWithInfo(HANDLE printer, int type, const PRINTER_INFO_2W* info,
                                       const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3);
// 1 written (or nothing to write outside terminal-server mode), 0 when a path failed.
int InstallStampInstallTime(HANDLE printer, int type, int target);
int InstallStampInstallTimeWithInfo(HANDLE printer, int type, int target, const char16_t* driver_path,
                                    const PRINTER_INFO_2W* info);
// 1 with `state` set, 0 (state 0) when a path cannot be built.
int InstallCompareInstallTime(HANDLE printer, std::uint16_t* state, const PRINTER_INFO_2W* info);
// Non-zero on success.
int InstallCopyPresetFilesToUser(HANDLE printer, const PRINTER_INFO_2W* info);
// 0 on success, 1 on failure; a failure too (ERROR_INVALID_DATA, nothing copied) when a package
// the shared settings name fails its check (storage/package_check.h).
int InstallCopyPresetListsToUser(HANDLE printer, const PRINTER_INFO_2W* info);
int InstallCopyPresetListsToUserWithInfo(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                                         const DRIVER_INFO_3W* driver3);
// The current user's own copy, when the machine keeps one: the user's presets of the printer's
// former names carried into its section, once for each handled rename (list_carry.h), and again
// after `lists_anew` (the copy's lists were just copied from the shared ones). The number of
// entries carried.
int InstallCarryUserPresets(HANDLE printer, const PRINTER_INFO_2W* info, bool lists_anew = false);

}  // namespace zema
