#include "items/binding_margins.h"

#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"

namespace zema {
namespace {

constexpr int kHeld[] = {item::zdmShiftMarginX, item::zdmMarginOdd, item::zdmMarginEven};
// The binding list's value for the top edge; the left (3) and right (2) edges lie across the width.
constexpr std::int32_t kBindOnTop = 1;

bool ModelRange(DriverContext* context, int id, std::int32_t* minimum, std::int32_t* maximum) {
  const ImageRecord node = ModelGetItemNode(id, context);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiNumeric) return false;
  const ImageRecord numeric = node.Follow(image_node::kValues);
  if (!numeric) return false;
  *minimum = numeric.I32(image_numeric::kMinimum);
  *maximum = numeric.I32(image_numeric::kMaximum);
  return *minimum <= *maximum;
}

}  // namespace

bool ItemIsBindingMargin(int id) {
  for (const int held : kHeld)
    if (held == id) return true;
  return false;
}

bool ItemGetBindingMarginPaperLimit(DriverContext* context, std::int32_t* limit) {
  if (!context || !limit) return false;
  // The output page's printable extent in dots, as the page items hold it for the paper, its
  // orientation and the resolution: the width across the horizontal resolution, the length across
  // the vertical one.
  const bool top = ItemGetNumber(context, item::zdmDuplexType) == kBindOnTop;
  const std::int32_t dots = ItemGetNumber(context, top ? item::zdmDstPaperPrnLengthDot : item::zdmDstPaperPrnWidthDot);
  const std::int32_t resolution = ItemGetNumber(context, top ? item::zdmDstResolutionH : item::zdmDstResolutionW);
  if (dots <= 0 || resolution <= 0) return false;
  const std::uint32_t across = ItemRescale(static_cast<std::uint32_t>(dots), static_cast<std::uint32_t>(resolution),
                                           kStoredResolution);
  if (across < 2) return false;
  // Strictly below half: a shift and a margin at their largest still leave the page some width.
  const std::uint32_t half = (across - 1) / 2;
  *limit = static_cast<std::int32_t>(half & ~1u);
  return true;
}

void ItemHoldBindingMarginMaximum(DriverContext* context, int id, std::int32_t minimum, std::int32_t* maximum) {
  std::int32_t paper = 0;
  if (!maximum || !ItemIsBindingMargin(id) || !ItemGetBindingMarginPaperLimit(context, &paper)) return;
  if (paper < *maximum) *maximum = paper < minimum ? minimum : paper;
}

bool ItemGetBindingMarginRange(DriverContext* context, int id, std::int32_t* minimum, std::int32_t* maximum) {
  if (!ItemIsBindingMargin(id) || !minimum || !maximum) return false;
  if (!ModelRange(context, id, minimum, maximum)) return false;
  ItemHoldBindingMarginMaximum(context, id, *minimum, maximum);
  return true;
}

bool ItemGetBindingMarginLimitsIn(DriverContext* context, int id, int mode, std::int32_t* minimum,
                                  std::int32_t* maximum) {
  std::int32_t low = 0, high = 0;
  if (!ItemGetBindingMarginRange(context, id, &low, &high)) return false;
  // Signed as the item's own conversions are: a model may let a shift go either way.
  const auto user = [mode](std::int32_t stored) {
    const auto e = static_cast<std::int32_t>(ItemDotsToUserUnits(mode, ItemMagnitude(stored), kStoredResolution));
    return stored < 0 ? -e : e;
  };
  const auto stored = [mode](std::int32_t shown) {
    const auto n = static_cast<std::int32_t>(ItemUserUnitsToDots(mode, ItemMagnitude(shown), kStoredResolution));
    return shown < 0 ? -n : n;
  };
  std::int32_t user_low = user(low);
  if (stored(user_low) < low) ++user_low;
  std::int32_t user_high = user(high);
  if (stored(user_high) > high) --user_high;
  if (user_high < user_low) user_high = user_low;
  if (minimum) *minimum = user_low;
  if (maximum) *maximum = user_high;
  return true;
}

bool ItemGetPaperBoundLimits(DriverContext* context, int id, std::int32_t* minimum, std::int32_t* maximum) {
  if (ItemGetCustomSizeLimits(context, id, minimum, maximum)) return true;
  return ItemGetBindingMarginLimitsIn(context, id, ItemGetUnitsMode(context), minimum, maximum);
}

bool ItemHoldBindingMargins(DriverContext* context) {
  if (!context) return false;
  std::int32_t paper = 0;
  if (!ItemGetBindingMarginPaperLimit(context, &paper)) return false;
  bool lowered = false;
  for (const int id : kHeld) {
    std::int32_t low = 0, high = 0;
    if (!ItemGetBindingMarginRange(context, id, &low, &high)) continue;
    // Lowered, not reset: the person keeps as much of the margin as the paper takes.
    const std::int32_t value = ItemGetNumber(context, id);
    if (value <= high) continue;
    ItemSetValue(context, id, high);
    lowered = true;
  }
  return lowered;
}

}  // namespace zema
