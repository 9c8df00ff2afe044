#include "devmode/paper_items.h"

#include <utility>

#include "items/item_ids.h"
#include "library/core_variant.h"
#include "context/driver_context.h"
#include "devmode/public_layout.h"
#include "items/builtin_items.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_units.h"
#include "model/model_lookup.h"
#include "model/paper_extent.h"
#include "modules/control_events.h"
#include "modules/module_registry.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// The custom-size slot of a custom paper code, the free sizes of papers 256 and 448 captured into
// theirs first.
const FreeSizeSlot& CapturedSlot(DriverContext* context, std::int32_t code) {
  static constexpr FreeSizeSlot kNone{};
  const FreeSizeSlot* slot = UserListCapturedSlot(context, code);
  return slot ? *slot : kNone;
}

struct Geometry {
  RECT area{};
  PaperExtent extent;
  bool found = false;
};

Geometry GeometryAt(DriverContext* context, std::int32_t option) {
  Geometry g;
  g.found = ModelGetPaperGeometry(context, &g.area, &g.extent, option);
  return g;
}

Geometry GeometryOf(DriverContext* context, int paper_item, std::int32_t code) {
  return GeometryAt(context, ItemValueToUi(context, ItemFind(context, paper_item), code));
}

// A length clamped to the user-unit limits of item 939 (width) or 940 (length).
std::int32_t ClampToLimits(DriverContext* context, int limit_item, std::int32_t stored) {
  std::int32_t low = 0, high = 0;
  if (!ItemGetCustomSizeLimits(context, limit_item, &low, &high)) return stored;
  const int mode = ItemGetUnitsMode(context);
  const auto user = static_cast<std::int32_t>(ItemDotsToUserUnits(mode, static_cast<std::uint32_t>(stored), 1200));
  if (user < low) return static_cast<std::int32_t>(ItemUserUnitsToDots(mode, static_cast<std::uint32_t>(low), 1200));
  if (user > high) return static_cast<std::int32_t>(ItemUserUnitsToDots(mode, static_cast<std::uint32_t>(high), 1200));
  return stored;
}

// A named size made Landscape is fed long edge first: the rendering library lays out its page,
// as the paper and as the output size alike, with the slot's length across the feed (the job's
// width lines) and its width along it, so that the job names one sheet of one width and length.
bool SlotIsFedTurned(const FreeSizeSlot& slot) { return slot.orientation == 2; }

std::uint32_t PositivePart(std::int32_t v) { return v > 0 ? static_cast<std::uint32_t>(v) : 0; }

// A size held to a limit, moved to the nearest length within the limits that the public fields
// show exactly in 0.1 mm: a limit given in inches falls between two of their steps, and the
// length read back from the fields then differed from the one laid out.
std::int32_t ShownExactly(DriverContext* context, int limit_item, std::int32_t stored) {
  const std::uint32_t tenths = ItemDotsToUserUnits(kUnitsMetric, PositivePart(stored), 1200);
  for (const std::uint32_t t : {tenths, tenths - 1}) {
    if (t == 0 || t > 0x7FFF) continue;
    const auto shown = static_cast<std::int32_t>(ItemUserUnitsToDots(kUnitsMetric, t, 1200));
    if (ClampToLimits(context, limit_item, shown) == shown) return shown;
  }
  return stored;
}

// The four size items of a page from `first` on (40 source, 47 output): length, width and the
// printable length and width.
void SetPage(DriverContext* context, int first, std::int64_t length, std::int64_t width, std::int64_t printable_length,
             std::int64_t printable_width) {
  ItemSetNumber(context, first, length);
  ItemSetNumber(context, first + 1, width);
  ItemSetNumber(context, first + 2, printable_length);
  ItemSetNumber(context, first + 3, printable_width);
}

// A page of a custom size in dots, with the model's margins on both sides.
void SetCustomPage(DriverContext* context, int first, std::int64_t length, std::int64_t width, const RECT& area) {
  SetPage(context, first, length, width, length - 2 * static_cast<std::int64_t>(area.top),
          width - 2 * static_cast<std::int64_t>(area.left));
}

// A standard paper's page from its model geometry.
void SetModelPage(DriverContext* context, int first, const Geometry& g) {
  SetPage(context, first, g.extent.length, g.extent.width, g.area.bottom - g.area.top, g.area.right - g.area.left);
}

