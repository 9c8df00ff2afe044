// Job option status items: the job-completion and job-error notices (52, 53), which the model
// must offer, preview printing (57), which is also kept where stored settings live (only once the
// set has passed every check, so a refused set leaves the stored value alone) and read back from
// there, and load sharing of command processing (61), whose API values stand for the
// options the load-share table marks available.
#include "api/api_errors.h"
#include "api/api_tables.h"
#include "api/devmode_steps.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "status/status_items.h"
#include "status/status_table.h"
#include "storage/item_persistence.h"
#include "storage/paths.h"

namespace zema {
// Named for this file: the sources of a library are compiled together.
namespace status_job_option {

constexpr std::uint32_t kCapsJobComplete = 80, kCapsJobError = 81, kCapsPreview = 87;

std::int32_t Field(const void* record) { return StatusRecordI32(record, kStatusValueOffset); }
std::uint32_t GateOf(std::uint32_t number) {
  switch (number) {
    case 52: return kCapsJobComplete;
    case 53: return kCapsJobError;
    case 57: return kCapsPreview;
    default: return 0;
  }
}

std::int32_t SetLoadShare(DriverContext* context, const void* record) {
  const auto asked = static_cast<std::uint32_t>(Field(record));
  const std::int32_t before = StatusValue(context, item::zdmLoadShare);
  bool found = false;
  for (int row = 0; row < kLoadShareRows && !found; ++row) {
    const LoadShareRow r = DrvLoadShareRow(row);
    if (r.available && r.value == asked) {
      ItemSetValue(context, item::zdmLoadShare, static_cast<std::int32_t>(r.kind));
      found = true;
    }
  }
  if (!found) return -1;
  if (DrvApiCheckPageRule(context)) {
    ItemSetValue(context, item::zdmLoadShare, before);
    return StatusSetError(context, kApiErrorConflict), -1;
  }
  return 1;
}

std::int32_t VerifyLoadShare(DriverContext* context, const void* record) {
  const auto asked = static_cast<std::uint32_t>(Field(record));
  const auto now = static_cast<std::uint32_t>(StatusValue(context, item::zdmLoadShare));
  for (int row = 0; row < kLoadShareRows; ++row) {
    const LoadShareRow r = DrvLoadShareRow(row);
    if (r.available && r.value == asked && r.kind != now) return -1;
  }
  return 1;
}

void GetLoadShare(DriverContext* context, void* record) {
  const auto now = static_cast<std::uint32_t>(StatusValue(context, item::zdmLoadShare));
  for (int row = 0; row < kLoadShareRows; ++row) {
    const LoadShareRow r = DrvLoadShareRow(row);
    if (r.available && r.kind == now) StatusRecordSetU32(record, kStatusValueOffset, r.value);
  }
}

}  // namespace status_job_option

std::int32_t StatusJobOptionSet(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_job_option;
  if (number == 61) return SetLoadShare(context, record);
  if (!StatusCapsAnswers(context, GateOf(number))) return -1;
  const int setting = StatusMainSetting(number);
  if (StatusValueRefused(context, setting, Field(record))) return -1;
  ItemSetValue(context, setting, Field(record));
  return 1;
}

// The verify is the last check a set passes: preview printing reaches the stored settings here,
// after the rules have run, so a set the dispatch refuses never touches the settings INI.
std::int32_t StatusJobOptionVerify(DriverContext* context, std::uint32_t number, void* record, void*, std::int32_t) {
  using namespace status_job_option;
  if (number == 61) return VerifyLoadShare(context, record);
  const int setting = StatusMainSetting(number);
  if (Field(record) != StatusValue(context, setting)) return -1;
  if (number == 57) PrnDataSaveItem(context->printer, context, ItemFind(context, setting), PathGetSettingsIni(context));
  return 1;
}

std::int32_t StatusJobOptionGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t) {
  using namespace status_job_option;
  if (number == 61) {
    if (record) GetLoadShare(context, record);
    return kStatusPlainSize;
  }
  if (!StatusCapsAnswers(context, GateOf(number))) return -1;
  if (!record) return kStatusPlainSize;
  const int setting = StatusMainSetting(number);
  if (number == 57) IniReadItem(context, ItemFind(context, setting), PathGetSettingsIni(context), nullptr, nullptr);
  StatusRecordSetU32(record, kStatusValueOffset, static_cast<std::uint32_t>(StatusValue(context, setting)));
  return kStatusPlainSize;
}

}  // namespace zema
