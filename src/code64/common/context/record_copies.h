// The work record's own copies of the caller's printer and driver records. Each copy is a fresh
// MemAllocZero block with its own copies of the strings the core reads; string fields the core
// never reads are left null so that no copy points into a caller's memory after the call.
#pragma once

#include "winsim/win32.h"

namespace zema {

DRIVER_INFO_2W* CopyDriverInfo2(const DRIVER_INFO_2W* source);
DRIVER_INFO_3W* CopyDriverInfo3(const DRIVER_INFO_3W* source);
// The devmode is duplicated into a zero-filled buffer of DevmodeGetSize bytes, taking at most
// its dmSize + dmDriverExtra bytes.
PRINTER_INFO_2W* CopyPrinterInfo2(const PRINTER_INFO_2W* source);

void FreeDriverInfo2(DRIVER_INFO_2W* copy);
void FreeDriverInfo3(DRIVER_INFO_3W* copy);
void FreePrinterInfo2(PRINTER_INFO_2W* copy);

}  // namespace zema
