// The settings INI of a printer kept in line with its surroundings: the driver INI's custom
// sizes, watermark entries, settings version and printer information copied into it, and, when
// a local printer was renamed, what its stored settings keep under the old name moved to the new.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Modes: the lists, or the settings version only. Targets: the settings folder's INI, the
// context's own settings INI (the per-user one on a terminal server).
inline constexpr int kDriverIniListsInstall = 0;
inline constexpr int kDriverIniListsRefresh = 1;
inline constexpr int kDriverIniTargetSettings = 0;
inline constexpr int kDriverIniTargetContext = 1;

// 1, or 0 when no context could be opened. `context` may be null (one is opened with the records).
int InstallCopyDriverIniLists(HANDLE printer, int mode, DriverContext* context, const PRINTER_INFO_2W* info,
                              const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3);
int InstallCopyDriverIniListsTo(HANDLE printer, int mode, int target, DriverContext* context,
                                const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                                const DRIVER_INFO_3W* driver3);
// "ORVENINFO" of [PrinterInformation] of `source` written into `target`. 1.
int InstallCopyPrinterInfoKey(const char16_t* target, const char16_t* source);
bool InstallContextHasClientName(DriverContext* context);
// A local printer whose stored name differs from its name: its settings-INI section and its
// shared bidirectional section are copied whole to the new name, the package lists and install
// INI rewritten, the stored name updated. True when a rename was handled; a section that cannot
// be copied whole leaves everything as it was, and the rename is tried again at the next opening.
bool InstallRenamePrinter(DriverContext* context);

}  // namespace zema
