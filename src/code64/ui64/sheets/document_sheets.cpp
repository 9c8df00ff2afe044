// The document property sheets: the common component's callback for the settings of one job,
// reason by reason, and what is written back when the sheet closes.
#include <cstring>

#include "clients/install_services.h"
#include "storage/package_import.h"
#include "clients/outside_clients.h"
#include "clients/server_sync_pending.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "system/services.h"
#include "texts/messages.h"
#include "devmode/devmode_merge.h"
#include "context/devmode_sizes.h"
#include "devmode/private_devmode.h"
#include "entry/entry_frame.h"
#include "install/driver_ini_lists.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/system_ini.h"
#include "install/user_setup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "modules/build_features.h"
#include "pages/page_dialog.h"
#include "sheets/sheet_common.h"
#include "sheets/sheet_entries.h"
#include "sheets/sheet_start.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"
#include "storage/settings_file.h"

namespace zema::ui {
namespace {

constexpr std::uint32_t kMergeSheet = 0x2000000;
constexpr std::uint32_t kMergeSheetNotified = 0x2400000;
constexpr int kJobCodeUserNameField = 9;

// Whether the device's default trays still wait to be applied: not yet confirmed (ex flag) and
// the stored device state current (bidi flag).
struct TrayState {
  bool ex = false;
  bool bidi = false;
  bool Pending() const { return !ex && bidi; }
};

TrayState ReadTrayState(DriverContext* context) {
  TrayState state;
  state.ex = BidiIsExFlagOn(context);
  state.bidi = BidiIsStateCurrent(context);
  return state;
}


void CloseContext(DriverContext* context) {
  if (context->work) {
    MemFree(context->work->bidi_defaults);
    context->work->bidi_defaults = nullptr;
    context->work->sheet_service = nullptr;
    context->work->sheet_handle = nullptr;
    context->work->caller_devmode_in = nullptr;
    context->work->caller_devmode_out = nullptr;
  }
  ContextClose(context);
}

// Steps of INIT after the context opened; false when the sheet cannot start (context closed).
bool PrepareContext(DriverContext* context, const DOCUMENTPROPERTYHEADER& header, const UiEntryInfo& records) {
  SheetCheckDevmode(context);
  const bool renamed = SysIsPrinterRenamed(header.hPrinter, records.printer_info) != 0;
  if (renamed) InstallRenamePrinter(context);
  if (SysIsBuildFeatureOn(7)) ServerSyncApplyPending(header.hPrinter, records.printer_info, records.driver2, records.driver3);
  if (renamed && InstallEnsureUserSetup(context->printer, kUserSetupNormal, records.printer_info, records.driver2,
                                        records.driver3) != 1) {
    // The user's copy of a renamed printer's settings is made only here: say why the sheet
    // does not open, as the first step does for a printer that kept its name.
    SheetTellUserSetupFailed(context, kPreferencesSetupMessages);
    CloseContext(context);
    return false;
  }
  SheetApplySettingsFolderIni(context);
  SheetSetEnvironmentBytes(context, records.driver3);
  std::uint32_t merge = kMergeSheet;
  if (IsFeatureLevel(1) && ContextGetUiModeChange(context) == 0) {
    BidiGetPrintNotification(context, 1);
    merge = kMergeSheetNotified;
  }
  if (ContextGetEnvFlag(context, EnvFlag::RemotePrinter) != 1 && BidiIniGetFlag(context)) BidiIniImportSection(context);
  BidiCheckOnOpen(context, nullptr);
  const TrayState trays = ReadTrayState(context);
  if (trays.Pending()) {
    BidiApplyDefaultTrays(context);
    context->work->bidi_defaults = static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetWorkSize()));
    if (!context->work->bidi_defaults) {
      CloseContext(context);
      return false;
    }
  }
  const SheetFlagAnswers answers = SheetSetContextFlags(context, header.fMode, FlagsFor::DocumentSheet);
  const bool may_change = ContextGetEnvFlag(context, EnvFlag::NoPermission) == 0;
  if (SysIsWin2000BeforeSp4()) {
    if (may_change && PrnDataWriteItem(context->printer, context, ItemFind(context, item::zdmSourceOptionTypeDuplex)))
      InstallRefreshPresetsOnce(context, 0, ui::PageOpenSubDialog);
  } else if (ContextGetUserDefault(context) == 1 && may_change) {
    InstallRefreshPresetsOnce(context, 0, ui::PageOpenSubDialog);
  }
  if (!DevmodeValidateAndMerge(context, reinterpret_cast<const std::uint8_t*>(header.pdmIn), merge | header.fMode)) {
    CloseContext(context);
    return false;
  }
  SheetReapplyFlags(context, answers);
  return true;
}

