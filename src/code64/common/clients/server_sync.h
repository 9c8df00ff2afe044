// The print-server configuration sync: a printer of a terminal server takes the device
// configuration of its print server through the configuration service of the driver package
// (clients/server_sync_interface.h). The sync copies into a sync folder of its own; only the
// apply step, at the user's next document properties, writes the user's settings.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// 0 no sync (not a terminal server, service flag off or service library missing), 1 the printer
// was synchronised ("DelvosConnection" 1), 2 a sync is needed. For the variant the build features
// choose (7 before 0).
int ServerSyncGetState(DriverContext* context);
// The same for one variant (0 or 7).
int ServerSyncGetStateFor(DriverContext* context, int variant);
// State 0: 0; state 1: 1; else the sync: 1 when it finished ("DelvosConnection" 1, for variant 7
// also "DelvosIni" 1), 0 when it failed and left the printer's settings as they were.
int ServerSyncRunVariant0(DriverContext* context);
int ServerSyncRunVariant7(DriverContext* context);
// Applies a configuration copied by the variant-7 sync once ("DelvosFlg" 1 becomes 2): the
// lists merged into the user's settings INI, the preset and quality files rewritten, the copied
// bidirectional section taken. The caller has checked the install-time state.
void ServerSyncApplyCopied(DriverContext* context);
// Clears what the service saved for the printer; true when it did for server type 17 or 18.
bool ServerSyncClearSavedInfo(DriverContext* context);
// The server printer's devmode (DevmodeGetSize bytes into `devmode`) for server type 18; the raw
// server type goes to `server_type` whenever it was asked.
bool ServerSyncGetServerDevmode(DriverContext* context, std::uint8_t* devmode, int* server_type);
// The raw server type without a context; true when the service could be asked.
bool ServerSyncGetServerType(HANDLE printer, const char16_t* printer_name, std::uint8_t* type);
int ServerSyncIsServerType17(HANDLE printer, const char16_t* printer_name);
// One "PrinterDriverData" value of the server's printer of the sync `sync_record` into `buffer`
// when its size is `expected_size`; it is stored locally (as `write_type`) when the sync
// finishes. 1 read, 0 not.
int ServerSyncCopyPrinterData(HANDLE printer, const char16_t* value_name, DWORD* type, BYTE* buffer,
                              DWORD expected_size, DWORD* size, DWORD write_type, void* sync_record);

// The sync folder's name for a printer name: the name without " * / < > ? \ |.
void ServerSyncSanitiseName(const char16_t* name, char16_t* out, int capacity);

}  // namespace zema
