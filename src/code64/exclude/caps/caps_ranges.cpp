// Range answers: the minimum and maximum of Numeric settings, the copies limit and the custom
// paper limits.
#include "caps/caps_builders.h"
#include "context/model_record.h"
#include "devmode/caps_lists.h"
#include "items/binding_margins.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"

namespace zema {
namespace {

// A setting's range; a binding margin's largest value is the one the paper in use takes, so a
// caller told the largest value can set it.
bool RangeOf(DriverContext* context, int setting, std::int32_t* low, std::int32_t* high) {
  // When the setting has no Numeric range this returns before `*low` is read, so the margin step
  // below works only on limits that were filled in.
  if (!DrvCapsNumericRange(context, setting, low, high)) return false;
  // Both pointers are needed here, since `low` goes in by value; PairOfRanges therefore passes its
  // own locals and not the caller's optional outputs.
  ItemHoldBindingMarginMaximum(context, setting, *low, high);
  return true;
}

// Two settings' ranges, each read only when one of its outputs is asked for.
int PairOfRanges(DriverContext* context, int first, std::int32_t* first_min, std::int32_t* first_max, int second,
                 std::int32_t* second_min, std::int32_t* second_max) {
  const bool want_first = first_min || first_max;
  const bool want_second = second_min || second_max;
  // Asking for nothing counts as failure, so 1 means that at least one limit was written.
  if (!want_first && !want_second) return 0;
  std::int32_t low = 0, high = 0;
  if (want_first) {
    // The first setting's outputs are written before the second is read. If the second then fails,
    // the answer is 0 although the first pair already holds values.
    if (!RangeOf(context, first, &low, &high)) return 0;
    if (first_min) *first_min = low;
    if (first_max) *first_max = high;
  }
  if (want_second) {
    if (!RangeOf(context, second, &low, &high)) return 0;
    if (second_min) *second_min = low;
    if (second_max) *second_max = high;
  }
  return 1;
}

}  // namespace

// Answers 1 only for a setting whose masked UI type is Numeric and whose options record exists; on
// 0 neither output is touched. Either output may be null. The limits come straight from the model,
// without the binding margin step of RangeOf.
int DrvCapsNumericRange(DriverContext* context, int setting, std::int32_t* minimum, std::int32_t* maximum) {
  ImageRecord node = ModelGetItemNode(setting, context);
  if (!node || ModelMaskedType(node.U16(image_node::kUiType)) != kUiNumeric) return 0;
  ImageRecord range = ModelGetItemOptions(setting, context, nullptr);
  if (!range) return 0;
  if (minimum) *minimum = range.I32(image_numeric::kMinimum);
  if (maximum) *maximum = range.I32(image_numeric::kMaximum);
  return 1;
}

int DrvCapsScaleRange(DriverContext* context, std::uint16_t* minima, std::uint16_t* maxima) {
  std::int32_t h_min = 0, h_max = 0, v_min = 0, v_max = 0;
  // Both axes must have a range before either array is written, so a failure leaves the caller's
  // arrays as they were.
  if (!DrvCapsNumericRange(context, item::zdmScaleH, &h_min, &h_max) ||
      !DrvCapsNumericRange(context, item::zdmScaleV, &v_min, &v_max))
    return 0;
  // Element 0 is zdmScaleH and element 1 is zdmScaleV. The cast keeps the low 16 bits, so a limit
  // of 400 stays 400 but 65537 would arrive as 1.
  if (minima) minima[0] = static_cast<std::uint16_t>(h_min), minima[1] = static_cast<std::uint16_t>(v_min);
  if (maxima) maxima[0] = static_cast<std::uint16_t>(h_max), maxima[1] = static_cast<std::uint16_t>(v_max);
  return 1;
}

// Passing null for both outputs of one side skips that side, and its setting then cannot make the
// call fail.
int DrvCapsMarginRange(DriverContext* context, std::int32_t* odd_min, std::int32_t* odd_max, std::int32_t* even_min,
                       std::int32_t* even_max) {
  return PairOfRanges(context, item::zdmMarginOdd, odd_min, odd_max, item::zdmMarginEven, even_min, even_max);
}

int DrvCapsShiftRange(DriverContext* context, std::int32_t* x_min, std::int32_t* x_max, std::int32_t* y_min,
                      std::int32_t* y_max) {
  return PairOfRanges(context, item::zdmShiftMarginX, x_min, x_max, item::zdmShiftMarginY, y_min, y_max);
}

int DrvCapsCreepRange(DriverContext* context, std::int32_t* inside_min, std::int32_t* inside_max,
                      std::int32_t* outside_min, std::int32_t* outside_max) {
  return PairOfRanges(context, item::zdmCreepMarginInside, inside_min, inside_max, item::zdmCreepMarginOutside,
                      outside_min, outside_max);
}

// The model's Numeric maximum for dmCopies wins; the context record's max_copies answers only when
// that setting has no such range.
std::int32_t DrvCapsMaxCopies(DriverContext* context) {
  std::int32_t maximum = 0;
  if (DrvCapsNumericRange(context, item::dmCopies, nullptr, &maximum)) return maximum;
  return ModelGetContextRecord(context).max_copies;
}

// Any `which` other than 1 is taken as 0. The result is 1 even when `pair` is null and nothing is
// written; otherwise width goes first, then length.
int DrvCapsCustomSizeLimit(DriverContext* context, std::int32_t* pair, int which) {
  std::int32_t width = 0, length = 0;
  DevmodeCapsCustomLimit(context, which == 1 ? 1 : 0, &width, &length);
  if (pair) pair[0] = width, pair[1] = length;
  return 1;
}

}  // namespace zema
