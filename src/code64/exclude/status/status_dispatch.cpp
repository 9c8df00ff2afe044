// ZEMADrvSetStatus and ZEMADrvGetStatus. A set checks the number, its row and the record, takes
// snapshots of the driver devmode, area 3 and the chapter table, refuses what the rules forbid,
// lets the row's handler store, runs the update and the row's verify, and on any failure puts
// every snapshot back, so a refused set leaves every setting as it was.
#include "status/status_dispatch.h"

#include <cstring>
#include <vector>

#include "api/api_errors.h"
#include "api/api_exports.h"
#include "api/api_levels.h"
#include "api/api_printer.h"
#include "api/devmode_steps.h"
#include "api/number_sets.h"
#include "api/setting_lookups.h"
#include "caps/caps_builders.h"
#include "caps/caps_query.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/devmode_sizes.h"
#include "features/admin_lock/lock_categories.h"
#include "features/chapters/chapter_entries.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"
#include "status/status_items.h"
#include "status/status_table.h"
#include "storage/item_persistence.h"
#include "storage/user_lists.h"
#include "system/memory.h"
#include "system/services.h"
#include "api/api_steps.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_dispatch {

constexpr std::int32_t kModeProbeVersion = 2;
// The preset option that says "the settings no longer match a preset".
constexpr std::int32_t kPresetChanged = 255;
// Capabilities asked by the dispatch: the user-macro requirement and the binding margin.
constexpr std::uint32_t kCapsNeedsUserMacro = 270;
constexpr std::uint32_t kCapsMargin = 34;
constexpr std::int32_t kUserMacroColor = 160;
constexpr std::int32_t kCropsLevel = 15;

bool NeedsOfferedMain(std::uint32_t n) {
  switch (n) {
    case 5: case 35: case 39: case 42: case 43: case 46: case 48: case 51: return true;
    default: return n >= 79 && n <= 83;
  }
}
bool ClosedOnTerminalServer(std::uint32_t n) { return (n >= 29 && n <= 33) || (n >= 76 && n <= 78); }
bool NeedsUserMacro(std::uint32_t n) {
  switch (n) {
    case 34: case 35: case 46: case 49: case 257: return true;
    default: return (n >= 38 && n <= 43) || (n >= 265 && n <= 269);
  }
}

// The chapter table, wdmChapterMax + 1 entries of 38 bytes.
struct ChapterSnapshot {
  std::uint8_t* copy = nullptr;
  std::size_t bytes = 0;
  bool Take(DriverContext* context) {
    std::uint8_t* table = ChapterArray(context);
    bytes = table ? static_cast<std::size_t>(ChapterSlots(context) + 1) * kChapterEntryBytes : 0;
    if (bytes == 0) return true;
    copy = static_cast<std::uint8_t*>(MemAllocUnfilled(bytes));
    if (!copy) return false;
    std::memcpy(copy, table, bytes);
    return true;
  }
  void Restore(DriverContext* context) const {
    std::uint8_t* table = ChapterArray(context);
    if (copy && table) std::memcpy(table, copy, bytes);
  }
  ~ChapterSnapshot() { MemFree(copy); }
};

void ZeroBits(void* changed) {
  if (changed) std::memset(changed, 0, DrvStatusBitsLength());
}

// Step 13: refusals of the number before its handler runs; 0 passes, else the error code.
std::uint32_t Refusal(DriverContext* context, const StatusRecord& row, std::uint32_t n, const void* record) {
  const int main = static_cast<int>(row.main_setting & 0xFFFF);
  if (NeedsOfferedMain(n) && !DrvApiIsShownOnPage(context, main, 0)) return kApiErrorStatusUnsupported;
  if (ClosedOnTerminalServer(n) && ContextGetTerminalServer(context) && !SysIsWin9x()) return kApiErrorTerminalServer;
  if (NeedsUserMacro(n)) {
    const std::int32_t needs = DrvQueryCaps(DrvApiGetState(context)->handle, kCapsNeedsUserMacro, nullptr);
    if (needs != -1 && needs != 0 &&
        (ItemGetValue(context, item::zdmUseUserMacro, nullptr) == 0 ||
         ItemGetValue(context, item::zdmUserPrintMacro, nullptr) != kUserMacroColor))
      return kApiErrorMacroNotSelected;
  }
  if ((n == 70 || n == 71) && DrvApiGetLevel() < kCropsLevel) return kApiErrorStatusUnsupported;
  if (main == 0) return 0;
  ImageRecord node = ModelGetItemNode(main, context);
  if (!node) return 0;
  const bool hidden = RuleIsOptionHidden(node, 0, context);
  const bool disabled = RuleIsOptionDisabled(node, 0, context);
  if (!hidden && !disabled) return 0;
  if (n >= 265 && n <= 269) return 0;
  if (!hidden) {
    if (n == 28) return 0;
    if (n == 15 && ItemIsDuplexLocked(context)) return 0;
    if (n == 14 && ItemIsNupKindLocked(context)) return 0;
    if (n == 19 && StatusRecordU32(record, kStatusSwitchOffset) != 0 &&
        DrvApiIsOptionOffered(context, item::zdmSortType, 0, kOfferedVisible | kOfferedEnabled))
      return 0;
  }
  return kApiErrorRefused;
}

std::int32_t Fail(DriverContext* context, std::uint32_t code) {
  DrvApiSetContextError(context, code);
  return -1;
}

// The row of a number usable at this level, or null with the error stored.
const StatusRecord* UsableRow(DriverContext* context, std::uint32_t n) {
  if (!DrvApiIsSupported(kApiStatus, n)) return Fail(context, kApiErrorStatusUnsupported), nullptr;
  const StatusRecord* row = DrvStatusFindRecord(n);
  if (!row) return Fail(context, kApiErrorFailed), nullptr;
  if (!row->supported) return Fail(context, kApiErrorStatusUnsupported), nullptr;
  return row;
}

}  // namespace status_dispatch

