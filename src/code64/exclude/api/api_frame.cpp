// The call order of the numeric settings API: level check, Enable, Init, Disable and the last
// error. Every export catches at its boundary and answers its failure value.
#include <cstring>

#include "api/api_errors.h"
#include "status/status_dispatch.h"
#include "api/api_exports.h"
#include "api/api_handles.h"
#include "api/api_levels.h"
#include "api/api_printer.h"
#include "api/api_steps.h"
#include "api/api_tables.h"
#include "clients/bidi_client.h"
#include "api/number_sets.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/devmode_merge.h"
#include "features/chapters/chapter_entries.h"
#include "items/item_ids.h"
#include "library/switches.h"
#include "system/memory.h"
#include "system/services.h"
#include "items/item_access.h"
#include "modules/module_registry.h"
#include "storage/ini_access.h"
#include "winsim/printer_ui.h"
#include "winsim/spooler.h"

namespace zema {
namespace {

constexpr int kCheckNameChars = 256;
constexpr int kEnableNameChars = 261;
constexpr std::uint32_t kNoLastError = 0xFFFFFFFF;

// The level the API INI file gives the printer; a missing or negative value gives the default.
std::int32_t ReadPrinterLevel(const char16_t* name) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name), &printer, nullptr)) printer = nullptr;
  char16_t path[MAX_PATH] = {};
  const bool have_path = DrvApiIniPath(printer, path, MAX_PATH) && path[0] != u'\0';
  if (printer) ClosePrinter(printer);
  std::int32_t level = -1;
  if (have_path) level = static_cast<std::int32_t>(IniReadInt(kApiSection, kApiLevelKey, -1, path));
  if (level < 0) level = ModelUsesCommonFeatures() ? kApiInitialLevel : 0;
  return level > kApiTopLevel ? kApiTopLevel : level;
}

// Asks the printer's driver for its current devmode, which brings the printer's default
// settings up to date. False only when memory runs out.
bool RefreshPrinterDefaults(HANDLE printer, char16_t* name) {
  const LONG size = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
  if (size <= 0) return true;
  void* block = MemAllocZero(static_cast<std::size_t>(size));
  if (!block) return false;
  DocumentPropertiesW(nullptr, printer, name, static_cast<DEVMODEW*>(block), nullptr, DM_OUT_BUFFER);
  MemFree(block);
  return true;
}

void CopyName(char16_t* target, const char16_t* name) {
  std::size_t at = 0;
  for (; at + 1 < static_cast<std::size_t>(kPrinterNameChars) && name[at] != u'\0'; ++at) target[at] = name[at];
  target[at] = u'\0';
}

// Step 7 of Enable: the kept name, the API state and the chapter list buffer.
bool PrepareWork(DriverContext* context, HANDLE printer, const char16_t* name) {
  UiWork* work = context->work;
  CopyName(SysIsVistaOrLater() && SysIsConnectionPrinter(printer) ? work->second_printer_name : work->printer_name, name);
  DrvApiState* state = DrvApiCreateState(context);
  if (!state) return false;
  work->api_state = state;
  BidiSetFailureRecorder(DrvApiRecordWinError);
  std::int64_t chapters = ItemGetValue(context, item::wdmChapterMax, nullptr);
  if (chapters < 0) chapters = 0;
  MemFree(work->chapter_list);
  work->chapter_list = MemAllocZero(static_cast<std::size_t>(chapters + 1) * kChapterEntryBytes);
  if (!work->chapter_list) return false;
  work->chapter_capacity = static_cast<std::uint32_t>(chapters + 1);
  work->chapter_loaded = 0;
  ModuleRequestDeferredLoad(context);
  return true;
}

