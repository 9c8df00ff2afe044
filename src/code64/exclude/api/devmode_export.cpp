#include "api/devmode_export.h"

#include <cstring>

#include "api/api_errors.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api/api_levels.h"
#include "api/api_printer.h"
#include "api/api_steps.h"
#include "api/devmode_steps.h"
#include "api/job_code_bridge.h"
#include "api/quality_data.h"
#include "api/setting_lookups.h"
#include "clients/bidi_client.h"
#include "clients/install_services.h"
#include "clients/outside_clients.h"
#include "context/context_open.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/devmode_merge.h"
#include "devmode/field_apply.h"
#include "devmode/handed_out.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
#include "storage/admin_defaults.h"
#include "storage/font_tables.h"
#include "storage/item_persistence.h"
#include "storage/package_import.h"
#include "storage/user_lists.h"
#include "system/memory.h"
#include "system/services.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace devmode_export {

constexpr std::int32_t kRequests = kRequestRebuild | kRequestDefaults | kRequestValidate;
constexpr int kNumericResolutions = 1;
// The resolution the fall-back takes: 600 x 600 dpi.
constexpr std::int32_t kFallbackDpi = 600, kFallbackBoth = 3;
// The API levels from which the print-notification and preset-refresh modifiers are read.
constexpr std::int32_t kNotificationLevel = 10, kPresetRefreshLevel = 11;
// The notification library is asked what the printer can tell, not what the user chose.
constexpr int kNotificationCapabilityOnly = 1;

// The modifiers a request honours: the bidirectional refresh (rebuild and defaults only), the
// print-notification capabilities from API level 10 and the preset list refreshed against the
// default package from level 11; a caller of a lower level knows nothing of those bits.
void RunModifiers(DriverContext* context, std::int32_t flags, bool bidi) {
  if (bidi && (flags & kRequestBidi) != 0) {
    if (BidiIniGetFlag(context)) BidiIniImportSection(context);
    if (BidiUpdateSilent(context) != 0) DrvApiApplyDefaultTrays(context);
  }
  if ((flags & kRequestNotification) != 0 && DrvApiGetLevel() >= kNotificationLevel)
    BidiGetPrintNotification(context, kNotificationCapabilityOnly);
  // This library's refresh never asks: presets the model no longer allows simply go.
  if ((flags & kRequestPresets) != 0 && DrvApiGetLevel() >= kPresetRefreshLevel)
    InstallRefreshPackagePresets(context, 0);
}

// The rebuild starts where the sheets and the jobs start: from the printer's stored default
// devmode (for a printer installed from a package, the package's settings), and from the model's
// defaults only when the printer keeps none of this model. Starting from the model's defaults
// would answer another printer than the one the user sees and prints with.
void StartFromPrinterDefault(DriverContext* context) {
  std::uint8_t* fresh = DevmodeCreateDefault(context, 0);
  if (!fresh) {
    DevmodeInitDefaults(context);
    return;
  }
  std::memcpy(context->working_devmode, fresh, DevmodeGetWorkSize());
  MemFree(fresh);
}

void Rebuild(DriverContext* context, HANDLE printer, std::int32_t flags) {
  DrvApiSetContextError(context, kApiErrorNone);
  const bool synced = IsFeatureLevel(2) && ItemIsDefaultLocked(context);
  if (synced) {
    PrnDataSyncDefaultSettings(context);
  } else {
    StartFromPrinterDefault(context);
    DrvApiSetOsKind(context);
    DrvApiPrepareRequest(context, flags);
    PrnDataFreeFontTables(context);
    PrnDataLoadForSheets(context);
  }
  RunModifiers(context, flags, true);
  if (synced) return;
  PrnDataLoadSettings(printer, 1, context);
  DrvJobCodeImport(context, kApiJobCodeFields);
  InstallApplyLocaleCountry(context);
  if (context->record != nullptr && context->record->sub_model == 1 && context->work != nullptr)
    ItemSetValue(context, item::dmPaperSize, context->work->def_paper);
  DrvApiApplyDevmode(context, nullptr);
}

void Defaults(DriverContext* context, HANDLE printer, std::int32_t flags) {
  DrvApiSetContextError(context, kApiErrorNone);
  PrnDataFreeFontTables(context);
  // The fresh defaults take the working devmode's place; without memory for them it stays.
  if (std::uint8_t* fresh = DevmodeCreateDefault(context, 0)) {
    std::memcpy(context->working_devmode, fresh, DevmodeGetWorkSize());
    MemFree(fresh);
  }
  PrnDataLoadForSheets(context);
  DrvApiPrepareRequest(context, flags);
  RunModifiers(context, flags, true);
  DrvApiNormalizeShift(context);
  DrvApiClearMarginsWhenOff(context);
  DrvJobCodeImport(context, kApiJobCodeFields);
  ContextSetTerminalServer(context, SysIsTerminalServer(printer));
  ContextSetAdministrator(context, SysIsAdmin());
  DrvApiApplyDevmode(context, nullptr);
}