// The sheet's first callback: the context opened and prepared, the pages added.
LONG Init(PPROPSHEETUI_INFO info, const DOCUMENTPROPERTYHEADER& header, const UiEntryInfo& records) {
  // The result devmode is written into the caller's buffer when the sheet closes: a buffer
  // smaller than the driver's devmode is refused before anything is shown.
  if (header.pdmOut && (header.fMode & (DM_UPDATE | DM_COPY)) && header.cbOut < DevmodeGetSize()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -1;
  }
  DriverContext* context = UiEntryOpen(header.hPrinter, kClassSheets, records);
  if (!context) return -1;
  if (!context->image) {
    ContextRelease(context, kReleaseDestroy);
    return -1;
  }
  if (!PrepareContext(context, header, records)) return -1;
  info->UserData = reinterpret_cast<ULONG_PTR>(context);
  return 0;
}

// Card authentication follows the job-code library's session while a prompt is shown.
void CommonStep(DriverContext* context, const DOCUMENTPROPERTYHEADER& header) {
  if (IsFeatureLevel(0) && (header.fMode & DM_PROMPT) &&
      ItemGetValue(context, item::zdmPrnFuncAuthenticationMode, nullptr) != 0)
    ItemSetValue(context, item::zdmFuncSelectCardAuthentication, JobCodeIsCardAuthentication(context) ? 1 : 0);
}

void StartSheet(PPROPSHEETUI_INFO info, DriverContext* context, const DOCUMENTPROPERTYHEADER& header) {
  SheetOpenHelp(context);
  InstallApplyLocaleCountry(context);
  UiWork* work = context->work;
  if (ReadTrayState(context).Pending() && work->bidi_defaults) {
    BidiApplyDefaultTrays(context);
    std::memcpy(work->bidi_defaults, context->working_devmode, DevmodeGetWorkSize());
  } else {
    MemFree(work->bidi_defaults);
    work->bidi_defaults = nullptr;
  }
  work->caller_devmode_in = reinterpret_cast<std::uint8_t*>(header.pdmIn);
  work->caller_devmode_out = reinterpret_cast<std::uint8_t*>(header.pdmOut);
  work->fmode = header.fMode;
  work->sheet_service = info->pfnComPropSheet;
  work->sheet_handle = info->hComPropSheet;
  work->sheet_committed = 0;
  work->sheet_kind = kDocumentSheet;
  SheetAddPages(context, kDocumentSheet);
}

void WriteJobCodeFields(DriverContext* context) {
  JobCodeOpen(context);
  if (IsFeatureLevel(0)) {
    JobCodeWriteFields(context, 0x409E);
    const int present = ItemGetAuthTextsPresent(context, 3);
    if (!(present & 1)) {
      JobCodeDeleteField(context, kJobCodeUserNameField);
      ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationUserName), u"");
    }
    if (!(present & 2)) {
      ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationPassword), u"");
      JobCodeWriteFields(context, 0x1000);
    }
  } else {
    JobCodeWriteFields(context, kJobCodeInstallFields);
  }
  JobCodeReadFields(context, kJobCodeUserCodeField);
  JobCodeClose(context);
}

