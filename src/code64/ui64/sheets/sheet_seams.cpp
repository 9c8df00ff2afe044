#include "sheets/sheet_seams.h"

#include "install/settings_install_ini.h"

#include "clients/outside_clients.h"
#include "context/driver_context.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

bool PrinterDataBit(DriverContext* context, const char16_t* name) {
  DWORD value = 0;
  return context && PrnDataReadValue(context->printer, &value, sizeof value, name) && (value & 1);
}

}  // namespace

bool BidiIniHasFlag(DriverContext*) { return false; }
bool BidiIsFlagOn(DriverContext* context) { return PrinterDataBit(context, u"BidiFlag"); }

// A user who may not write printer data could never record the confirmation: the trays count
// as applied for them.
bool BidiIsExFlagOn(DriverContext* context) {
  return PrinterDataBit(context, u"BidiExFlag") || !BidiCanWriteFlag(context);
}

void BidiStoreExFlagOn(DriverContext* context) {
  if (!context) return;
  const DWORD on = 1;
  PrnDataWriteValue(context->printer, &on, sizeof on, REG_DWORD, u"BidiExFlag");
}

void BidiApplyDefaultTrays(DriverContext*) {}
void BidiCheckOnOpen(DriverContext*, HWND) {}
void BidiRequestUpdate(DriverContext*, HWND) {}
void ServerSyncApplyPending(HANDLE, const PRINTER_INFO_2W*, const DRIVER_INFO_2W*, const DRIVER_INFO_3W*) {}
void InstallHandleRename(DriverContext*) {}
void InstallApplyInstallIni(DriverContext* context, const char16_t* printer_name) {
  InstallApplyInstallIni(printer_name, context);
}
void PluginLoadTabPage(DriverContext*) {}
void PluginUnloadTabPage(DriverContext*) {}

}  // namespace zema
