// The commit of a confirmed property sheet (OK or Apply): job-code values to the job-code store,
// derived devmode fields, the result devmode for the caller, the stored item sections, and the
// directory publication of a changed printer.
#include "clients/install_services.h"
#include "storage/package_import.h"
#include "clients/outside_clients.h"
#include "clients/sheet_services.h"
#include "context/context_open.h"
#include "context/context_parts.h"
#include "context/driver_context.h"
#include "system/services.h"
#include "devmode/byte_fields.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"
#include "devmode/common_block.h"
#include "devmode/devmode_convert.h"
#include "devmode/devmode_merge.h"
#include "devmode/field_apply.h"
#include "devmode/handed_out.h"

namespace zema {
namespace {

constexpr int kBuildSwitchSecureAuth = 21;
constexpr int kRefreshDevice = 3;
constexpr int kRefreshDocument = 4;
constexpr std::uint32_t kFieldsOffset = 72;
constexpr std::uint32_t kCollateOffset = 100;

bool IsDeviceSheet(DriverContext* context) { return ContextGetDeviceSheet(context) != 0; }

// Collation of a devmode handed out: from the sort item when the model offers a choice.
void SetCollate(DriverContext* context, std::uint8_t* devmode, bool sort_choices) {
  std::uint32_t fields = ReadField<std::uint32_t>(devmode, kFieldsOffset);
  std::int16_t collate = 0;
  if (sort_choices) {
    fields |= DM_COLLATE;
    collate = ItemGetValue(context, item::zdmFuncSelectSort, nullptr) != 0 ? 1 : 0;
  } else {
    fields &= ~static_cast<std::uint32_t>(DM_COLLATE);
  }
  WriteField(devmode, kFieldsOffset, fields);
  WriteField(devmode, kCollateOffset, collate);
}

}  // namespace

int PrnDataSaveDeviceSection(DriverContext* context, int refresh_mode) {
  UserCodeSave(context);
  DevmodeRefreshFromItems(context->working_devmode, context, refresh_mode);
  return PrnDataStoreDeviceSection(context);
}

int PrnDataSaveDeviceSettings(DriverContext* context) { return PrnDataSaveDeviceSection(context, kRefreshDevice); }

int DevmodeWriteResult(DriverContext* context) {
  UiWork* work = context->work;
  const std::uint32_t fmode = work->fmode;
  if (!(fmode & (DM_UPDATE | DM_COPY))) return 1;
  if (fmode & DM_COPY) DevmodeExportCommonCaps(context);
  // Nothing secret leaves in a devmode handed out: every job-code text and every secret item is
  // emptied first, and the devmode handed out is cleared of them again whatever it took from
  // the caller's.
  JobCodeClearItems(context, kJobCodeCommitFields);
  const bool sort_choices = ItemHasSortChoices(context);
  std::uint8_t* in = work->caller_devmode_in;
  std::uint8_t* out = work->caller_devmode_out;
  if ((fmode & DM_COPY) || (work->caller_class & kClassDocumentNoUi)) {
    DevmodeMerge(context, in, out);
    if (!out) return 1;
    DevmodeHandOut(context, out);
    // The caller's devmode is read for no more than the merge could take of it.
    const std::uint8_t* usable = DevmodeUsableInput(in, 0);
    const bool keep_caller_collate = sort_choices && usable &&
                                     (ReadField<std::uint32_t>(usable, kFieldsOffset) & DM_COLLATE) &&
                                     (SysIsWin2000BeforeSp4() || ContextGetUserDefault(context) != 1);
    if (!keep_caller_collate) SetCollate(context, out, sort_choices);
    return 1;
  }
  if (out) {
    DevmodeMerge(context, in, out);
    DevmodeHandOut(context, out);
  }
  SetCollate(context, context->working_devmode, sort_choices);
  return 1;
}

int DevmodeWriteResultAndSave(DriverContext* context) {
  DevmodeWriteResult(context);
  return PrnDataSaveUserSections(context);
}

int DevmodeRefreshAndSave(DriverContext* context, int refresh_mode) {
  DevmodeRefreshFromItems(context->working_devmode, context, refresh_mode);
  return DevmodeWriteResultAndSave(context);
}

int DevmodeSaveDocumentSettings(DriverContext* context) { return DevmodeRefreshAndSave(context, kRefreshDevice); }

int PrnDataApplyDeviceSettings(DriverContext* context) {
  if (!context || !context->work) return 0;
  if (!IsDeviceSheet(context)) {
    JobCodeOpen(context);
    JobCodeWriteFields(context, kJobCodeDocumentFields);
    JobCodeReadFields(context, kJobCodeUserCodeField);
    JobCodeClose(context);
    return DevmodeRefreshAndSave(context, kRefreshDocument);
  }
  JobCodeOpen(context);
  if (ItemGetAuthTextsPresent(context, 4)) {
    JobCodeWriteFields(context, kJobCodeNetworkKeyField);
  } else {
    // An emptied key is written too, which clears it in the store.
    ItemDescSetString(context, ItemFind(context, item::wdmAuthenticationNetworkKey), u"");
    JobCodeWriteFields(context, kJobCodeNetworkKeyField);
    context->work->text_buffer[0] = u'\0';
    SheetClearNetworkKeyControl(context);
  }
  if (!SysIsBuildFeatureOn(kBuildSwitchSecureAuth) && ItemGetValue(context, item::zdmPrnFuncAuthenticationMode, nullptr) == 0)
    ItemSetValue(context, item::zdmPrnFuncAuthenticationSecureMode, 0);
  JobCodeClose(context);
  InstallRefreshPresetsOnce(context, 1);
  return PrnDataSaveDeviceSettings(context);
}

int PrnDataCommitDeviceSettings(DriverContext* context) {
  if (!context || !context->work) return 0;
  const std::uint8_t ui_mode_change = ContextGetUiModeChange(context);
  context->work->committing = 1;
  const int result = PrnDataApplyDeviceSettings(context);
  DevmodeFreeSavedCopy(context);
  DevmodeMakeSavedCopy(context);
  JobCodeFetchFields(context, kJobCodeCommitFields);
  ContextSetUiModeChange(context, ui_mode_change);
  if (SheetHasResultCallback(context)) {
    if (IsDeviceSheet(context)) {
      PRINTER_INFO_7W publish{};
      publish.dwAction = DSPRINT_UPDATE;
      SetPrinterW(context->printer, 7, reinterpret_cast<LPBYTE>(&publish), 0);  // unpublished printers refuse
      SheetSetResultOk(context);
    } else if (context->work->fmode & (DM_UPDATE | DM_COPY)) {
      SheetSetResultOk(context);
    }
  }
  return result;
}

}  // namespace zema
