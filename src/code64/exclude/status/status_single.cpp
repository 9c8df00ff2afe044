// Single-value status items: each carries one setting in the value field of a 32-byte record.
// A set stores a value the model lists for the setting and marks the public devmode field that
// carries it; the job actions are also kept where stored settings live, all five under the
// one stored value "zdmAction".
#include <cstring>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "context/devmode_sizes.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_checks.h"
#include "items/item_ids.h"
#include "status/status_items.h"
#include "storage/item_persistence.h"
#include "storage/printer_data.h"
#include "winsim/devmode.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_single {

// Job actions are saved under one shared value name as 16-bit unsigned values.
constexpr char16_t kActionValueName[] = u"zdmAction";

bool IsJobAction(std::uint32_t number) { return (number >= 29 && number <= 33) || (number >= 76 && number <= 78); }

std::uint32_t PublicFieldOf(std::uint32_t number) {
  switch (number) {
    case 2: return DM_DEFAULTSOURCE;
    case 5: return DM_COLOR;
    case 6: return DM_ORIENTATION;
    case 9: return DM_COPIES;
    default: return 0;
  }
}

int SettingOf(std::uint32_t number) {
  const StatusRecord* row = DrvStatusRowOf(number);
  return row ? static_cast<int>(row->main_setting & 0xFFFF) : 0;
}

}  // namespace status_single

std::int32_t StatusSingleSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_single;
  const int setting = SettingOf(number);
  if (setting == 0 || record == nullptr) return -1;
  if (number == 29 && !SysIsCompanionAppInstalled(kCompanionJobBinding, context)) return -1;
  const auto value = static_cast<std::int32_t>(StatusRecordU32(record, kStatusValueOffset));
  if (StatusValueRefused(context, setting, value)) return -1;
  ItemSetValue(context, setting, value);
  if (const std::uint32_t field = PublicFieldOf(number); field != 0) {
    if (std::uint8_t* devmode = ContextGetDevmode(context)) DmAddFields(devmode, field);
  }
  if (IsJobAction(number)) PrnDataSaveItemAs(context->printer, context, ItemFind(context, setting), kKindUInt16, kActionValueName);
  return 1;
}

std::int32_t StatusSingleVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_single;
  const int setting = SettingOf(number);
  if (setting == 0 || record == nullptr) return -1;
  const auto stored = static_cast<std::uint32_t>(ItemGetValue(context, setting, nullptr));
  return stored == StatusRecordU32(record, kStatusValueOffset) ? 1 : -1;
}

std::int32_t StatusSingleGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t) {
  using namespace status_single;
  const int setting = SettingOf(number);
  if (setting == 0) return -1;
  if (record != nullptr)
    StatusRecordSetU32(record, kStatusValueOffset, static_cast<std::uint32_t>(ItemGetValue(context, setting, nullptr)));
  return kStatusPlainSize;
}

}  // namespace zema
