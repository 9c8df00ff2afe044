#include "clients/outside_clients.h"

#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/secret_items.h"
#include "storage/printer_data.h"
#include "system/services.h"

namespace zema {

int ServerSyncGetState(DriverContext*) { return 0; }
int ServerSyncRunVariant0(DriverContext*) { return 0; }
int ServerSyncRunVariant7(DriverContext*) { return 0; }
int ServerSyncIsServerType17(HANDLE, const char16_t*) { return 0; }
int ServerSyncCopyPrinterData(HANDLE, const char16_t*, DWORD*, BYTE*, DWORD, DWORD*, DWORD, void*) { return 0; }

bool PluginIsTabPageListed(DriverContext*) { return false; }
bool PluginFindTabPagePath(DriverContext*, char*) { return false; }

// No plug-in answers, so neither the copy guard nor the watermark is taken over by one.
void PluginQueryUiControls(DriverContext* context) {
  ItemSetValue(context, item::zdmFunc2SelectUICtrlCopyGuard, 0);
  ItemSetValue(context, item::zdmFunc2SelectUICtrlWaterMark, 0);
}

int UserCodeLoad(DriverContext*) { return 1; }
int UserCodeQueryProvider(DriverContext*) { return 0; }
int UserCodeSave(DriverContext*) { return 0; }
int UserCodeLoadForJob(DriverContext* context) { return SysIsConnection(context) ? 0 : 1; }

}  // namespace zema
