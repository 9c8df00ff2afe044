// The binding margin's shift and its front and back margins all lie across the binding edge: the
// shift moves the page image away from that edge and a margin adds blank paper at it, so a shift
// and a margin together must leave the page some width. Each is held, besides the model's range,
// below half of the printable extent across the binding edge of the paper in use (the width for
// a side binding, the length for a top binding): what the two together take is then always less
// than the page. The limit follows the paper, its orientation and the binding edge, so a value
// set on a larger paper is lowered when the paper or the edge changes.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// The shift across the binding edge and the odd- and even-page margins.
bool ItemIsBindingMargin(int id);

// The largest stored value (1/1200 inch) the paper in use leaves a binding-margin setting, even
// as every stored length is; false while the page's printable extent is not known.
bool ItemGetBindingMarginPaperLimit(DriverContext* context, std::int32_t* limit);

// Holds `maximum`, the top of a range of setting `id` that starts at `minimum`, to what the paper
// in use leaves a binding-margin setting (never below `minimum`); another setting's range, or one
// measured while the page is not known, is left as it is.
void ItemHoldBindingMarginMaximum(DriverContext* context, int id, std::int32_t minimum, std::int32_t* maximum);

// The stored range of a binding-margin setting: the model's range with its maximum held to the
// paper's limit (never below the model's minimum). False for another setting or one the model
// gives no numeric range.
bool ItemGetBindingMarginRange(DriverContext* context, int id, std::int32_t* minimum, std::int32_t* maximum);

// The same range in the user units of `mode` (kUnitsMetric, kUnitsInch), each end rounded
// inwards so the value typed at either end stores inside the range.
bool ItemGetBindingMarginLimitsIn(DriverContext* context, int id, int mode, std::int32_t* minimum,
                                  std::int32_t* maximum);

// User-unit limits, in the display unit, of a length field whose largest value the paper bounds:
// the custom width and length (ItemGetCustomSizeLimits) and the binding-margin settings.
bool ItemGetPaperBoundLimits(DriverContext* context, int id, std::int32_t* minimum, std::int32_t* maximum);

// Lowers each binding-margin setting that holds more than its range allows to the range's
// maximum; answers whether one was lowered. Run wherever a value or the paper it is measured on
// comes in, so no setting larger than the paper allows is kept, handed out or shown.
bool ItemHoldBindingMargins(DriverContext* context);

}  // namespace zema
