/*
 * Builds and answers the bit sets that say which capability and status numbers are supported. The
 * model's fixed sets are made once from number ranges and feature levels. DrvApiBuildSupportedSets
 * narrows them by the capability and status records and publishes the result in process-wide
 * atomic bytes. Queries read only those bytes, so until the first build they find no number except
 * the special capabilities.
 */
#include "api/number_sets.h"

#include <atomic>

#include "caps/caps_table.h"
#include "modules/build_features.h"
#include "status/status_table.h"

namespace zema {
namespace {

struct Range {
  std::uint32_t first;
  std::uint32_t last;
};

// Both ends of a range are included: {60, 67} sets eight bits.
void AddRanges(NumberSet& set, std::initializer_list<Range> ranges) {
  for (const Range& range : ranges)
    for (std::uint32_t n = range.first; n <= range.last; ++n) NumberSetAdd(set.data(), n);
}

void Remove(NumberSet& set, std::uint32_t number) {
  // Number 80 gives byte 9 and mask 0x01, number 81 byte 10 and mask 0x80. There is no range test
  // here, so the number must be 1 to 512.
  set[(number - 1) / 8] &= static_cast<std::uint8_t>(~(0x80u >> ((number - 1) % 8)));
}

NumberSet BuildModelCapabilities() {
  NumberSet set{};
  AddRanges(set, {{1, 57}, {60, 67}, {69, 150}, {257, 272}, {274, 282}});
  if (!IsFeatureLevel(1)) Remove(set, 80), Remove(set, 81);
  if (!IsFeatureLevel(0)) Remove(set, 82);
  return set;
}

NumberSet BuildModelStatuses() {
  NumberSet set{};
  AddRanges(set, {{1, 36}, {38, 43}, {45, 84}, {257, 262}, {264, 269}});
  // The bulk capability rows read capabilities 80, 81 and 82 under statuses 52, 53 and 54, so
  // these removals must stay in step with those in BuildModelCapabilities.
  if (!IsFeatureLevel(1)) Remove(set, 52), Remove(set, 53);
  if (!IsFeatureLevel(0)) Remove(set, 54);
  return set;
}

// Rewritten by every Enable of the process and read by every query without a lock: the last
// Enable wins. Each byte is atomic so that a reader never sees a torn byte.
std::atomic<std::uint8_t> supported_sets[2][kNumberSetBytes];

}  // namespace

bool NumberSetHas(const std::uint8_t* set, std::uint32_t number) {
  if (number == 0 || number > kNumberSetTop) return false;
  return (set[(number - 1) / 8] & (0x80u >> ((number - 1) % 8))) != 0;
}

void NumberSetAdd(std::uint8_t* set, std::uint32_t number) {
  if (number == 0 || number > kNumberSetTop) return;
  set[(number - 1) / 8] |= static_cast<std::uint8_t>(0x80u >> ((number - 1) % 8));
}

const NumberSet& DrvModelSupportedSet(ApiNumberKind kind) {
  // Both sets are built at the first call and then kept, so the feature levels are asked only
  // once.
  static const NumberSet capabilities = BuildModelCapabilities();
  static const NumberSet statuses = BuildModelStatuses();
  return kind == kApiCapability ? capabilities : statuses;
}

void DrvApiBuildSupportedSets() {
  // Filled locally first, so readers keep the old bytes instead of a cleared set while the records
  // are looked up.
  NumberSet built[2] = {};
  const NumberSet& model_caps = DrvModelSupportedSet(kApiCapability);
  for (std::uint32_t n = 1; n <= kCapsLastHighNumber; ++n) {
    const CapabilityRecord* record = DrvCapsFindRecord(n);
    if (record && record->supported && NumberSetHas(model_caps.data(), n)) NumberSetAdd(built[kApiCapability].data(), n);
  }
  const NumberSet& model_status = DrvModelSupportedSet(kApiStatus);
  for (std::uint32_t n = 1; n <= kStatusLastHighNumber; ++n) {
    const StatusRecord* record = DrvStatusFindRecord(n);
    if (record && record->supported && NumberSetHas(model_status.data(), n)) NumberSetAdd(built[kApiStatus].data(), n);
  }
  for (int kind = 0; kind < 2; ++kind)
    for (int i = 0; i < kNumberSetBytes; ++i) supported_sets[kind][i].store(built[kind][i], std::memory_order_relaxed);
}

NumberSet DrvApiSupportedSet(ApiNumberKind kind) {
  NumberSet copy{};
  for (int i = 0; i < kNumberSetBytes; ++i) copy[i] = supported_sets[kind][i].load(std::memory_order_relaxed);
  return copy;
}

bool DrvApiIsSupported(ApiNumberKind kind, std::uint32_t number) {
  // Tested before the range check, so a special number is accepted whatever its size.
  if (kind == kApiCapability && DrvCapsIsSpecialNumber(number)) return true;
  if (number == 0 || number > kNumberSetTop) return false;
  return (supported_sets[kind][(number - 1) / 8].load(std::memory_order_relaxed) & (0x80u >> ((number - 1) % 8))) != 0;
}

}  // namespace zema