std::uint32_t DrvStatusBitsLength() { return DrvApiGetLevel() < kApiFullBitSetLevel ? 32 : 64; }

void DrvStatusMarkChanged(void* changed, std::uint32_t number) {
  if (!changed || number == 0 || number > DrvStatusBitsLength() * 8) return;
  static_cast<std::uint8_t*>(changed)[(number - 1) / 8] |= static_cast<std::uint8_t>(0x80u >> ((number - 1) % 8));
}

namespace status_dispatch {

std::int32_t SetStatus(DrvApiHandle handle, std::uint32_t n, void* record, void* changed, std::int32_t mode) {
  DriverContext* context = DrvApiFindHandle(handle);
  if (!context) return -1;
  const StatusRecord* row = UsableRow(context, n);
  if (!row) return -1;
  if (!record) return Fail(context, kApiErrorMissingBuffer);
  if (!row->set) return Fail(context, kApiErrorFailed);
  ApiPrinterScope printer(context);
  if (!printer.opened()) return Fail(context, kApiErrorFailed);
  const bool newer = StatusRecordU32(record, 0) > row->record_version;
  if (newer && mode == kModeProbeVersion) return static_cast<std::int32_t>(row->record_version);

  // The rules that offer the named custom sizes read their slots, as the capability lists do;
  // loaded before the snapshots, a set that is undone keeps them.
  UserListLoadFreeSizes(context);
  std::uint8_t* devmode = DrvApiSnapshotDevmode(context);
  std::uint8_t* area3 = DrvApiSnapshotArea3(context);
  ChapterSnapshot chapters;
  if (!devmode || !area3 || !chapters.Take(context)) {
    DrvApiRestoreDevmode(context, devmode, 0);
    DrvApiRestoreArea3(context, area3, 0);
    return -1;
  }
  const bool margin_set = DrvApiIsMarginStatus(context, n, record) != 0;
  PrnDataLoadSettings(context->printer, 1, context);
  DrvPrepareStatusSet(context);

  // A setting the administrator has locked keeps the locked value: a set that moves one is undone.
  const bool locked = IsFeatureLevel(2) && ItemIsAnyLockSet(context);
  const std::vector<LockedValue> locked_values = locked ? LockTakeLockedValues(context) : std::vector<LockedValue>{};
  std::int32_t result = -1;
  const std::uint32_t before = DrvApiGetContextError(context);
  if (const std::uint32_t code = Refusal(context, *row, n, record); code != 0) {
    DrvApiSetContextError(context, code);
  } else {
    DrvApiSetContextError(context, kApiErrorRefused);
    if (row->set(context, n, record, changed, mode) == 1) {
      DrvApiSetContextError(context, before);
      DrvUpdateAfterSet(context, row, record, changed);
      if (changed && DrvQueryCaps(handle, kCapsMargin, nullptr) == 0) {
        static_cast<std::uint8_t*>(changed)[(18 - 1) / 8] &= static_cast<std::uint8_t>(~(0x80u >> ((18 - 1) % 8)));
      }
      if ((row->verify && row->verify(context, n, record, changed, mode) != 1) ||
          (locked && LockTakeLockedValues(context) != locked_values)) {
        DrvApiSetContextError(context, kApiErrorRefused);
      } else {
        // A set of N-up or duplex that switched the binding margin off clears the margins.
        if (margin_set) DrvApiClearMarginsWhenOff(context);
        result = newer ? static_cast<std::int32_t>(row->record_version) : 0;
        if (n != 50 && n != 56) ItemSetUiValue(context, item::zdmPresetNo, kPresetChanged);
      }
    }
  }
  if (result == -1) {
    DrvApiRestoreDevmode(context, devmode, 1);
    DrvApiRestoreArea3(context, area3, 1);
    chapters.Restore(context);
    ZeroBits(changed);
    DrvSaveArea3Settings(context);
  } else {
    DrvApiRestoreDevmode(context, devmode, 0);
    DrvApiRestoreArea3(context, area3, 0);
  }
  return result;
}

}  // namespace status_dispatch

std::int32_t DrvSetStatusCore(DrvApiHandle handle, std::uint32_t n, void* record, void* changed, std::int32_t mode) {
  using namespace status_dispatch;
  const std::int32_t result = SetStatus(handle, n, record, changed, mode);
  // A refused set reports no change, whichever check refused it: the caller's bits may hold
  // anything from before.
  if (result == -1) ZeroBits(changed);
  return result;
}

std::int32_t DrvGetStatusCore(DrvApiHandle handle, std::uint32_t n, void* record, std::uint32_t version) {
  using namespace status_dispatch;
  DriverContext* context = DrvApiFindHandle(handle);
  if (!context) return -1;
  const StatusRecord* row = UsableRow(context, n);
  if (!row) return -1;
  if (!row->get) return -1;
  ApiPrinterScope printer(context);
  if (!printer.opened()) return Fail(context, kApiErrorFailed);
  const std::uint32_t before = DrvApiGetContextError(context);
  DrvApiSetContextError(context, kApiErrorFailed);
  if (version > row->record_version) return Fail(context, kApiErrorRecordLevel);
  // Version 0 asks for the row's own version; the handlers answer for that version's size.
  const std::int32_t result = row->get(context, n, record, version != 0 ? version : row->record_version);
  if (record) StatusRecordSetU32(record, 0, version != 0 && version < row->record_version ? version : row->record_version);
  if (result != -1) DrvApiSetContextError(context, before);
  return result;
}

}  // namespace zema
