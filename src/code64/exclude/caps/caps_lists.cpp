// List answers: the values a setting may take now, the visible options of a list setting, and
// lists of 16-bit codes widened to the caller's 32-bit entries.
#include <vector>

#include "api/setting_lookups.h"
#include "caps/caps_builders.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"
#include "items/selectable_values.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "system/memory.h"

namespace zema {
namespace {

// The output tray list always leads with 0 (no particular tray).
// Below this many entries the output tray list offers the leading 0 alone.
constexpr int kOutputTrayMinimum = 3;

bool IsPickOneNode(ImageRecord node) { return (ModelMaskedType(node.U16(image_node::kUiType)) & kUiPickOne) != 0; }

// The setting's selectable values, exactly `count` of them; false when the settings answer
// otherwise now or memory runs out.
bool FetchSelectable(DriverContext* context, int setting, int count, std::vector<std::int64_t>& values) {
  try {
    values.assign(static_cast<std::size_t>(count), 0);
  } catch (...) {
    return false;
  }
  int fetched = 0;
  if (ItemGetSelectableValues(context, setting, count, values.data(), &fetched) != 0 || fetched != count) return false;
  return true;
}

// The output tray list from its values: a leading 0, then the non-zero values; with fewer than
// kOutputTrayMinimum entries the leading 0 alone. Answers the count written.
template <class T>
int OutputTrayShape(const T* values, int count, std::int32_t* buffer) {
  int remaining = count + 1;
  for (int i = 0; i < count; ++i)
    if (values[i] == 0) --remaining;
  if (buffer) buffer[0] = 0;
  if (remaining < kOutputTrayMinimum) return 1;
  if (buffer) {
    int at = 1;
    for (int i = 0; i < count; ++i)
      if (values[i] != 0) buffer[at++] = static_cast<std::int32_t>(values[i]);
  }
  return remaining;
}

}  // namespace

int DrvCapsOptionList(DriverContext* context, std::uint32_t, std::int32_t* buffer, int setting) {
  int count = 0;
  const int asked = ItemGetSelectableValues(context, setting, 0, nullptr, &count);
  const bool tray = setting == item::zdmOutputTrayID;
  if (tray) ++count;
  if (asked != 1 || count == 0) return asked == -1 ? -1 : 0;
  if (!buffer) return count;
  std::vector<std::int64_t> values;
  if (!tray) {
    if (!FetchSelectable(context, setting, count, values)) return -1;
    for (int i = 0; i < count; ++i) buffer[i] = static_cast<std::int32_t>(values[i]);
    return count;
  }
  if (!FetchSelectable(context, setting, count - 1, values)) return -1;
  return OutputTrayShape(values.data(), count - 1, buffer);
}

int DrvCapsOfferedList(DriverContext* context, std::uint32_t, std::int32_t* buffer, int setting, CapsCodeBuilder builder) {
  if (!builder) return -1;
  const int count = builder(context, nullptr, setting);
  if (count <= 0) return count;
  // The scratch list comes from the system's allocator, as the selectable values' do: out of
  // memory the list answers -1 and its caller gives up whole.
  auto* codes = static_cast<std::uint16_t*>(MemAllocZero(sizeof(std::uint16_t) * static_cast<std::size_t>(count)));
  if (!codes) return -1;
  int answer = -1;
  // The same settings give the same count; a builder that answers otherwise is not trusted.
  if (builder(context, codes, setting) == count) {
    if (setting == item::zdmOutputTrayID) {
      answer = OutputTrayShape(codes, count, buffer);
    } else {
      if (buffer)
        for (int i = 0; i < count; ++i) buffer[i] = codes[i];
      answer = count;
    }
  }
  MemFree(codes);
  return answer;
}

int DrvApiVisibleOptions(DriverContext* context, std::int32_t* codes, std::int32_t* ids, int setting) {
  ImageRecord node = ModelGetItemNode(setting, context);
  if (!node || !IsPickOneNode(node)) return -1;
  ImageRecord option = ModelGetItemOptions(setting, context, nullptr);
  if (!option) return -1;
  const ModelItem* item = ItemFind(context, setting);
  int count = 0;
  for (; option; option = ModelNodeNextOption(node, option)) {
    const int id = ModelNodeGetOptionId(node, option, nullptr);
    if (!ModelFindOption(setting, id)) return -1;
    // A disabled option is left out too: the rules would put the setting back after a status
    // set chose it, and the set would be refused.
    if (RuleIsOptionHidden(node, id, context) || RuleIsOptionDisabled(node, id, context)) continue;
    // The value the setting stores for the option, as a choice on the sheet stores it: the one
    // value its status set takes and reads back.
    if (codes) codes[count] = ItemUiToValue(context, item, id);
    if (ids) ids[count] = id;
    ++count;
  }
  return count == 0 ? -1 : count;
}

int DrvApiVisibleOptionValues(DriverContext* context, std::int32_t* buffer, int setting) {
  return DrvApiVisibleOptions(context, buffer, nullptr, setting);
}

int DrvApiOfferedOptionCodes(DriverContext* context, std::uint16_t* codes, int setting) {
  // A disabled option would be put back by the rules after a status set chose it.
  return DrvApiOptionCodes(context, codes, setting, kOptionsUsable);
}

int DrvCapsCodeList(DriverContext* context, std::uint32_t, std::int32_t* buffer, int setting, CapsCodeBuilder builder) {
  if (!builder) return -1;
  const int count = builder(context, nullptr, setting);
  if (count <= 0 || !buffer) return count;
  std::vector<std::uint16_t> codes;
  try {
    codes.assign(static_cast<std::size_t>(count), 0);
  } catch (...) {
    return -1;
  }
  // The same settings give the same count; a builder that answers otherwise is not trusted.
  if (builder(context, codes.data(), setting) != count) return -1;
  for (int i = 0; i < count; ++i) buffer[i] = codes[i];
  return count;
}

}  // namespace zema
