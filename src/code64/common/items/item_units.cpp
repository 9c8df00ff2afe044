/*
 * Converts lengths between the stored counts and the units the user reads, and derives the custom
 * paper limits from the same conversions. The two directions round differently on purpose: towards
 * storage the result goes down to an even count, towards display it goes up to the first value
 * that covers the count. That pairing is what makes a typed value come back unchanged. Signed
 * values are converted by magnitude and get their sign back afterwards.
 */
#include "items/item_units.h"

#include <cstdint>
#include <limits>

#include "context/driver_context.h"
#include "context/model_record.h"
#include "devmode/caps_lists.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"
#include "items/item_access.h"

namespace zema {
namespace {

constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

std::uint32_t Saturate(std::uint64_t n) { return n > kMax ? kMax : static_cast<std::uint32_t>(n); }

// Stored count to user units, truncated.
std::uint32_t DotsToUser(int mode, std::uint32_t d) {
  // Whole inches and the remainder are multiplied apart so that 32 bits are enough for the largest
  // count; the result is the same as d * 254 / 1200 truncated. For example, 472 gives 99.
  if (mode == kUnitsMetric) return (d / 1200) * 254 + (d % 1200) * 254 / 1200;
  if (mode == kUnitsInch) return d / 12;
  return 0;
}

// User units to stored count, computed wide: a value past the 32-bit range answers the largest
// count instead of wrapping round to a small one.
std::uint64_t UserToDotsWide(int mode, std::uint32_t u) {
  if (mode == kUnitsMetric) return 1200ull * (u / 254) + 1200ull * (u % 254) / 254;
  if (mode == kUnitsInch) return 12ull * u;
  return 0;
}

bool IsSignedEditItem(int id) {
  return id == item::zdmAjstPosVer || id == item::zdmAjstPosHor || id == item::zdmCutPosAdjst;
}

}  // namespace

// Splitting a into whole multiples of b and a rest keeps the products small; the result is
// truncated. For example, 1801 from 1200 to 600 is 600 + 600 * 601 / 1200 = 900.
std::uint32_t ItemRescale(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  if (b == 0 || c == 0) return 0;
  return c * (a / b) + c * (a % b) / b;
}

std::uint32_t ItemUserUnitsToDots(int mode, std::uint32_t user, std::uint32_t resolution) {
  if (mode != kUnitsMetric && mode != kUnitsInch) return 0;
  // The estimate may be odd, so the loop walks down to an even count. Metric 99 gives 467, then
  // 466, which ItemDotsToUserUnits shows as 99 again.
  std::uint32_t n = Saturate(UserToDotsWide(mode, user));
  while (n > 0 && (DotsToUser(mode, n) > user || (n & 1) != 0)) --n;
  return ItemRescale(n, kStoredResolution, resolution);
}

std::uint32_t ItemDotsToUserUnits(int mode, std::uint32_t value, std::uint32_t resolution) {
  if (mode != kUnitsMetric && mode != kUnitsInch) return 0;
  const std::uint32_t c = ItemRescale(value, resolution, kStoredResolution);
  // The truncated value can fall short, so the loop walks up until the count is covered: 472
  // starts at 99 (467) and ends at 100 (472). The stop at kMax keeps i from wrapping to 0.
  std::uint32_t i = DotsToUser(mode, c);
  while (i != kMax && UserToDotsWide(mode, i) < c) ++i;
  return i;
}

bool ItemIsMetric(DriverContext* context) { return ItemGetValue(context, item::zdmDspUnit, nullptr) == 0; }

int ItemGetUnitsMode(DriverContext* context) { return ItemIsMetric(context) ? kUnitsMetric : kUnitsInch; }

std::int32_t ItemGetUserUnits(DriverContext* context, int id, std::int32_t value) {
  // With an id, the value argument is ignored and replaced by the item's own; id 0 converts the
  // argument itself.
  if (id != 0) value = ItemGetUiValue(context, id, nullptr);
  const auto e = static_cast<std::int32_t>(ItemDotsToUserUnits(ItemGetUnitsMode(context), ItemMagnitude(value), kStoredResolution));
  return value < 0 ? -e : e;
}

std::int32_t ItemSetUserUnits(DriverContext* context, int id, std::int32_t user) {
  const auto n = static_cast<std::int32_t>(ItemUserUnitsToDots(ItemGetUnitsMode(context), ItemMagnitude(user), kStoredResolution));
  const std::int32_t s = user < 0 ? -n : n;
  if (id != 0) ItemSetUiValue(context, id, s);
  return s;
}

std::int32_t ItemGetValueMm(DriverContext* context, int id) {
  const auto stored = static_cast<std::uint32_t>(ItemGetValue(context, id, nullptr));
  return static_cast<std::int32_t>(ItemDotsToUserUnits(kUnitsMetric, stored, kStoredResolution));
}

bool ItemGetCustomSizeLimits(DriverContext* context, int id, std::int32_t* minimum, std::int32_t* maximum) {
  return ItemGetCustomSizeLimitsIn(context, id, ItemGetUnitsMode(context), minimum, maximum);
}

bool ItemGetCustomSizeLimitsIn(DriverContext* context, int id, int mode, std::int32_t* minimum, std::int32_t* maximum) {
  std::int32_t min_width = 0, min_length = 0, max_width = 0, max_length = 0;
  ModelGetPaperLimits(context, &min_width, &min_length, &max_width, &max_length);
  std::int32_t low = 0, high = 0;
  if (id == item::wdmFreeSizeWidth) {
    low = min_width;
    high = max_width;
  } else if (id == item::wdmFreeSizeLength) {
    low = min_length;
    high = max_length;
  } else {
    // Only the two free-size items have limits; for others the outputs stay untouched.
    return false;
  }
  const auto user = [mode](std::int32_t stored) {
    return static_cast<std::int32_t>(ItemDotsToUserUnits(mode, ItemMagnitude(stored), kStoredResolution));
  };
  const auto stored = [mode](std::int32_t shown) {
    return static_cast<std::int32_t>(ItemUserUnitsToDots(mode, ItemMagnitude(shown), kStoredResolution));
  };
  std::int32_t user_low = user(low);
  // Rounding to an even count can drop below the limit. A metric low of 467 shows as 99, but 99
  // stores as 466, so the minimum becomes 100.
  if (stored(user_low) < low) ++user_low;
  std::int32_t user_high = user(high);
  // The shown maximum was rounded up and may store too much. A high of 1201 in inch mode shows as
  // 101, which stores as 1212, so the maximum becomes 100.
  if (stored(user_high) > high) --user_high;
  if (minimum) *minimum = user_low;
  if (maximum) *maximum = user_high;
  return true;
}

void ItemNoteSignedEdit(DriverContext* context, const UiControl* control) {
  if (!context || !context->work || !control || !control->item) return;
  // Another control leaves the noted id in place; it lasts until ItemClearSignedEdit or the next
  // signed field.
  if (IsSignedEditItem(control->item->id)) context->work->signed_edit_item = control->item->id;
}

void ItemClearSignedEdit(DriverContext* context) {
  if (context && context->work) context->work->signed_edit_item = 0;
}

int ItemGetSignedEdit(DriverContext* context) {
  return context && context->work ? context->work->signed_edit_item : 0;
}

}  // namespace zema
