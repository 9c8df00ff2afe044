// What a machine without the print-server configuration service answers.
#include "clients/outside_clients.h"

#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/secret_items.h"
#include "storage/printer_data.h"
#include "system/services.h"

namespace zema {

// These stubs answer 0 whatever they are given and do not read their arguments.
int ServerSyncGetState(DriverContext*) { return 0; }
int ServerSyncRunVariant0(DriverContext*) { return 0; }
int ServerSyncRunVariant7(DriverContext*) { return 0; }
int ServerSyncIsServerType17(HANDLE, const char16_t*) { return 0; }
// Neither the buffer nor the DWORD outputs are written, so after this 0 a caller must not rely on
// their contents.
int ServerSyncCopyPrinterData(HANDLE, const char16_t*, DWORD*, BYTE*, DWORD, DWORD*, DWORD, void*) { return 0; }

}  // namespace zema