void SetPaperItems(std::int32_t code, int paper_item, DriverContext* context, std::uint8_t* d, bool swap) {
  if (!context || !d) return;
  const Geometry g = GeometryOf(context, paper_item, code);
  ItemSetNumber(context, item::zdmFuncSelectFreeShortOver, 0);
  if (ItemIsCustomSlotPaper(code, context)) {
    UserListLoadFreeSizes(context);
    const std::uint32_t r = PositivePart(ItemGetNumber(context, item::zdmDstResolutionW));
    const FreeSizeSlot& slot = CapturedSlot(context, code);
    UserListSelectSourceFreeSize(context, UserListFreeSizeSlotOf(context, code));
    std::int32_t w = ClampToLimits(context, item::wdmFreeSizeWidth, slot.width);
    std::int32_t l = ClampToLimits(context, item::wdmFreeSizeLength, slot.length);
    // The input custom size the slot was captured from takes the size held to the limits, at a
    // length the public fields below show exactly: left as asked (or as the private part gave
    // it, between two steps of 0.1 mm), it disagreed with them, and the next merge of the result,
    // taking the size from the public fields, changed it.
    if (code == 256) {
      w = ShownExactly(context, item::wdmFreeSizeWidth, w);
      l = ShownExactly(context, item::wdmFreeSizeLength, l);
      if (w != slot.width || l != slot.length) {
        ItemSetUiValue(context, item::zdmPaperFreeSizeWidth, w);
        ItemSetUiValue(context, item::zdmPaperFreeSizeLength, l);
      }
    }
    const bool rendering = GetCoreVariant() == CoreVariant::Gr;
    const bool turn = rendering ? SlotIsFedTurned(slot) : swap && DevmodeIsLandscape(context);
    if (turn) std::swap(l, w);
    const bool long_paper = l > kLongPaperLimit || w > kLongPaperLimit;
    ItemSetNumber(context, item::zdmFuncSelectFreeShortOver, long_paper ? 1 : 0);
    SetCustomPage(context, 40, DevmodeStoredToDots(PositivePart(l), r), DevmodeStoredToDots(PositivePart(w), r), g.area);
    ItemSetNumber(context, item::zdmSrcXOffset, g.area.left);
    ItemSetNumber(context, item::zdmSrcYOffset, g.area.top);
    // The settings API keeps the slot's own order in the public fields, and so does the
    // rendering library: the devmode names the form, the page items the sheet as it is fed.
    if (turn && (rendering || GetCoreVariant() == CoreVariant::Exc)) std::swap(l, w);
    if (long_paper) {
      DmSetShort(d, dm::kPaperLength, 0);
      DmSetShort(d, dm::kPaperWidth, 0);
      DmClearFields(d, DM_PAPERLENGTH | DM_PAPERWIDTH);
    } else {
      CustomSizeShownEvent shown{d, 0};
      ModuleBroadcastEvent(context, kEventSizeFilled, &shown);
      if (shown.handled == 0) {
        DmSetShort(d, dm::kPaperLength, static_cast<std::int32_t>(ItemDotsToUserUnits(kUnitsMetric, PositivePart(l), 1200)));
        DmSetShort(d, dm::kPaperWidth, static_cast<std::int32_t>(ItemDotsToUserUnits(kUnitsMetric, PositivePart(w), 1200)));
      }
      DmAddFields(d, DM_PAPERLENGTH | DM_PAPERWIDTH);
    }
  } else {
    if (!DevmodeCheckPaperSize(code, context) || !g.found) return;
    SetModelPage(context, 40, g);
    ItemSetNumber(context, item::zdmSrcXOffset, g.area.left);
    ItemSetNumber(context, item::zdmSrcYOffset, g.area.top);
    PaperExtent mm;
    if (ModelGetPaperExtentByItem(context, &mm, paper_item)) {
      DmSetShort(d, dm::kPaperLength, mm.length);
      DmSetShort(d, dm::kPaperWidth, mm.width);
    }
    DmClearFields(d, DM_PAPERLENGTH | DM_PAPERWIDTH);
  }
  DmAddFields(d, DM_PAPERSIZE);
}

void CopySourceToOutput(DriverContext* context) {
  for (int i = 0; i < 6; ++i) ItemSetNumber(context, 47 + i, ItemGetNumber(context, 40 + i));
}

void SetOutputPaperItems(std::int32_t code, int paper_item, DriverContext* context, std::uint8_t* d, bool swap) {
  if (!context || !d) return;
  PaperExtent mm;
  if (ModelGetOutputPaperExtent(context, &mm)) {
    ItemSetNumber(context, item::zdmDstPaperLengthMM, mm.length);
    ItemSetNumber(context, item::zdmDstPaperWidthMM, mm.width);
  }
  if (ItemIsSameAsPaperSize(code)) {
    if (GetCoreVariant() == CoreVariant::Gr) {
      CopySourceToOutput(context);
      return;
    }
    code = DmShort(d, dm::kPaperSize);
    if (ItemIsCustomSlotPaper(code, context)) {
      CopySourceToOutput(context);
      return;
    }
  }
  // A code the output item does not list is laid out as the paper size's.
  std::int32_t option = 0;
  const Geometry g = ItemListedOption(context, ItemFind(context, paper_item), code, &option)
                         ? GeometryAt(context, option)
                         : GeometryOf(context, item::dmPaperSize, code);
  if (ItemIsCustomSlotPaper(code, context)) {
    UserListLoadFreeSizes(context);
    const FreeSizeSlot& slot = CapturedSlot(context, code);
    UserListSelectFreeSize(context, UserListFreeSizeSlotOf(context, code));
    const std::uint32_t x = PositivePart(ItemGetNumber(context, item::zdmDstResolutionW)),
                        y = PositivePart(ItemGetNumber(context, item::zdmDstResolutionH));
    std::int32_t l = slot.length, w = slot.width;
    const bool turn = GetCoreVariant() == CoreVariant::Gr ? SlotIsFedTurned(slot) : swap && DevmodeIsLandscape(context);
    if (turn) std::swap(l, w);
    SetCustomPage(context, 47, DevmodeStoredToDots(PositivePart(l), y), DevmodeStoredToDots(PositivePart(w), x), g.area);
  } else {
    if (!DevmodeCheckPaperSize(code, context) || !g.found) return;
    SetModelPage(context, 47, g);
  }
  ItemSetNumber(context, item::zdmDstXOffset, g.area.left);
  ItemSetNumber(context, item::zdmDstYOffset, g.area.top);
  DevmodeSetExtentItems(context);
}

}  // namespace

