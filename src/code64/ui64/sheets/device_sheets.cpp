// The device property sheets: the common component's callback for the printer's own settings,
// reason by reason. The printer is published to the directory at every callback.
#include "clients/install_services.h"
#include "storage/package_import.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "system/services.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "clients/tab_page_plugin.h"
#include "entry/entry_frame.h"
#include "install/driver_ini_lists.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/system_ini.h"
#include "install/user_setup.h"
#include "modules/build_features.h"
#include "sheets/device_defaults.h"
#include "sheets/sheet_common.h"
#include "sheets/sheet_entries.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"
#include "storage/settings_file.h"

namespace zema::ui {
namespace {

constexpr std::uint32_t kMergeDeviceSheet = 0x400000A;
constexpr std::uint32_t kJobCodeNetworkKeyField = 0x2000;
constexpr int kBuildTabPagePlugins = 8;

void SetSheetBytes(DriverContext* context, const DEVICEPROPERTYHEADER& header) {
  ContextSetUserDefaultOn(context);
  ContextSetDeviceSheetOn(context);
  if (header.Flags & DPS_NOPERMISSION)
    ContextSetNoPermissionOn(context);
  else
    ContextSetNoPermissionOff(context);
}

// INIT up to the devmode merge; false when the sheet cannot start (context released).
bool Init(PPROPSHEETUI_INFO info, const DEVICEPROPERTYHEADER& header, const UiEntryInfo& records) {
  DriverContext* context = UiEntryOpen(header.hPrinter, kClassSheets, records);
  if (!context) return false;
  if (!context->image) {
    ContextRelease(context, kReleaseDestroy);
    return false;
  }
  SheetCheckDevmode(context);
  if (SysIsPrinterRenamed(header.hPrinter, records.printer_info)) {
    InstallRenamePrinter(context);
    if (InstallEnsureUserSetup(context->printer, kUserSetupNormal, records.printer_info, records.driver2,
                               records.driver3) != 1) {
      SheetTellUserSetupFailed(context, kPropertiesSetupMessages);
      ContextClose(context);
      return false;
    }
  }
  SheetApplySettingsFolderIni(context);
  SheetSetEnvironmentBytes(context, records.driver3);
  if (ContextGetEnvFlag(context, EnvFlag::RemotePrinter) != 1 && BidiIniGetFlag(context)) BidiIniImportSection(context);
  BidiRequestUpdate(context, nullptr);
  if (SysIsPerUserMode())
    ContextSetOsKindNt5(context);
  else
    ContextSetOsKindNt4(context);
  SetSheetBytes(context, header);
  ContextSetEnvFlag(context, EnvFlag::QuilletInstalled, SysIsCompanionAppInstalled(kCompanionJobBinding, context) ? 1 : 0);
  ContextSetEnvFlag(context, EnvFlag::PreviewInstalled, SysIsCompanionAppInstalled(kCompanionPreview, context) ? 1 : 0);
  UserCodeQueryProvider(context);
  if (IsFeatureLevel(0)) JobCodeFetchFields(context, kJobCodeNetworkKeyField);
  if (ContextGetEnvFlag(context, EnvFlag::NoPermission) == 0 && ContextGetEnvFlag(context, EnvFlag::BidiQueried) == 0)
    InstallRefreshPresetsOnce(context, 2);
  if (!DevmodeValidateAndMerge(context, nullptr, kMergeDeviceSheet)) {
    ContextClose(context);
    return false;
  }
  info->UserData = reinterpret_cast<ULONG_PTR>(context);
  return true;
}

void StartSheet(DriverContext* context, const DEVICEPROPERTYHEADER& header, PPROPSHEETUI_INFO info) {
  SheetOpenHelp(context);
  InstallApplyLocaleCountry(context);
  SetSheetBytes(context, header);
  UiWork* work = context->work;
  work->sheet_permitted = (header.Flags & DPS_NOPERMISSION) ? 0 : 1;
  work->sheet_service = info->pfnComPropSheet;
  work->sheet_handle = info->hComPropSheet;
  work->sheet_committed = 0;
  work->sheet_kind = kDeviceSheet;
  SheetAddPages(context, kDeviceSheet);
  if (SysIsBuildFeatureOn(kBuildTabPagePlugins) && IsFeatureLevel(3)) PluginLoadTabPage(context);
}

// The device pages and their dialogs also show settings that live in the settings INI (the
// Utility page's image-overlay job, the image-overlay dialog's entry and direction, the
// printer-action dialog's actions): they are written with the device settings, so the next
// sheet and the next job read what OK confirmed. False when a write failed.
bool SaveDevicePageIniItems(DriverContext* context) {
  bool written = true;
  const PageTable* pages = ContextPages(context);
  for (int p = 0; pages && p < pages->count; ++p) {
    const UiPage& page = pages->rows[p];
    if (!SheetKeepsDevicePage(page)) continue;
    for (int c = 0; c < page.control_count; ++c) {
      ModelItem* item = page.controls[c].item;
      if (item && PrnDataSaveIniItem(context->printer, context, item) == 0) written = false;
    }
  }
  return written;
}

void Finish(PPROPSHEETUI_INFO info, DriverContext* context) {
  if (SysIsBuildFeatureOn(kBuildTabPagePlugins) && IsFeatureLevel(3)) PluginUnloadTabPage(context);
  if (context->work->sheet_accepted) {
    // The device half of a confirmed sheet: the network key to the job-code store (emptied in
    // the store and on the page when it was cleared), the device sections, the preset refresh.
    PrnDataApplyDeviceSettings(context);
    const bool ini_kept = SaveDevicePageIniItems(context);
    if (PrnDataIsSaveDeviceSetup(context)) {
      SettingsFileSaveDeviceSetup(context);
      SettingsFileWritePrnSection(nullptr, 8, context);
    }
    if (BidiCanWriteFlag(context)) BidiIniDeleteSection(context);
    // The sheet's devmode settings go to the printer's default devmode; a printer that refuses
    // them, or a settings INI that could not be written, ends the sheet without success, so
    // nobody is told they were kept.
    const bool defaults_kept = (!context->work->sheet_permitted || SheetStoreDeviceDefaults(context)) && ini_kept;
    SheetSetResult(info, context, defaults_kept ? CPSUI_OK : CPSUI_CANCEL);
  } else {
    info->Result = CPSUI_CANCEL;
  }
  SheetCloseHelp(context);
  context->work->sheet_service = nullptr;
  context->work->sheet_handle = nullptr;
  ContextClose(context);
  info->UserData = 0;
}

void Publish(HANDLE printer) {
  PRINTER_INFO_7W publish{};
  publish.dwAction = DSPRINT_UPDATE;
  SetPrinterW(printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);  // an unpublished printer refuses; no matter
}

}  // namespace

LONG UiDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  const auto* header = info ? reinterpret_cast<const DEVICEPROPERTYHEADER*>(info->lParamInit) : nullptr;
  if (!header) return -1;
  if (!SheetHandlesReason(info->Reason)) return 1;
  HANDLE printer = header->hPrinter;
  const bool destroy = info->Reason == PROPSHEETUI_REASON_DESTROY;
  UiEntryInfo records;
  UiEntryBegin(printer, &records);
  LONG answer = -1;
  // DESTROY runs without the user set-up, and releases the sheet's context whatever happens.
  const bool frame_ok =
      destroy || (records.printer_info && UiEntryUserSetup(printer, kUserSetupNormal, true, records) == 1);
  if (!frame_ok && info->Reason == PROPSHEETUI_REASON_INIT && records.printer_info)
    SheetTellUserSetupFailed(printer, records, kPropertiesSetupMessages);
  if (frame_ok && (info->Reason != PROPSHEETUI_REASON_INIT || Init(info, *header, records))) {
    if (auto* context = reinterpret_cast<DriverContext*>(info->UserData)) {
      Publish(printer);
      if (info->Reason == PROPSHEETUI_REASON_INIT) {
        StartSheet(context, *header, info);
        answer = 1;
      } else if (destroy) {
        Finish(info, context);
        answer = 1;
      } else {
        SheetAnswerCommonReason(info, param, header->pszPrinterName, &answer);
      }
    }
  }
  UiEntryEnd(printer, &records);
  return answer;
}

}  // namespace zema::ui
