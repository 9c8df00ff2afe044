// The printer initialisation: one routine that brings a printer's stored settings into being, or
// back into line with the installed driver, when the printer is installed, a connection to it is
// added, the spooler first asks for its default devmode, an install INI asks for a package, and
// when a user first uses a connection or the driver was upgraded.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

// Install types: 0 the first default devmode of a local printer, 1 a local printer initialised,
// 2 a connection added, 5 an install INI with work for a printer whose settings exist, 6 a
// user's copy rebuilt after an upgrade, 7 a user's first use of a connection.
inline constexpr int kInstallDefaultDevmode = 0;
inline constexpr int kInstallLocal = 1;
inline constexpr int kInstallConnection = 2;
inline constexpr int kInstallPackage = 5;
inline constexpr int kInstallAfterUpgrade = 6;
inline constexpr int kInstallFirstUse = 7;

// `output` receives the driver devmode (DevmodeGetSize bytes) for types 0 and 5. 1 when the
// context could be opened, else 0 (and nothing done). The records may each be null.
int InstallInitPrinter(HANDLE printer, std::uint8_t* output, int type);
int InstallInitPrinterWithInfo(HANDLE printer, std::uint8_t* output, int type, const PRINTER_INFO_2W* info,
                               const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3);
int InstallInitPrinterCore(HANDLE printer, std::uint8_t* output, int type, const PRINTER_INFO_2W* info,
                           const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3);

}  // namespace zema
