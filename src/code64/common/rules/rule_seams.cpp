#include "rules/rule_seams.h"

#include <initializer_list>

#include "context/library_switches.h"
#include "items/item_access.h"

namespace zema {

int RuleSeamResolutionLimit(DriverContext*) { return 0; }

void RuleSeamResolutionFromQuality(DriverContext* context) {
  const ItemValue quality = ItemGetValue(context, 14, nullptr);
  for (int item : {17, 38, 39}) ItemSetValue(context, item, quality);
  ModelSetDefaultBalanceMacro(static_cast<int>(quality), context);
}

void RuleSeamQualityFromResolution(DriverContext* context) {
  const ItemValue resolution = ItemGetValue(context, 38, nullptr);
  for (int item : {39, 14, 17}) ItemSetValue(context, item, resolution);
}

void RuleSeamSetPageItems(DriverContext*, bool) {}

}  // namespace zema
