// The limits of the custom paper sizes and the exact inch entry of the input custom size.
#include "features/custom_sizes/free_size_limits.h"

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "model/model_image.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "storage/user_lists.h"
#include "tables/fixed_tables.h"

namespace zema {
namespace {

// The size fields and their spins of both dialogs, by group.
constexpr int kLengthControls[] = {2220, 2392, 2400, 2590, 2682, 2683, 2684, 2594,
                                   2221, 2393, 2401, 2591, 2685, 2686, 2687, 2595};
constexpr int kWidthControls[] = {2224, 2394, 2398, 2592, 2689, 2690, 2691, 2596,
                                  2225, 2395, 2399, 2593, 2692, 2693, 2694, 2597};
// The fields of dialog 1041 a group's range is read from, first shown one first.
constexpr int kInputLengthFields[] = {2682, 2683, 2684, 2594};
constexpr int kInputWidthFields[] = {2689, 2690, 2691, 2596};

// Without wdmPrnInfoFuncSupport0 the built-in rows apply; with it, the set whose value equals
// wdmPrnInfoFunc0. A set of value 0 is passed over, so a key of 0 matches nothing. Null means no
// limits, and FreeSizeGetFieldRange then falls back to the field's own numeric range.
const CustomSizeLimitRow* LimitRows(DriverContext* context) {
  if (!ItemGetNumber(context, item::wdmPrnInfoFuncSupport0)) return ModelGetCustomSizeLimits();
  const std::int32_t key = ItemGetNumber(context, item::wdmPrnInfoFunc0);
  for (const CustomSizeLimitSet* set = ModelGetCustomSizeLimitSets(); set && set->limits; ++set)
    if (set->value && set->value == key) return set->limits;
  return nullptr;
}

// The numeric record of the item a field is bound to: its reference (default), minimum and maximum.
struct NumericRange {
  bool present = false;
  std::int32_t reference = 0, minimum = 0, maximum = 0;
};

// A control without an item, an item that is not numeric or one without values gives `present`
// false; the zeros in the other members are then no range and must not be clamped against.
NumericRange RangeOf(DriverContext* context, const UiControl* control) {
  NumericRange range;
  if (!control || !control->item) return range;
  ImageRecord node = ModelGetItemNode(control->item->id, context);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiNumeric) return range;
  ImageRecord numeric = node.Follow(image_node::kValues);
  if (!numeric) return range;
  range.present = true;
  range.reference = numeric.I32(image_numeric::kDefault);
  range.minimum = numeric.I32(image_numeric::kMinimum);
  range.maximum = numeric.I32(image_numeric::kMaximum);
  return range;
}

// The table order decides which field wins when several are shown, and hidden ones are passed
// over. Null when the page is not there or shows none of them.
UiControl* InputField(DriverContext* context, int length) {
  UiPage* page = PageFind(context, kFreeSizeInputPage);
  if (!page) return nullptr;
  for (int id : length ? kInputLengthFields : kInputWidthFields)
    if (UiControl* control = ControlFind(context, page, id); control && !ControlIsHidden(control)) return control;
  return nullptr;
}

std::int32_t ClampValue(std::int32_t v, std::int32_t low, std::int32_t high) { return v < low ? low : v > high ? high : v; }

// The exact inch value of one side after the unit changed to inch: the field's reference value
// shows as it is, any other size is taken from its millimetres.
std::int32_t InchFromStored(DriverContext* context, int stored_item, int length) {
  const std::int32_t stored = ItemGetNumber(context, stored_item);
  // The reference value is recognised by its stored number and returned before the clamp, so it
  // skips both the detour through millimetres and the field's range.
  if (FreeSizeIsReferenceValue(context, stored, length)) return ItemGetUserUnits(context, stored_item, 0);
  std::int32_t inch = static_cast<std::int32_t>(
      UserListMmToInch(ItemDotsToUserUnits(kUnitsMetric, static_cast<std::uint32_t>(stored < 0 ? 0 : stored), 1200)));
  // The range comes in user units of the display unit, which is inch by now, so it compares
  // directly with `inch`. With no shown field or no known range the value stays unclamped.
  std::int32_t low = 0, high = 0;
  if (const int field = FreeSizeFindSizeField(context, length);
      field && FreeSizeGetFieldRange(context, kFreeSizeInputPage, field, &low, &high))
    inch = ClampValue(inch, low, high);
  return inch;
}

// The stored size of one side after the unit changed to millimetres, from its exact inch value.
void StoredFromInch(DriverContext* context, int stored_item, int inch_item, int length) {
  const std::int32_t stored = ItemGetNumber(context, stored_item);
  // A stored size that is still the reference value is left alone, as the way back through rounded
  // inches could move it.
  if (FreeSizeIsReferenceValue(context, stored, length)) return;
  const std::uint32_t inch = static_cast<std::uint32_t>(ItemGetNumber(context, inch_item) < 0 ? 0 : ItemGetNumber(context, inch_item));
  // The converted number is metric, so the display unit has to be metric already when
  // ItemSetUserUnits turns it into a stored size.
  std::int32_t value = ItemSetUserUnits(context, 0, static_cast<std::int32_t>(UserListInchToMm(inch)));
  std::int32_t low = 0, high = 0;
  if (const int field = FreeSizeFindSizeField(context, length);
      field && FreeSizeGetFieldRange(context, kFreeSizeInputPage, field, &low, &high))
    value = ClampValue(value, ItemSetUserUnits(context, 0, low), ItemSetUserUnits(context, 0, high));
  // `value` is a stored size here while the range is in user units, hence the conversion of both
  // bounds before the clamp.
  ItemSetValue(context, stored_item, value);
}

}  // namespace