void WriteBack(PPROPSHEETUI_INFO info, DriverContext* context) {
  UiWork* work = context->work;
  const TrayState trays = ReadTrayState(context);
  if (work->sheet_accepted) {
    WriteJobCodeFields(context);
    if (work->fmode & (DM_UPDATE | DM_COPY)) DevmodeSaveDocumentSettings(context);
    if (trays.Pending()) BidiStoreExFlagOn(context);
    if (PrnDataIsSaveDeviceSetup(context)) {
      SettingsFileSaveDeviceSetup(context);
      SettingsFileWritePrnSection(nullptr, 8, context);
    }
    SheetSetResult(info, context, CPSUI_OK);
  } else if (SysIsPerUserMode() && work->sheet_committed) {
    if (trays.Pending()) BidiStoreExFlagOn(context);
    SheetSetResult(info, context, CPSUI_OK);
  } else if (!trays.Pending()) {
    info->Result = CPSUI_CANCEL;
  } else {
    // The device's default trays applied at INIT are kept in the stored settings even though
    // the person cancelled, so they are applied once; but a cancelled sheet stays cancelled:
    // the caller's devmode is not written and the answer is not OK.
    if (work->bidi_defaults) {
      std::memcpy(context->working_devmode, work->bidi_defaults, DevmodeGetWorkSize());
      work->caller_devmode_out = nullptr;
      DevmodeSaveDocumentSettings(context);
    }
    BidiStoreExFlagOn(context);
    info->Result = CPSUI_CANCEL;
  }
}

}  // namespace

LONG UiDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info ? info->lParamInit : param);
  if (!header) return -1;
  HANDLE printer = header->hPrinter;
  if (!info) {
    if (!header->fMode || !header->pdmOut) return DocPropsNoUi(header, nullptr, false);
    UiEntryInfo records;
    UiEntryBegin(printer, &records);
    LONG answer = -1;
    if (records.printer_info && UiEntryUserSetup(printer, kUserSetupNormal, true, records) == 1)
      answer = DocPropsNoUi(header, &records, SysIsPrinterRenamed(printer, records.printer_info) != 0);
    UiEntryEnd(printer, &records);
    return answer;
  }
  if (!SheetHandlesReason(info->Reason)) return 1;
  UiEntryInfo records;
  UiEntryBegin(printer, &records);
  auto* context = reinterpret_cast<DriverContext*>(info->UserData);
  const bool frame_ok =
      records.printer_info && UiEntryUserSetup(printer, kUserSetupNormal, true, records) == 1;
  LONG answer = -1;
  if (!frame_ok) {
    if (info->Reason == PROPSHEETUI_REASON_INIT && records.printer_info)
      SheetTellUserSetupFailed(printer, records, kPreferencesSetupMessages);
    // The sheet's context is released at DESTROY whatever else fails.
    if (info->Reason == PROPSHEETUI_REASON_DESTROY && context) {
      CloseContext(context);
      info->UserData = 0;
    }
  } else if (info->Reason == PROPSHEETUI_REASON_INIT && Init(info, *header, records) < 0) {
    answer = -1;
  } else if ((context = reinterpret_cast<DriverContext*>(info->UserData)) != nullptr) {
    CommonStep(context, *header);
    if (info->Reason == PROPSHEETUI_REASON_INIT) {
      StartSheet(info, context, *header);
      answer = 1;
    } else if (info->Reason == PROPSHEETUI_REASON_DESTROY) {
      WriteBack(info, context);
      SheetCloseHelp(context);
      CloseContext(context);
      info->UserData = 0;
      answer = 1;
    } else {
      SheetAnswerCommonReason(info, param, header->pszPrinterName, &answer);
    }
  }
  UiEntryEnd(printer, &records);
  return answer;
}

}  // namespace zema::ui
