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

int InstallInitPrinter(HANDLE printer, std::uint8_t* output, int type) {
  return InstallInitPrinterWithInfo(printer, output, type, nullptr, nullptr, nullptr);
}

int InstallInitPrinterWithInfo(HANDLE printer, std::uint8_t* output, int type, const PRINTER_INFO_2W* info,
                               const DRIVER_INFO_2W* driver2, const DRIVER_INFO_3W* driver3) {
  // A re-initialisation (type 1) never takes the printer's stored default devmode; type 5 reloads
  // the stored settings.
  std::uint32_t mode = (type == 1 ? 3u : 1u) | kModeNoSettingsLock | kModeNoAdminCheck;
  if (type == 5) mode |= kModeLoadStoredSettings;
  DriverContext* context = driver2 && driver3
                               ? ContextOpenModeWithInfo(printer, printer, mode, kClassSheets, info, driver2, driver3)
                               : ContextOpenMode(printer, printer, mode, kClassSheets);
  if (!context) return 0;
  const bool local = type == 0 || type == 1 || type == 5;
  if (local) {
    PrnDataWritePrinterName(printer, info);
    PrnDataWriteDriverFiles(printer, context);
  }
  if ((type == 0 || type == 5) && output) {
    std::memcpy(output, ContextGetDevmode(context), DevmodeGetSize());
  }
  ContextCloseMode(context, kReleaseKeepFonts);
  return 1;
}

bool InstallSystemIniHasWork(const char16_t*) { return false; }
bool InstallDriverIniHasWork(const char16_t*, HANDLE) { return false; }
bool InstallSystemIniHasPrinterWork(HANDLE) { return false; }

bool InstallIsBatchInstallDone(HANDLE printer) {
  DWORD type = 0, value = 0, needed = 0;
  return GetPrinterDataW(printer, const_cast<LPWSTR>(u"BatchInstallDone"), &type, reinterpret_cast<BYTE*>(&value),
                         sizeof value, &needed) == ERROR_SUCCESS &&
         needed == sizeof value && value != 0;
}

int InstallSetBatchInstallDone(const char16_t* ini, const char16_t* section, int value) {
  const std::u16string text = SysAnsiToWideText(std::to_string(value));
  IniWriteString(section, u"BatchInstallDone", text.c_str(), ini);
  return 1;
}

bool InstallRefreshModelListIni(DriverContext*) { return true; }
int InstallApplyFirstRunDefaults(DriverContext*, std::uint32_t) { return 1; }
void InstallCopyDriverIniLists(HANDLE, int, DriverContext*, const PRINTER_INFO_2W*, const DRIVER_INFO_2W*,
                               const DRIVER_INFO_3W*) {}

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
void BidiGetPrintNotification(DriverContext*, int) {}

}  // namespace zema
