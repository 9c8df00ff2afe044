#include "clients/outside_clients.h"

#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_access.h"

namespace zema {
namespace {

constexpr int kItemUiCtrlCopyGuard = 543;
constexpr int kItemUiCtrlWatermark = 544;

}  // namespace

// Without the port-monitor library the update fails: the context has not queried the printer.
int BidiUpdateSilent(DriverContext* context) {
  ContextSetBidiQueriedOff(context);
  return 0;
}

// Reading "BidiFlag" and writing it back proves the printer data of this printer is writable.
int BidiCanWriteFlag(DriverContext* context) {
  if (!context) return 0;
  DWORD flag = 0, type = 0, needed = 0;
  LPWSTR name = const_cast<LPWSTR>(u"BidiFlag");
  if (GetPrinterDataW(context->printer, name, &type, reinterpret_cast<BYTE*>(&flag), sizeof(flag), &needed) !=
      ERROR_SUCCESS)
    return 0;
  return SetPrinterDataW(context->printer, name, REG_DWORD, reinterpret_cast<BYTE*>(&flag), sizeof(flag)) ==
                 ERROR_SUCCESS
             ? 1
             : 0;
}

bool BidiIniGetFlag(DriverContext*) { return false; }
int BidiIniImportSection(DriverContext*) { return 0; }
int BidiIniDeleteSection(DriverContext*) { return 1; }
void BidiIniCreateFile(DriverContext*) {}

int ServerSyncRunVariant0(DriverContext*) { return 0; }
int ServerSyncRunVariant7(DriverContext*) { return 0; }
int ServerSyncIsServerType17(HANDLE, const char16_t*) { return 0; }
int ServerSyncCopyPrinterData(HANDLE, const char16_t*, DWORD*, BYTE*, DWORD, DWORD*, DWORD, void*) { return 0; }

DWORD JobCodeOpen(DriverContext*) { return ERROR_MOD_NOT_FOUND; }
int JobCodeClose(DriverContext*) { return 0; }
int JobCodeReadFields(DriverContext*, std::uint32_t) { return 0; }
int JobCodeWriteFields(DriverContext*, std::uint32_t) { return 0; }
DWORD JobCodeFetchFields(DriverContext*, std::uint32_t) { return ERROR_MOD_NOT_FOUND; }
int JobCodeLoadItems(DriverContext*, std::uint32_t) { return 0; }
int JobCodeStoreFields(DriverContext*, std::uint32_t) { return 0; }

bool PluginIsTabPageListed(DriverContext*) { return false; }
bool PluginFindTabPagePath(DriverContext*, char*) { return false; }

// No plug-in answers, so neither the copy guard nor the watermark is taken over by one.
void PluginQueryUiControls(DriverContext* context) {
  ItemSetValue(context, kItemUiCtrlCopyGuard, 0);
  ItemSetValue(context, kItemUiCtrlWatermark, 0);
}

int UserCodeLoad(DriverContext*) { return 1; }
int UserCodeQueryProvider(DriverContext*) { return 0; }
int UserCodeSave(DriverContext*) { return 0; }

}  // namespace zema