// The first row that fits tray, orientation and platform wins. The outputs are written only when 1
// is returned, and either pointer may be null.
int FreeSizeGetLimits(DriverContext* context, int tray, int orientation, int* maximum, int* minimum, int length) {
  const CustomSizeLimitRow* row = LimitRows(context);
  if (!row) return 0;
  // A row's platform works as a mask: 1 for Windows 9x, 2 for the other systems, 3 for both.
  const int platform = SysIsWin9x() ? 1 : 2;
  for (; row->source != 0; ++row)
    if (row->source == tray && row->orientation == orientation && (row->platform == 3 || row->platform == platform))
      break;
  // The row with source 0 ends the table, so a tray of 0 finds no limits.
  if (row->source == 0) return 0;
  const std::int32_t* columns = ItemIsMetric(context) ? row->metric : row->inch;
  // The columns run length maximum, length minimum, width maximum, width minimum.
  std::int32_t high = columns[length ? 0 : 2], low = columns[length ? 1 : 3];
  // Whole user units only, inside the row's limits.
  const std::int32_t user_high = ItemGetUserUnits(context, 0, high);
  // A bound changes only if its conversion to user units and back leaves the row's limits. With 12
  // stored units to a user unit and rounding to nearest, a maximum of 14410 gives 1201, back
  // 14412, which is too large, so it becomes 1200 * 12 = 14400; a maximum of 14405 gives 1200,
  // back 14400, and stays 14405.
  if (ItemSetUserUnits(context, 0, user_high) > high) high = ItemSetUserUnits(context, 0, user_high - 1);
  const std::int32_t user_low = ItemGetUserUnits(context, 0, low);
  // The minimum mirrors this: in the same units 14405 gives 1200, back 14400, which is too small,
  // so it becomes 1201 * 12 = 14412.
  if (ItemSetUserUnits(context, 0, user_low) < low) low = ItemSetUserUnits(context, 0, user_low + 1);
  if (maximum) *maximum = high;
  if (minimum) *minimum = low;
  return 1;
}

// The result is passed on as the `length` argument of FreeSizeGetLimits, so 1 and 0 must keep
// their meaning; -1 has to be tested before, as it would count as length there.
int FreeSizeFieldGroup(int control) {
  for (int id : kLengthControls)
    if (id == control) return 1;
  for (int id : kWidthControls)
    if (id == control) return 0;
  return -1;
}

int FreeSizeGetPageControlLimits(DriverContext* context, int page, int control, int* maximum, int* minimum) {
  const int group = FreeSizeFieldGroup(control);
  if (group < 0) return 0;
  int tray = 0, orientation = 0;
  if (page == kFreeSizeSlotsPage) {
    tray = ItemGetNumber(context, item::wdmFreeSizeTray);
    orientation = ItemGetNumber(context, item::wdmFreeSizeOrient);
  } else if (page == kFreeSizeInputPage) {
    // Dialog 1041 serves two sizes: type 1 takes tray and orientation from the zdmPaper items, any
    // other type from the zdmPrint items.
    const bool paper = ItemGetNumber(context, item::wdmInputFreeSizeType) == 1;
    tray = ItemGetNumber(context, paper ? item::zdmPaperFreeSizeTray : item::zdmPrintFreeSizeTray);
    orientation = ItemGetNumber(context, paper ? item::zdmPaperFreeSizeOrient : item::zdmPrintFreeSizeOrient);
  } else {
    return 0;
  }
  return FreeSizeGetLimits(context, tray, orientation, maximum, minimum, group);
}

int FreeSizeGetControlLimits(DriverContext* context, int control, int* maximum, int* minimum) {
  return context ? FreeSizeGetPageControlLimits(context, context->current_page, control, maximum, minimum) : 0;
}