std::uint32_t Enable(const char* ansi_name) {
  if (!ansi_name || !*ansi_name) return 0;
  ZEMADrvCheckAPIVer(ansi_name);
  {
    ApiLevelScope keep;
    DrvApiSetLevel(DrvApiGetPrinterLevel());
    DrvApiBuildSupportedSets();
  }
  char16_t name[kEnableNameChars + 1] = {};
  SysAnsiToWide(name, ansi_name, kEnableNameChars + 1);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name, &printer, nullptr) || !printer) return 0;
  DriverContext* context = nullptr;
  DrvApiHandle handle = 0;
  if (RefreshPrinterDefaults(printer, name) && (context = ContextOpen(printer, printer, kClassDriverApi))) {
    DrvApiNormalizeShift(context);
    if (!context->work || PrepareWork(context, printer, name)) {
      ContextInitEnvFlags(context);
      DrvApiSetOsKind(context);
      if (DrvApiEnsureOwnEntries(context)) {
        DrvApiBindPresetControl(context);
        DrvApiMarkLoadShare(context);
        handle = DrvApiAddHandle(context);
      }
    }
  }
  if (handle == 0 && context) DrvApiReleaseContext(context);
  ClosePrinter(printer);
  // Every later call reopens the printer by name; the context keeps no closed handle.
  if (handle != 0) context->printer = context->printer2 = nullptr;
  return handle;
}

}  // namespace
}  // namespace zema

using namespace zema;

std::int32_t ZEMADrvCheckAPIVer(const char* printer_name) try {
  if (!printer_name || !*printer_name) return 0;
  char16_t name[kCheckNameChars + 1] = {};
  SysAnsiToWide(name, printer_name, kCheckNameChars + 1);
  const std::int32_t level = ReadPrinterLevel(name);
  DrvApiSetPrinterLevel(level);
  if (level <= kApiInitialLevel) DrvApiSetLevel(level);
  return level;
} catch (...) {
  return 0;
}

std::uint32_t ZEMADrvEnable(const char* printer_name) try {
  return Enable(printer_name);
} catch (...) {
  return 0;
}

std::int32_t ZEMADrvInit(std::int32_t flag, const void* info) try {
  // A missing record or a negative level tells no level to agree on.
  if (flag == 0 || !info) return 0;
  std::int32_t caller_level = 0;
  std::memcpy(&caller_level, static_cast<const std::uint8_t*>(info) + 4, sizeof caller_level);
  if (caller_level < 0) return 0;
  const std::int32_t printer_level = DrvApiGetPrinterLevel();
  DrvApiSetLevel(caller_level < printer_level ? caller_level : printer_level);
  return 1;
} catch (...) {
  return 0;
}

// Disable and the last error take the settings mutex like every other call on a handle: one
// handle may be shared by threads, and a context is neither freed nor read while another
// thread's call on it runs.
std::int32_t ZEMADrvDisable(std::uint32_t handle) try {
  SettingsLock lock(nullptr);
  DrvApiReleaseContext(DrvApiRemoveHandle(handle));
  return 1;
} catch (...) {
  return 1;
}

std::uint32_t ZEMADrvGetLastError(std::uint32_t handle) try {
  SettingsLock lock(nullptr);
  DriverContext* context = DrvApiFindHandle(handle);
  if (!context || DrvApiGetLevel() < kApiLastErrorLevel || !DrvApiGetState(context)) return kNoLastError;
  return DrvApiGetContextError(context);
} catch (...) {
  return kNoLastError;
}

std::int32_t ZEMADrvSetStatus(std::uint32_t handle, std::uint32_t number, void* record, void* changed,
                              std::int32_t mode) try {
  SettingsLock lock(nullptr);
  return DrvSetStatusCore(handle, number, record, changed, mode);
} catch (...) {
  return -1;
}

std::int32_t ZEMADrvGetStatus(std::uint32_t handle, std::uint32_t number, void* record, std::uint32_t version) try {
  SettingsLock lock(nullptr);
  return DrvGetStatusCore(handle, number, record, version);
} catch (...) {
  return -1;
}