void Validate(DriverContext* context, std::int32_t flags) {
  DrvApiPrepareRequest(context, flags);
  RunModifiers(context, flags, false);
  if (DrvGetResolutionListKind(context) == kNumericResolutions)
    DrvApiRunResolutionRules(context);
  if (DrvApiNeedsResolutionFallback(context)) {
    ItemSetValue(context, item::zdmDstResolutionW, kFallbackDpi);
    ItemSetValue(context, item::zdmDstResolutionH, kFallbackDpi);
    ItemSetValue(context, item::zdmDstResolutionBoth, kFallbackBoth);
    DevmodeRefreshFromItems(ContextGetDevmode(context), context, 3);
  }
  DrvApiApplyDevmode(context, nullptr);
  if (DrvApiIsApiMacro(context)) UserListSaveQuality(context, kApiQualitySet);
}

// The common frame of both exports: the handle's context with its printer reopened for the call.
// The caller holds the settings mutex, as every export on a handle does: an application may use
// one handle from several threads, and each call rewrites the context's settings and swaps its
// printer slots for the reopened printer.
template <class Work>
std::int32_t WithHandle(std::uint32_t handle, Work work) {
  DriverContext* context = DrvApiFindHandle(handle);
  if (context == nullptr) return -1;
  ApiPrinterScope printer(context);
  if (!printer.opened()) {
    DrvApiSetContextError(context, kApiErrorFailed);
    return -1;
  }
  if (context->work != nullptr) context->work->chapter_loaded = 0;
  return work(context);
}

}  // namespace devmode_export

int DrvApiRefreshDevmode(DriverContext* context, HANDLE printer, std::int32_t flags) {
  using namespace devmode_export;
  if ((flags & kRequestRebuild) != 0) {
    Rebuild(context, printer, flags);
  } else if ((flags & kRequestDefaults) != 0) {
    Defaults(context, printer, flags);
  } else if ((flags & kRequestValidate) != 0) {
    Validate(context, flags);
  } else {
    DrvApiSetContextError(context, kApiErrorUnknownRequest);
    return 0;
  }
  return 1;
}

void DrvApiCopyDevmodeOut(DriverContext* context, std::uint8_t* out) {
  const std::uint8_t* working = ContextGetDevmode(context);
  if (working == nullptr || out == nullptr) return;
  // Exactly the driver devmode's bytes, whatever the devmode merged before claimed of itself.
  std::memcpy(out, working, DevmodeGetSize());
  DevmodeHandOut(context, out);
}

}  // namespace zema

using namespace zema;

std::int32_t ZEMADrvGetDevmode(std::uint32_t handle, std::int32_t request, void* devmode) try {
  using namespace devmode_export;
  SettingsLock lock(nullptr);
  return WithHandle(handle, [&](DriverContext* context) -> std::int32_t {
    const std::int32_t mode = ItemGetNumber(context, item::zdmUIModeChange);
    if (!DrvApiRefreshDevmode(context, context->printer, request)) return -1;
    ItemSetValue(context, item::zdmUIModeChange, mode);
    DrvApiCopyDevmodeOut(context, static_cast<std::uint8_t*>(devmode));
    return static_cast<std::int32_t>(DevmodeGetSize());
  });
} catch (...) {
  return -1;
}

std::int32_t ZEMADrvGetDevmodeEx(std::uint32_t handle, std::int32_t request, void* devmode, const void* input) try {
  using namespace devmode_export;
  SettingsLock lock(nullptr);
  if ((request & kRequests) != 0) return ZEMADrvGetDevmode(handle, request, devmode);
  return WithHandle(handle, [&](DriverContext* context) -> std::int32_t {
    if (request != kRequestApplyInput) {
      DrvApiSetContextError(context, kApiErrorUnknownRequest);
      return -1;
    }
    if (input == nullptr) {
      DrvApiSetContextError(context, kApiErrorMissingBuffer);
      return -1;
    }
    DrvApiApplyDevmode(context, static_cast<const std::uint8_t*>(input));
    const std::int32_t mode = ItemGetNumber(context, item::zdmUIModeChange);
    DrvApiPrepareRequest(context, kRequestApplyInput);
    DrvApiNormalizeShift(context);
    DrvApiClearMarginsWhenOff(context);
    DrvJobCodeImport(context, kApiJobCodeFields);
    DrvApiApplyDevmode(context, nullptr);
    ItemSetValue(context, item::zdmUIModeChange, mode);
    DrvApiCopyDevmodeOut(context, static_cast<std::uint8_t*>(devmode));
    return static_cast<std::int32_t>(DevmodeGetSize());
  });
} catch (...) {
  return -1;
}
