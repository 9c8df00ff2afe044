#include "model/paper_extent.h"

#include <utility>

#include "context/driver_context.h"
#include "devmode/public_layout.h"
#include "items/field_checks.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "library/core_variant.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

std::int32_t Mm(std::int32_t stored) {
  return static_cast<std::int32_t>(
      ItemDotsToUserUnits(kUnitsMetric, stored > 0 ? static_cast<std::uint32_t>(stored) : 0, kStoredResolution));
}

// The slot's size; the rendering library lays a slot kept in landscape out turned.
bool SlotExtent(DriverContext* context, std::int32_t code, bool turn_landscape_slot, PaperExtent* out) {
  const FreeSizeSlot* slot = UserListCapturedSlot(context, code);
  if (!slot) return false;
  *out = {Mm(slot->width), Mm(slot->length)};
  if (turn_landscape_slot && GetCoreVariant() == CoreVariant::Gr && slot->orientation == 2)
    std::swap(out->width, out->length);
  return true;
}

bool CustomItemExtent(DriverContext* context, int code_item, PaperExtent* out) {
  const std::int32_t code = ItemGetNumber(context, code_item);
  return ItemIsCustomPaperCode(code) && UserListGetSlotExtent(context, out, code);
}

}  // namespace

bool ModelGetPaperExtent(DriverContext* context, PaperExtent* out) {
  const std::int32_t code = ItemGetNumber(context, item::dmPaperSize);
  if (ItemIsCustomPaperCode(code)) return ModelGetCustomPaperExtent(context, out, code, true);
  return ModelGetPaperExtentByItem(context, out, item::dmPaperSize);
}

bool ModelGetOutputPaperExtent(DriverContext* context, PaperExtent* out) {
  const std::int32_t code = ItemGetNumber(context, item::zdmOutPaperSize);
  if (ItemIsSameAsPaperSize(code)) return ModelGetPaperExtent(context, out);
  if (ItemIsCustomPaperCode(code)) return ModelGetCustomPaperExtent(context, out, code, false);
  // Looked up through the output item itself, so the paper item is never changed for the look.
  return ModelGetPaperExtentByItem(context, out, item::zdmOutPaperSize);
}

bool ModelGetCustomPaperExtent(DriverContext* context, PaperExtent* out, std::int32_t code, bool as_paper) {
  if (!context || !out) return false;
  if (!as_paper) return SlotExtent(context, code, true, out);
  const std::uint8_t* d = context->working_devmode;
  // A named size the devmode chose, or a long paper the public fields cannot hold, comes from its
  // slot; the custom size an application asked for is the devmode's own.
  const bool named = d && (DmFields(d) & DM_PAPERSIZE) && DmShort(d, dm::kPaperSize) != 256;
  if (named || ItemGetNumber(context, item::zdmFuncSelectFreeShortOver) == 1) {
    if (!SlotExtent(context, code, false, out)) return false;
  } else {
    if (!d) return false;
    *out = {DmShort(d, dm::kPaperWidth), DmShort(d, dm::kPaperLength)};
  }
  if (ItemGetNumber(context, item::dmOrientation) == 2) std::swap(out->width, out->length);
  return true;
}

bool UserListGetSlotExtent(DriverContext* context, PaperExtent* out, std::int32_t code) {
  if (!out) return false;
  if (code == 448) {
    *out = {};
    return true;
  }
  return SlotExtent(context, code, true, out);
}

bool ItemGetBodyPrintExtent(DriverContext* context, PaperExtent* out) {
  return CustomItemExtent(context, item::zdmBodyPrint, out);
}
bool ItemGetBindFinishExtent(DriverContext* context, PaperExtent* out) {
  return CustomItemExtent(context, item::zdmPfectBindFinSize, out);
}

}  // namespace zema
