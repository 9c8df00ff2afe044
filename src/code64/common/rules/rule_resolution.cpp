// Resolution limits: above 600 dpi a large page can exceed the dots per side that the page
// description carries, so the requested resolution may have to fall back to 600 dpi; an
// administrator's resolution lock is honoured first.
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/paper_items.h"
#include "devmode/public_fields.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "modules/build_features.h"
#include "rules/option_rules.h"

namespace zema {
namespace {

// Works out the resolution a page has to fall back to, with 0 where none is imposed.
// GetAllowedResolution settles the tint-block and lock cases, brings the paired quality and
// resolution items in step, recomputes the page in dots and lets PageFits judge it. That order is
// required, since the limit rules read stored dot counts and would otherwise judge the page at its
// earlier resolution. The context's items stay changed on return, a written lock included. The two
// automatic rules at the end stand apart and only compare stored sizes.
constexpr std::uint32_t kDotLimit = 30708, kWideLimit = 32124, kWin9xSourceLimit = 30709;

// Unsigned, so a negative item value turns into a huge count and fails the upper limits.
std::uint32_t Dots(DriverContext* context, int id) { return static_cast<std::uint32_t>(ItemGetNumber(context, id)); }
std::uint8_t LoadShare(DriverContext* context) {
  return static_cast<std::uint8_t>(ItemGetNumber(context, item::zdmLoadShare));
}

// Holds in mode 0 only; GetAllowedResolution then turns a requested or locked 200 dpi into 600
// before any page test.
bool TintBlockForces600(DriverContext* context, int mode) {
  return SysIsBuildFeatureOn(8) && IsFeatureLevel(3) && mode == 0 &&
         ItemGetUiValue(context, item::zdmFunc2SelectTintBlockUI, nullptr) != 0;
}

// The locked resolution in dpi, 0 when there is no lock. A locked code without a row in the
// resolution table names no resolution, so it locks nothing.
std::int16_t LockedResolution(DriverContext* context) {
  if (!IsFeatureLevel(2) || !ItemIsResolutionLocked(context)) return 0;
  const auto code = static_cast<std::int16_t>(ItemGetNumber(context, item::zdmLockDstResolutionBoth));
  if (code == 0) return 0;
  for (const ResolutionRow* row = ModelGetResolutionTable(); row->code != 0; ++row) {
    if (row->code == code) return row->x_dpi;
  }
  return 0;
}

bool PageFits(DriverContext* context) {
  // The fallback is 600 dpi itself, so a page at or below it passes whatever its size.
  if (static_cast<std::uint16_t>(ItemGetNumber(context, item::dmPrintQuality)) <= 600) return true;
  if (LoadShare(context) <= 2) {
    if (SysIsWin9x()) {
      // Strictly below 30709 is the same bound as kDotLimit, here on the source page; the output
      // page still has the wider limit.
      return Dots(context, item::zdmSrcPaperWidthDot) < kWin9xSourceLimit &&
             Dots(context, item::zdmSrcPaperLengthDot) < kWin9xSourceLimit && RuleIsDstPageWithinWideLimit(context);
    }
    return ItemGetNumber(context, item::zdmOutPaperSize) == 1024 ? RuleIsSrcPageWithinWideLimit(context)
                                                         : RuleIsDstPageWithinWideLimit(context);
  }
  // Both tests are needed: scaling or N-up can push the source page over the limit while the
  // output page is within it.
  return RuleIsDstPageWithinDotLimit(context) && RuleIsScaledPageWithinDotLimit(context);
}

// Gives 0 when the setting from before the lock already satisfies the result, otherwise the lower
// of result and lock. With result 600 and lock 1200, an old value of 1200 gives 600 and an old
// value of 600 gives 0; an old value of 300 gives 0 only with at_most.
std::int16_t AdjustForLock(std::int16_t result, std::int16_t old, std::int16_t locked, bool at_most) {
  if ((at_most && old <= result) || (!at_most && old == result)) return 0;
  return locked < result ? locked : result;
}

}  // namespace

std::int16_t GetAllowedResolution(DriverContext* context, int mode, bool at_most) {
  const int item = mode == 0 ? 14 : 38;
  if (TintBlockForces600(context, mode) && ItemGetNumber(context, item::dmPrintQuality) == 200) return 600;
  const std::int16_t locked = LockedResolution(context);
  std::int16_t old = 0;
  if (locked != 0) {
    if (TintBlockForces600(context, mode) && locked == 200) return 600;
    // Read before the lock overwrites the item, because AdjustForLock compares against the earlier
    // setting.
    old = static_cast<std::int16_t>(ItemGetNumber(context, item));
    ItemSetValue(context, item, locked);
  }
  if (mode == 0) {
    // A nonzero cap decides alone: the page items are not recomputed and no dots are tested.
    if (const int cap = DevmodeGetResolutionLimit(context)) {
      const auto result = static_cast<std::int16_t>(cap);
      return locked != 0 ? AdjustForLock(result, old, locked, at_most) : result;
    }
    DevmodeResolutionFromQuality(context ? context->working_devmode : nullptr, context);
  } else {
    DevmodeQualityFromResolution(context ? context->working_devmode : nullptr, context);
  }
  // Both bits, the custom paper length and width of dmFields, must be set; one alone still means a
  // standard paper.
  const bool custom = mode == 0 && (ItemGetNumber(context, item::dmFields) & 0xC) == 0xC;
  DevmodeSetPageItems(context, custom);
  const std::int16_t result = PageFits(context) ? 0 : 600;
  return locked != 0 ? AdjustForLock(result, old, locked, at_most) : result;
}

std::int16_t RuleGetAllowedPrintQuality(DriverContext* context, int mode) {
  return GetAllowedResolution(context, mode, false);
}

std::int16_t RuleGetAllowedResolutionAtMost(DriverContext* context, int mode) {
  return GetAllowedResolution(context, mode, true);
}

bool RuleIsDstPageWithinDotLimit(DriverContext* context) {
  return Dots(context, item::zdmDstPaperWidthDot) <= kDotLimit &&
         Dots(context, item::zdmDstPaperLengthDot) <= kDotLimit;
}
bool RuleIsDstPageWithinWideLimit(DriverContext* context) {
  return Dots(context, item::zdmDstPaperWidthDot) <= kWideLimit &&
         Dots(context, item::zdmDstPaperLengthDot) <= kWideLimit;
}
bool RuleIsSrcPageWithinWideLimit(DriverContext* context) {
  return Dots(context, item::zdmSrcPaperWidthDot) <= kWideLimit &&
         Dots(context, item::zdmSrcPaperLengthDot) <= kWideLimit;
}

bool RuleIsScaledPageWithinDotLimit(DriverContext* context) {
  // 64 bits keep the products below from overflowing.
  std::int64_t w = ItemGetNumber(context, item::zdmSrcPaperWidthDot);
  std::int64_t h = ItemGetNumber(context, item::zdmSrcPaperLengthDot);
  if (ItemGetNumber(context, item::zdmFuncSelectScale) != 0) {
    const std::int32_t type = ItemGetNumber(context, item::zdmScaleType);
    // Type 2 leaves the page unscaled. Otherwise the sides grow by percentages: 20000 dots at 150
    // give 30000 and fit, at 160 they give 32000 and do not.
    if (type != 2) {
      const auto horizontal = static_cast<std::int16_t>(ItemGetNumber(context, item::zdmScaleH));
      const auto vertical = static_cast<std::int16_t>(ItemGetNumber(context, type == 1 ? 89 : 90));
      w = w * horizontal / 100;
      h = h * vertical / 100;
    }
  } else if (ItemGetNumber(context, item::zdmFuncSelectNup) != 0 && ItemGetNumber(context, item::zdmNUPPOSTKind) == 9) {
    // Type 0x8001 doubles the shorter side, so 10000 x 14000 becomes 20000 x 14000. Higher types
    // multiply both sides by the excess over 0x8000: 0x8003 gives 30000 x 42000, which fails.
    // Lower types change nothing.
    const auto t = static_cast<std::uint16_t>(ItemGetNumber(context, item::zdmNUPType));
    if (t == 0x8001) {
      (w < h ? w : h) *= 2;
    } else if (t > 0x8001) {
      w *= t - 0x8000;
      h *= t - 0x8000;
    }
  }
  return w <= kDotLimit && h <= kDotLimit;
}

bool RuleAutoResolutionDown(DriverContext* context) {
  if (LoadShare(context) != 18) return false;
  const std::int32_t quality = ItemGetNumber(context, item::dmPrintQuality);
  // One side over the limit is enough: at 300 dpi 16382 dots still pass and 16383 answer true.
  // Qualities other than 600 and 300 share the lowest limit.
  const std::uint32_t limit = quality == 600 ? 32763 : quality == 300 ? 16382 : 10922;
  return static_cast<std::uint32_t>(ItemGetUiValue(context, item::zdmDstPaperLengthDot, nullptr)) > limit ||
         static_cast<std::uint32_t>(ItemGetUiValue(context, item::zdmDstPaperWidthDot, nullptr)) > limit;
}

bool RuleAuto32ResolutionDown(DriverContext* context) {
  if (LoadShare(context) != 0) return false;
  // Here both sides must lie strictly below the bound, so at 600 dpi 32763 is the largest side
  // that answers true.
  const std::uint32_t below = ItemGetNumber(context, item::dmPrintQuality) == 600 ? 32764 : 16382;
  return static_cast<std::uint32_t>(ItemGetUiValue(context, item::zdmDstPaperLengthDot, nullptr)) < below &&
         static_cast<std::uint32_t>(ItemGetUiValue(context, item::zdmDstPaperWidthDot, nullptr)) < below;
}

}  // namespace zema
