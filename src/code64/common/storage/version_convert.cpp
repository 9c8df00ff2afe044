// The version test and the step loop of the settings conversion. The core converts nothing by
// code of its own: each step is the model's conversion rule, run with the step in
// wdmConvertVersion so that its conditions can choose what to change.
#include "storage/version_convert.h"

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/model_record.h"
#include "tables/model_tables.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/rule_eval.h"
#include "devmode/public_layout.h"

namespace zema {
namespace {

constexpr std::uint32_t kPrivateVersionOffset = 137;  // from the start of the private part

// The private version of a devmode, or false when its private part is too short to hold it.
bool ReadPrivateVersion(const std::uint8_t* devmode, std::uint32_t* version) {
  const std::uint32_t public_size = ReadU16(devmode, kDmSizeOffset);
  const std::uint32_t private_size = ReadU16(devmode, dm::kDriverExtra);
  if (private_size < kPrivateVersionOffset + 4) return false;
  *version = ReadField<std::uint32_t>(devmode, public_size + kPrivateVersionOffset);
  return true;
}

}  // namespace

int ModelCompareVersion(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t a_generation = a / 100, b_generation = b / 100;
  if (a_generation < 3 && b_generation < 3) return 2;
  if (a_generation == b_generation) return a % 100 < b % 100 ? 1 : 0;
  if (a_generation > b_generation) return 0;
  return 2;
}

int DevmodeCheckVersion(const std::uint8_t* devmode) {
  if (!devmode) return -1;
  std::uint32_t version = 0;
  if (!ReadPrivateVersion(devmode, &version)) return 2;
  return ModelCompareVersion(version, ModelGetBuiltinRecord().private_version);
}

int DevmodeUpgradeVersion(const std::uint8_t* devmode, DriverContext* context) {
  if (DevmodeCheckVersion(devmode) != 1 || !context) return 0;
  std::uint32_t version = 0;
  ReadPrivateVersion(devmode, &version);
  const std::uint32_t model_version = ModelGetContextRecord(context).private_version;
  const int result = ModelRunConvertScript(version, model_version, context);
  if (std::uint8_t* working = context->working_devmode)
    WriteField<std::uint32_t>(working, ReadU16(working, kDmSizeOffset) + kPrivateVersionOffset, model_version);
  return result;
}

int ModelRunConvertScript(std::uint32_t from, std::uint32_t to, DriverContext* context) {
  const ModelSymbol* symbol = ModelFindSymbolByName("ZPD_ConvertDevmode");
  if (!symbol || symbol->number == 0) return 0;
  // Conversion stays within one generation, so a bad version never runs the rule for long.
  if (to < from || to - from >= 100) return 1;
  for (std::uint32_t step = from + 1; step <= to; ++step) {
    ItemSetValue(context, item::wdmConvertVersion, static_cast<ItemValue>(step));
    RuleRunBySymbol(symbol->number, 0, context);
    if (static_cast<std::uint32_t>(ItemGetValue(context, item::wdmConvertVersion, nullptr)) >= to) break;
  }
  return 1;
}

}  // namespace zema
