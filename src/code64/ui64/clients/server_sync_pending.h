// The print-server configuration a sync copied for a printer, applied once when a user's document
// properties start, with or without sheets.
#pragma once

#include "winsim/win32.h"

namespace zema {

void ServerSyncApplyPending(HANDLE printer, const PRINTER_INFO_2W* info, const DRIVER_INFO_2W* driver2,
                            const DRIVER_INFO_3W* driver3);

}  // namespace zema
