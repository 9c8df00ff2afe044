// The document path without a sheet: the caller's devmode merged into the printer's settings and
// the result devmode written into the caller's buffer, with no window shown.
#include "clients/install_services.h"
#include "clients/server_sync_pending.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "install/driver_ini_lists.h"
#include "clients/outside_clients.h"
#include "install/model_list_ini.h"
#include "install/package_apply.h"
#include "install/package_load.h"
#include "install/settings_install_ini.h"
#include "install/system_ini.h"
#include "install/user_setup.h"
#include "modules/build_features.h"
#include "sheets/sheet_common.h"
#include "sheets/sheet_start.h"
#include "storage/printer_data.h"

namespace zema::ui {
namespace {

constexpr std::uint32_t kMergeNoSheet = 0x22000008;

void Close(DriverContext* context) {
  // The caller's buffers are the caller's: a cached context keeps no pointer to them.
  context->work->caller_devmode_in = nullptr;
  context->work->caller_devmode_out = nullptr;
  ContextClose(context);
}

}  // namespace

LONG DocPropsNoUi(DOCUMENTPROPERTYHEADER* header, const UiEntryInfo* records, bool name_changed) {
  const DWORD needed = DevmodeGetSize();
  if (header->fMode == 0 || !header->pdmOut) {
    header->cbOut = needed;
    return static_cast<LONG>(needed);
  }
  // Nothing is written into a buffer smaller than the result devmode: the caller learns the size.
  if ((header->fMode & (DM_UPDATE | DM_COPY)) && header->cbOut < needed) {
    header->cbOut = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return -1;
  }
  header->cbOut = needed;
  const UiEntryInfo none;
  const UiEntryInfo& info = records ? *records : none;
  DriverContext* context = UiEntryOpenMatch(header->hPrinter, kClassDocumentNoUi, header->fMode, info);
  if (!context) return -1;
  if (!context->image) {
    ContextRelease(context, kReleaseDestroy);
    return -1;
  }
  SheetCheckDevmode(context);
  UiWork* work = context->work;
  // The result is shaped by the input only when the caller offered one.
  work->caller_devmode_in = (header->fMode & DM_IN_BUFFER) ? reinterpret_cast<std::uint8_t*>(header->pdmIn) : nullptr;
  work->caller_devmode_out = reinterpret_cast<std::uint8_t*>(header->pdmOut);
  work->fmode = header->fMode;
  if (name_changed) InstallRenamePrinter(context);
  if (SysIsBuildFeatureOn(7)) ServerSyncApplyPending(header->hPrinter, info.printer_info, info.driver2, info.driver3);
  if (name_changed && info.printer_info &&
      InstallEnsureUserSetup(context->printer, kUserSetupNormal, info.printer_info, info.driver2, info.driver3) != 1) {
    Close(context);
    return -1;
  }
  const SheetFlagAnswers answers = SheetSetContextFlags(context, header->fMode, FlagsFor::NoSheet);
  if ((header->fMode & DM_MODIFY) && header->pdmIn) {
    if (!DevmodeValidateAndMerge(context, reinterpret_cast<const std::uint8_t*>(header->pdmIn),
                                 header->fMode | kMergeNoSheet)) {
      Close(context);
      return -1;
    }
    SheetReapplyFlags(context, answers);
  }
  if (header->fMode & (DM_UPDATE | DM_COPY)) DevmodeWriteResult(context);
  Close(context);
  return 1;
}

}  // namespace zema::ui
