#include "install/install_seams.h"

#include <cstring>
#include <string>

#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "system/services.h"
#include "storage/ini_access.h"
#include "storage/printer_data.h"

namespace zema {
namespace {

constexpr char16_t kCsrPrefix[] = u"\\\\CSR|";

}  // namespace

int InstallEnsureUserSetup(HANDLE, int, const PRINTER_INFO_2W*, const DRIVER_INFO_2W*, const DRIVER_INFO_3W*) {
  return 1;
}
int InstallUpgradeUserSettings(HANDLE, int) { return 1; }
int InstallUpgradeUserSettingsWithInfo(HANDLE, int, const PRINTER_INFO_2W*, const DRIVER_INFO_2W*,
                                       const DRIVER_INFO_3W*) {
  return 1;
}
int InstallCopyPresetFilesToUser(HANDLE, const PRINTER_INFO_2W*) { return 1; }
int InstallCopyPresetListsToUser(HANDLE, const PRINTER_INFO_2W*) { return 0; }
int InstallCopyPresetListsToUserWithInfo(HANDLE, const PRINTER_INFO_2W*, const DRIVER_INFO_2W*,
                                         const DRIVER_INFO_3W*) {
  return 0;
}
int InstallStampInstallTime(HANDLE, int, int) { return 1; }
int InstallStampInstallTimeWithInfo(HANDLE, int, int, const char16_t*, const PRINTER_INFO_2W*) { return 1; }

int InstallApplyFirstRunDefaults(DriverContext*, std::uint32_t) { return 1; }
void InstallCopyDriverIniLists(HANDLE, int, DriverContext*, const PRINTER_INFO_2W*, const DRIVER_INFO_2W*,
                               const DRIVER_INFO_3W*) {}
int InstallApplySystemIniPackage(DriverContext*, int) { return 0; }
int InstallApplyDriverIniPackage(int, int, DriverContext*) { return 1; }
int InstallImportPackagePresets(const char16_t*, std::uint32_t, DriverContext*) { return 1; }
int InstallImportPackageQualities(const char16_t*, std::uint32_t, DriverContext*) { return 1; }

bool InstallLacksDsPrinterName(HANDLE) { return false; }

bool InstallIsCsrPrinter(HANDLE, const PRINTER_INFO_2W* info) {
  if (!info || !info->pPrinterName) return false;
  const std::u16string_view name(info->pPrinterName);
  return name.substr(0, std::char_traits<char16_t>::length(kCsrPrefix)) == kCsrPrefix;
}

void InstallRemoveCsrSections(HANDLE, const PRINTER_INFO_2W*) {}
void InstallRemoveJobCodeValues(HANDLE, const PRINTER_INFO_2W*) {}
int InstallCleanupCsr(HANDLE printer, const PRINTER_INFO_2W*, int, int) { return printer ? 0 : 1; }

bool ServerSyncGetServerDevmode(DriverContext*, std::uint8_t*, int*) { return false; }
void ServerSyncClearSavedInfo(DriverContext*) {}
int UserCodeInitialise(DriverContext*) { return 1; }
void PluginSetCapability(DriverContext*, int) {}

}  // namespace zema