// Mind the argument order: minimum comes first here, maximum first in
// FreeSizeGetPageControlLimits. On 0 neither output is written, so callers must test the result.
int FreeSizeGetFieldRange(DriverContext* context, int page, int control, std::int32_t* minimum, std::int32_t* maximum) {
  int high = 0, low = 0;
  if (FreeSizeGetPageControlLimits(context, page, control, &high, &low)) {
    *minimum = ItemGetUserUnits(context, 0, low);
    *maximum = ItemGetUserUnits(context, 0, high);
    return 1;
  }
  const NumericRange range = RangeOf(context, ControlFind(context, PageFind(context, page), control));
  if (!range.present) return 0;
  std::int32_t user_high = ItemGetUserUnits(context, 0, range.maximum);
  // Rounding inwards again, but the result stays in user units, so one step is a whole user unit.
  if (ItemSetUserUnits(context, 0, user_high) > range.maximum) --user_high;
  std::int32_t user_low = ItemGetUserUnits(context, 0, range.minimum);
  if (ItemSetUserUnits(context, 0, user_low) < range.minimum) ++user_low;
  *minimum = user_low;
  *maximum = user_high;
  return 1;
}

int FreeSizeFindSizeField(DriverContext* context, int length) {
  const UiControl* field = InputField(context, length);
  return field ? field->control_id : 0;
}

// The reference is read from the first field of the group whether it is shown or not, unlike
// InputField, which looks for a shown one. Without a numeric range no value counts as the
// reference.
bool FreeSizeIsReferenceValue(DriverContext* context, std::int32_t value, int length) {
  UiPage* page = PageFind(context, kFreeSizeInputPage);
  const NumericRange range =
      RangeOf(context, ControlFind(context, page, length ? kInputLengthFields[0] : kInputWidthFields[0]));
  return range.present && range.reference == value;
}

bool FreeSizeIsInchEntry(DriverContext* context) {
  return UserListIsInchCustomPaper(context) && ItemGetNumber(context, item::wdmInputFreeSizeType) == 1;
}
bool FreeSizeIsMetricEntry(DriverContext* context) {
  return UserListIsMetricCustomPaper(context) && ItemGetNumber(context, item::wdmInputFreeSizeType) == 1;
}

// The inch values are worked out anew from the stored sizes, then clamped and written to the inch
// items; what those items held before does not enter the result.
void FreeSizeClampInchSize(DriverContext* context) {
  std::int32_t length = ItemGetUserUnits(context, item::zdmPaperFreeSizeLength, 0);
  std::int32_t width = ItemGetUserUnits(context, item::zdmPaperFreeSizeWidth, 0);
  UiControl* length_field = InputField(context, 1);
  UiControl* width_field = InputField(context, 0);
  // Both sides need a shown field: if one is missing, neither inch item is touched.
  if (!length_field || !width_field) return;
  // `value` points at the locals `length` and `width`, so the clamp in the loop changes what is
  // written after it.
  struct Side {
    UiControl* field;
    int stored_item;
    std::int32_t* value;
  } sides[] = {{length_field, item::zdmPaperFreeSizeLength, &length}, {width_field, item::zdmPaperFreeSizeWidth, &width}};
  for (const Side& side : sides) {
    std::int32_t low = 0, high = 0;
    if (!FreeSizeGetFieldRange(context, kFreeSizeInputPage, side.field->control_id, &low, &high)) continue;
    const NumericRange range = RangeOf(context, side.field);
    const std::int32_t stored = ItemGetNumber(context, side.stored_item);
    // A stored size already outside the field's numeric range is not pulled back on that side.
    // With a numeric maximum of 14400, a stored 15000 keeps its inch value even above `high`,
    // while a stored 14400 is still held to it.
    const bool below_top = !range.present || stored <= range.maximum;
    const bool above_bottom = !range.present || stored >= range.minimum;
    if (below_top && *side.value > high) *side.value = high;
    if (above_bottom && *side.value < low) *side.value = low;
  }
  if (ItemGetNumber(context, item::zdmPaperINCHLength) != length) ItemSetValue(context, item::zdmPaperINCHLength, length);
  if (ItemGetNumber(context, item::zdmPaperINCHWidth) != width) ItemSetValue(context, item::zdmPaperINCHWidth, width);
}

void FreeSizeSwitchUnit(DriverContext* context) {
  const std::int32_t unit = ItemGetNumber(context, item::zdmDspUnit);
  if (ItemGetNumber(context, item::wdmDspUnit) == unit) return;
  // The new unit is set before the entry tests and conversions, which are meant to work in it.
  // When neither entry applies, the unit is all that changes.
  ItemSetValue(context, item::wdmDspUnit, unit);
  if (FreeSizeIsInchEntry(context)) {
    ItemSetValue(context, item::zdmPaperINCHLength, InchFromStored(context, item::zdmPaperFreeSizeLength, 1));
    ItemSetValue(context, item::zdmPaperINCHWidth, InchFromStored(context, item::zdmPaperFreeSizeWidth, 0));
  } else if (FreeSizeIsMetricEntry(context)) {
    // In this direction the inch items are the source and the stored sizes the target.
    StoredFromInch(context, item::zdmPaperFreeSizeLength, item::zdmPaperINCHLength, 1);
    StoredFromInch(context, item::zdmPaperFreeSizeWidth, item::zdmPaperINCHWidth, 0);
  }
}

}  // namespace zema
