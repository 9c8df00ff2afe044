/*
 * Resolves the output paper size and keeps the dependent paper items, zoom and binding margins in
 * step after a paper change. Modules are asked by broadcast which automatic size applies, and the
 * letter-size setting picks the regional variant. A change of paper first rewrites the paper and
 * output items, then derives the zoom from their extents, and last holds the margins to the new
 * page.
 */
#include <cstdint>
#include <limits>

#include "tables/fixed_tables.h"
#include "devmode/paper_items.h"
#include "items/binding_margins.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

constexpr std::int32_t kSameAsPaper = 1024;
constexpr std::int32_t kUnscaled = 100;

std::int32_t Ui(DriverContext* context, int id) { return ItemGetUiValue(context, id, nullptr); }

bool IsAutomaticOutput(std::int32_t code) { return code >= 1025 && code <= 1028; }
bool ScalingOn(DriverContext* context) { return ItemGetNumber(context, item::zdmFuncSelectScale) == 1; }

// The zoom that fits the paper's printable extent onto the output's, in percent. A paper
// without extent gives no quotient; the zoom then stays unscaled rather than taking the
// failure value of the division into a percentage.
std::int32_t FitZoom(DriverContext* context) {
  // The smaller ratio wins so that both directions fit: extents of 6000 by 8000 onto 4200 by 6000
  // give 70 and 75, so the zoom is 70.
  const std::int32_t across =
      SysMulDiv(Ui(context, item::zdmDstPaperWidthDot), 100, Ui(context, item::zdmSrcPaperWidthDot));
  const std::int32_t down =
      SysMulDiv(Ui(context, item::zdmDstPaperLengthDot), 100, Ui(context, item::zdmSrcPaperLengthDot));
  if (across < 0 || down < 0) return kUnscaled;
  return across < down ? across : down;
}

}  // namespace

// Callers must treat -1 as failure, though a true quotient of -1 looks the same. The product is
// formed in 64 bits, so only the quotient can be out of range.
std::int32_t SysMulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t q = static_cast<std::int64_t>(a) * b / c;
  // A quotient past 32 bits is as much a failure as a zero divisor.
  if (q > std::numeric_limits<std::int32_t>::max() || q < std::numeric_limits<std::int32_t>::min()) return -1;
  return static_cast<std::int32_t>(q);
}

bool ItemUsesLetterSizes(DriverContext* context) {
  const bool letter = ItemGetNumber(context, item::zdmDriverType) != 0 && ItemGetNumber(context, item::zdmLocaleID) != 0;
  // A value of 1 in this item inverts the choice made from driver type and locale.
  return ItemGetNumber(context, item::zdmHiddenFunc16) == 1 ? !letter : letter;
}

std::int32_t ItemGetAutoPaperSize(DriverContext* context) {
  ModuleAutoPaperSizeEvent query{0};
  ModuleBroadcastEvent(context, kEventAutoPaperSize, &query);
  const bool letter = ItemUsesLetterSizes(context);
  // Windows paper codes: Letter or A4 when a module answers 1, otherwise Tabloid or A3, which is
  // also the result when no module changes the zero answer.
  if (query.answer == 1) return letter ? 1 : 9;
  return letter ? 3 : 8;
}

bool ItemIsAutoFitPaper(DriverContext* context) {
  const std::int32_t output = ItemGetNumber(context, item::zdmOutPaperSize);
  if ((ItemGetNumber(context, item::zdmFrontFunc) & 8) == 0 || ItemGetNumber(context, item::zdmExtOutput2A4Fit) == 0) return false;
  if (output < kSameAsPaper || output > 1028) return false;
  const std::int32_t method = ItemGetNumber(context, item::zdmPrnMethod);
  if (method == 5 || method == 7) return false;
  if (ScalingOn(context) && ItemGetNumber(context, item::zdmScaleType) != 2) return false;
  const std::int32_t paper = ItemGetNumber(context, item::dmPaperSize);
  // A paper that already has the automatic size needs no fitting.
  return ItemGetAutoPaperSize(context) != paper && ModelIsFeedListPaper(context, paper);
}

std::int32_t ItemGetOutputPaperSize(DriverContext* context) {
  const std::int32_t output = ItemGetNumber(context, item::zdmOutPaperSize);
  if (output == kSameAsPaper) {
    return ItemIsAutoFitPaper(context) ? ItemGetAutoPaperSize(context) : ItemGetNumber(context, item::dmPaperSize);
  }
  // All four automatic codes resolve to the same size; any other code is returned unchanged.
  return IsAutomaticOutput(output) ? ItemGetAutoPaperSize(context) : output;
}

namespace {

void FixupPaper(DriverContext* context, int kind) {
  if (kind == 1) {
    // Both sets of paper items must be written before FitZoom reads their extents, or the zoom
    // would come from the previous paper.
    DevmodeSetPaperItemsSwap(context, ItemGetNumber(context, item::dmPaperSize));
    const std::int32_t output = ItemGetNumber(context, item::zdmOutPaperSize);
    const bool automatic = IsAutomaticOutput(output);
    DevmodeSetOutputPaperItemsSwap(context, automatic ? ItemGetAutoPaperSize(context) : output);
    const bool fit_scaling = ScalingOn(context) && ItemGetNumber(context, item::zdmScaleType) == 2;
    std::int32_t zoom = 0;
    if (automatic || fit_scaling) {
      zoom = FitZoom(context);
    } else if (output == kSameAsPaper && !(ScalingOn(context) && ItemGetNumber(context, item::zdmScaleType) != 2)) {
      // Fit scaling was handled above, so this is same-as-paper with scaling off.
      zoom = kUnscaled;
    } else {
      // A manual zoom, or a fixed output size without fit scaling, leaves the stored zoom
      // untouched.
      return;
    }
    ItemSetUiValue(context, item::zdmScaleH, zoom);
    ItemSetUiValue(context, item::zdmScaleV, zoom);
    return;
  }
  const int code_item = kind == 3 ? 8 : kind == 4 ? 46 : 0;
  if (code_item == 0) return;
  const std::int32_t code = ItemGetNumber(context, code_item);
  // The ten codes 384 to 393 map to list indexes 0 to 9, so 386 loads index 2; other codes load
  // nothing.
  if (code >= 384 && code <= 393) UserListLoadFreeSize(context, code - 384);
}

}  // namespace

// The margins are held for every kind, even when FixupPaper returns early.
void ItemFixupAfterChange(DriverContext* context, int kind) {
  FixupPaper(context, kind);
  // The binding margin follows the page: a smaller paper lowers what it no longer takes.
  ItemHoldBindingMargins(context);
}

}  // namespace zema
