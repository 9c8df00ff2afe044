#include "items/item_paper.h"

#include "context/fixed_tables.h"
#include "items/item_access.h"
#include "items/item_seams.h"

namespace zema {
namespace {

std::int32_t Value(DriverContext* context, int id) { return static_cast<std::int32_t>(ItemGetValue(context, id, nullptr)); }

}  // namespace

bool ItemIsAutoFitPaper(DriverContext* context) {
  if (!(Value(context, 350) & 8) || Value(context, 385) == 0) return false;
  const std::int32_t output = Value(context, 46);
  if (output < 1024 || output > 1028) return false;
  const std::int32_t method = Value(context, 209);
  if (method == 5 || method == 7) return false;
  if (Value(context, 55) != 0 && Value(context, 87) != 2) return false;
  const std::int32_t paper = Value(context, 8);
  return ItemGetAutoPaperSize(context) != paper && ModelIsFeedListPaper(context, paper);
}

std::int32_t ItemGetOutputPaperSize(DriverContext* context) {
  const std::int32_t output = Value(context, 46);
  if (output == 1024 && !ItemIsAutoFitPaper(context)) return Value(context, 8);
  if (output >= 1024 && output <= 1028) return ItemGetAutoPaperSize(context);
  return output;
}

bool ItemIsResolutionLocked(DriverContext* context) { return Value(context, 10425) != 0; }

}  // namespace zema