std::uint32_t DevmodeStoredToDots(std::uint32_t value, std::uint32_t resolution) {
  return ItemRescale(value, kStoredResolution, resolution);
}

void DevmodeSetPaperItems(std::int32_t code, int item, DriverContext* context, std::uint8_t* d) {
  SetPaperItems(code, item, context, d, false);
}
void DevmodeSetPaperItemsSwap(std::int32_t code, int item, DriverContext* context, std::uint8_t* d) {
  SetPaperItems(code, item, context, d, true);
}
void DevmodeSetOutputPaperItems(std::int32_t code, int item, DriverContext* context, std::uint8_t* d) {
  SetOutputPaperItems(code, item, context, d, false);
}
void DevmodeSetOutputPaperItemsSwap(std::int32_t code, int item, DriverContext* context, std::uint8_t* d) {
  SetOutputPaperItems(code, item, context, d, true);
}

// The item helpers' forms: the context's working devmode and the paper items themselves.
void DevmodeSetPaperItemsSwap(DriverContext* context, std::int32_t paper) {
  DevmodeSetPaperItemsSwap(paper, item::dmPaperSize, context, context ? context->working_devmode : nullptr);
}
void DevmodeSetOutputPaperItemsSwap(DriverContext* context, std::int32_t paper) {
  DevmodeSetOutputPaperItemsSwap(paper, item::zdmOutPaperSize, context, context ? context->working_devmode : nullptr);
}

void DevmodeSetCustomPaperItems(std::uint8_t* d, DriverContext* context) {
  if (!context || !d) return;
  // The page is laid out at the resolution the resolution item holds once the caller's devmode
  // is applied, which the instance prints at: dmPrintQuality keeps what the caller asked (0, a
  // negative DMRES_ code or 7 gave a page of 0 x 0 or 57 x 81 dots on a 600-dpi page). The
  // lengths are the devmode's own: the size an application asks for is the job's page.
  const std::uint32_t r = PositivePart(BuiltinSettledResolution(context, item::zdmDstResolutionW));
  const Geometry g = GeometryOf(context, item::dmPaperSize, 256);
  SetCustomPage(context, 40, ItemUserUnitsToDots(kUnitsMetric, PositivePart(DmShort(d, dm::kPaperLength)), r),
                ItemUserUnitsToDots(kUnitsMetric, PositivePart(DmShort(d, dm::kPaperWidth)), r), g.area);
  ItemSetNumber(context, item::zdmSrcXOffset, g.area.left);
  ItemSetNumber(context, item::zdmSrcYOffset, g.area.top);
}

void DevmodeSetExtentItems(DriverContext* context) {
  PaperExtent mm;
  if (ItemGetBodyPrintExtent(context, &mm)) {
    ItemSetNumber(context, item::wdmDstBodyPrintLengthMM, mm.length);
    ItemSetNumber(context, item::wdmDstBodyPrintWidthMM, mm.width);
  }
  if (ItemGetBindFinishExtent(context, &mm)) {
    ItemSetNumber(context, item::wdmDstPfectBindFinLengthMM, mm.length);
    ItemSetNumber(context, item::wdmDstPfectBindFinWidthMM, mm.width);
  }
  for (int i = 1; i <= 7; ++i) ItemSetNumber(context, 1255 + i, ItemGetPositionMm(context, i));
}

std::int32_t DevmodeCustomSizeTray(DriverContext* context, std::int32_t code, int mode) {
  if (!ItemIsCustomPaperCode(code)) return 0;
  const FreeSizeSlot& slot = CapturedSlot(context, code);
  if (mode == 0) return slot.tray;
  if (mode != 1) return 0;
  ItemSetNumber(context, item::dmDefaultSource, slot.tray);
  return 1;
}

}  // namespace zema

namespace zema {

void DevmodeSetPageItems(DriverContext* context, bool custom_paper) {
  std::uint8_t* devmode = context ? context->working_devmode : nullptr;
  if (!devmode) return;
  if (custom_paper) {
    DevmodeSetCustomPaperItems(devmode, context);
  } else {
    DevmodeSetPaperItems(DmShort(devmode, dm::kPaperSize), item::dmPaperSize, context, devmode);
  }
  DevmodeSetOutputPaperItems(static_cast<std::int32_t>(ItemGetValue(context, item::zdmOutPaperSize, nullptr)),
                             item::zdmOutPaperSize, context, devmode);
}

}  // namespace zema
