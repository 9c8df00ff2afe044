#include "sheets/sheet_seams.h"

#include "install/driver_ini_lists.h"
#include "install/settings_install_ini.h"

#include "clients/outside_clients.h"

namespace zema {

// A printer renamed since its settings were stored takes them along under its new name.
void InstallHandleRename(DriverContext* context) { InstallRenamePrinter(context); }
void InstallApplyInstallIni(DriverContext* context, const char16_t* printer_name) {
  InstallApplyInstallIni(printer_name, context);
}

}  // namespace zema
