// Administrator locks and the other printer-level values kept in printer data: the locked values
// that every devmode the driver processes is forced to, the custom media-type table, and the
// loaders of the printer's user-information and printer-information items. Printer data is
// shared by every process and library, so what an administrator stores here holds for all users.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Reads the locked values of every locked group into the items, in a fixed order; the first
// value that is missing or malformed ends the call with 0 and leaves the later groups alone.
// 1 when every locked group was applied (or nothing is locked); module action 312 follows then.
int PrnDataReadLocks(HANDLE printer, DriverContext* context);
// The tray lock alone, read again over the public fields a merge has taken: 1 when the locked
// tray was applied, 0 when the tray is not locked or no locked value is stored.
int PrnDataReadTrayLock(HANDLE printer, DriverContext* context);
// Writes the locked values of every locked group from the items; 1 when every write succeeded.
int PrnDataWriteLocks(HANDLE printer, DriverContext* context);
// The stored byte of a lock group without a context: "zdmLock000InfoBit" for item 10418,
// "zdmLock001InfoBit" for item 10426; 0 for any other item, a null `out` or a missing value.
int PrnDataReadLockInfoBit(HANDLE printer, std::uint8_t* out, int item_id);

// The form of the model's resolution item (zdmDstResolutionW): 0 a list with options, 1 a number
// whose current value is not 0, -1 anything else.
int ModelGetResolutionForm(DriverContext* context);

// The custom media-type table: reset to "every slot in use, plain media, no name"; read from and
// written to printer data ("CustomMediaDataNum" and "CustomMediaData"). Read answers 1 when a
// stored table was applied, write 1 when both values were written.
void ItemResetCustomMedia(DriverContext* context);
int PrnDataReadCustomMedia(HANDLE printer, DriverContext* context);
int PrnDataWriteCustomMedia(HANDLE printer, DriverContext* context);

// Item loaders that the stored-item loading runs. User information fills wdmSpecial1 to 16 from
// the user-information file the driver INI names; printer information fills wdmPrnInfoFunc0 to 7
// and wdmPrnInfoFuncSupport0 to 7 from the driver INI; each sets its items to 0 when its source
// cannot be used.
void ItemLoadUserInformation(DriverContext* context);
void ItemLoadPrinterInformation(DriverContext* context);
void ItemLoadDriverSettingsEnabled(DriverContext* context);
// The per-user "Enabled" switch of the driver's settings: 2 on, 1 off, 0 anything else or missing.
int SysReadDriverSettingsEnabled(std::int32_t* value);

// 4-byte printer-data values read at document start; 1 when the value exists.
int PrnDataReadAuthenticationMode(HANDLE printer, std::uint32_t* value);
int PrnDataReadUserCustomizePopup(HANDLE printer, std::uint32_t* value);

}  // namespace zema
