#include "sheets/sheet_seams.h"

#include "install/settings_install_ini.h"

#include "clients/outside_clients.h"

namespace zema {

void ServerSyncApplyPending(HANDLE, const PRINTER_INFO_2W*, const DRIVER_INFO_2W*, const DRIVER_INFO_3W*) {}
void InstallHandleRename(DriverContext*) {}
void InstallApplyInstallIni(DriverContext* context, const char16_t* printer_name) {
  InstallApplyInstallIni(printer_name, context);
}
void PluginLoadTabPage(DriverContext*) {}
void PluginUnloadTabPage(DriverContext*) {}

}  // namespace zema
