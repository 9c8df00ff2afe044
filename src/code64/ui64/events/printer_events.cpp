// DrvPrinterEvent and DrvUpgradePrinter: the printer's stored settings follow what happened to it
// (a connection added or deleted, the printer initialised or deleted, its driver replaced). The
// work runs as the spooler itself; the client's identity is back before the export returns.
#include "events/printer_events.h"

#include <string>
#include <vector>

#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "items/item_ids.h"
#include "system/services.h"
#include "entry/entry_frame.h"
#include "entry/install_progress.h"
#include "events/event_printer.h"
#include "install/driver_ini_lists.h"
#include "install/install_init.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/setup_journal.h"
#include "install/system_ini.h"
#include "install/user_setup.h"
#include "items/item_access.h"
#include "modules/build_features.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "winsim/spooler.h"

namespace zema::ui {
namespace {

// Job-code fields of the user that go with a deleted connection, and the driver-information
// fields that go with a deleted printer.
constexpr int kConnectionFields[] = {2, 3, 4, 5, 8, 9, 10};
constexpr int kDriverInfoFields[] = {256, 257, 258};

// Build features: the settings mutex around the initialisation of a connection, and the copy of
// the pop-up setting of the install INI files.
constexpr int kFeatureServerSync = 7;
constexpr int kFeaturePopupCopy = 24;

template <std::size_t N>
void DeleteJobCodeFields(DriverContext* context, const int (&fields)[N]) {
  JobCodeOpen(context);
  for (int field : fields) JobCodeDeleteField(context, field);
  JobCodeClose(context);
}

BOOL AddConnection(const char16_t* name) {
  EventPrinter printer;
  if (!printer.Open(name, {kAccessAll, kAccessRead})) return FALSE;
  printer.FetchAll();
  const HANDLE handle = printer.handle();
  const bool full = printer.full();
  BOOL result = TRUE;
  {
    SpoolerSelf as_spooler;
    InstallInProgress installing;
    installing.Begin();
    {
      const bool locked = SysIsBuildFeatureOn(kFeatureServerSync) != 0;
      if (locked) SysLockSettings(nullptr);
      if (SysIsBuildFeatureOn(kFeaturePopupCopy)) EventCopyPopupSettings(printer);
      const int initialised = full ? InstallInitPrinterWithInfo(handle, nullptr, 2, printer.info(), printer.driver2(),
                                                                printer.driver3())
                                   : InstallInitPrinter(handle, nullptr, 2);
      if (!initialised) result = FALSE;
      if (locked) SysUnlockSettings(nullptr);
    }
    installing.End();
    if (result) {
      const int stamped = full ? InstallStampInstallTimeWithInfo(handle, 1, 0, printer.driver3()->pDriverPath,
                                                                 printer.info())
                               : InstallStampInstallTime(handle, 1, 0);
      if (!stamped) result = FALSE;
    }
    if (result && InstallCopyPresetFilesToUser(handle, printer.info())) {
      const int upgraded = full ? InstallUpgradeUserSettingsWithInfo(handle, 1, printer.info(), printer.driver2(),
                                                                     printer.driver3())
                                : InstallUpgradeUserSettings(handle, 1);
      if (upgraded && printer.info()) {
        const int failed = full ? InstallCopyPresetListsToUserWithInfo(handle, printer.info(), printer.driver2(),
                                                                       printer.driver3())
                                : InstallCopyPresetListsToUser(handle, printer.info());
        if (failed == 1) result = FALSE;
      }
    }
    EventCleanupCsr(printer, 1);
  }
  return result;
}

// Opens the printer with the widest access the caller has; false when none is granted.
bool OpenForDelete(EventPrinter& printer, const char16_t* name) {
  if (!printer.Open(name, {kAccessAll, kAccessServerAll, kAccessUse})) return false;
  printer.FetchAll();
  return true;
}

BOOL DeleteConnection(const char16_t* name) {
  EventPrinter printer;
  if (!OpenForDelete(printer, name)) return TRUE;
  SpoolerSelf as_spooler;
  DriverContext* context = printer.OpenContext(0);
  if (!context) return TRUE;
  // The user code goes with the connection: out of the devmode and out of the job-code store.
  if (ModelItem* user_code = ItemFind(context, item::zdmUserCode)) ItemDescSetString(context, user_code, u"");
  DeleteJobCodeFields(context, kConnectionFields);
  const char16_t* ini = PathGetSettingsIni(context);
  const char16_t* section = ContextGetPrinterSection(context);
  if (ini && *ini) {
    InstallSetBatchInstallDone(ini, section, 0);
    IniWriteString(section, u"DrvInstVersion", u"", ini);
  }
  ContextClose(context);
  return TRUE;
}

BOOL Initialize(const char16_t* name) {
  EventPrinter printer;
  if (!printer.Open(name, {kAccessAll})) return FALSE;
  printer.FetchAll();
  const HANDLE handle = printer.handle();
  BOOL result = TRUE;
  SpoolerSelf as_spooler;
  InstallInProgress installing;
  installing.Begin();
  if (!InstallIsBatchInstallDone(handle)) {
    const bool per_user = SysIsPerUserMode() != 0;
    if (per_user && SysIsBuildFeatureOn(kFeaturePopupCopy)) EventCopyPopupSettings(printer);
    if (!per_user || !InstallSystemIniHasPrinterWork(handle)) {
      int initialised;
      {
        // In per-user mode other users' processes may be at the same settings.
        if (per_user) SysLockSettings(nullptr);
        initialised = printer.full() ? InstallInitPrinterWithInfo(handle, nullptr, 1, printer.info(),
                                                                  printer.driver2(), printer.driver3())
                                     : InstallInitPrinter(handle, nullptr, 1);
        if (per_user) SysUnlockSettings(nullptr);
      }
      if (!initialised) {
        result = FALSE;
      } else {
        installing.End();
        const char16_t* driver_path = printer.driver3() ? printer.driver3()->pDriverPath : nullptr;
        if (!InstallStampInstallTimeWithInfo(handle, 1, 0, driver_path, printer.info())) result = FALSE;
      }
    }
  }
  EventCleanupCsr(printer, 0);
  return result;
}

BOOL Delete(const char16_t* name) {
  EventPrinter printer;
  if (!OpenForDelete(printer, name)) return TRUE;
  SpoolerSelf as_spooler;
  if (DriverContext* context = printer.OpenContext(0)) {
    DeleteJobCodeFields(context, kDriverInfoFields);
    ContextClose(context);
  }
  return TRUE;
}

}  // namespace

BOOL UiPrinterEvent(LPWSTR printer_name, INT event, DWORD, LPARAM) {
  switch (event) {
    case PRINTER_EVENT_ADD_CONNECTION: return AddConnection(printer_name);
    case PRINTER_EVENT_DELETE_CONNECTION: return DeleteConnection(printer_name);
    case PRINTER_EVENT_INITIALIZE: return Initialize(printer_name);
    case PRINTER_EVENT_DELETE: return Delete(printer_name);
    default: return TRUE;
  }
}

bool UiFinishPrinterSetUp(HANDLE printer, const PRINTER_INFO_2W* info) {
  if (!info || !info->pPrinterName || SysIsConnectionInfo(info)) return false;
  const bool complete = InstallIsSetUpComplete(printer);
  if (complete && info->pDevMode) return false;
  std::u16string name = info->pPrinterName;
  // The set-up runs with the right to change the printer, which only an administrator's opening
  // has; anyone else's opening leaves the printer to the next administrator's.
  EventPrinter admin;
  if (!admin.Open(name.c_str(), {kAccessAll})) return false;
  // Without a devmode the set-up runs as the request for the printer's default below, which
  // answers the devmode it makes; the initialisation would make it and throw it away.
  if (!complete && info->pDevMode && !Initialize(name.data())) return true;
  if (info->pDevMode) return true;
  LONG size = 0;
  if (UiConvertDevMode(name.data(), nullptr, nullptr, &size, CDM_DRIVER_DEFAULT) || size < static_cast<LONG>(sizeof(DEVMODEW)))
    return true;
  std::vector<BYTE> devmode(static_cast<std::size_t>(size));
  if (!UiConvertDevMode(name.data(), nullptr, reinterpret_cast<PDEVMODEW>(devmode.data()), &size, CDM_DRIVER_DEFAULT))
    return true;
  PRINTER_INFO_8W global{reinterpret_cast<PDEVMODEW>(devmode.data())};
  SetPrinterW(admin.handle(), 8, reinterpret_cast<LPBYTE>(&global), 0);
  return true;
}

BOOL UiUpgradePrinter(DWORD level, LPBYTE info) {
  const auto* upgrade = reinterpret_cast<const DRIVER_UPGRADE_INFO_1W*>(info);
  EventPrinter printer;
  if (level != 1 || !upgrade || !printer.Open(upgrade->pPrinterName, {kAccessAll})) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  printer.FetchAll();
  BOOL result = FALSE;
  if (InstallEnsureUserSetup(printer.handle(), kUserSetupNormal, printer.info(), printer.driver2(),
                             printer.driver3()) == 1) {
    if (DriverContext* context = printer.OpenContext(0)) {
      result = PrnDataWriteDriverFiles(printer.handle(), context) ? TRUE : FALSE;
      ContextClose(context);
    }
  }
  EventCleanupCsr(printer, 2);
  return result;
}

}  // namespace zema::ui
