/*
 * Passes the option rules' resolution and page-size updates on to the devmode functions, supplying
 * the context's working devmode. A null context makes the three updates do nothing.
 */
#include "rules/rule_seams.h"

#include "context/driver_context.h"
#include "devmode/paper_items.h"
#include "devmode/public_fields.h"
#include "devmode/public_layout.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {

int RuleSeamResolutionLimit(DriverContext* context) { return DevmodeGetResolutionLimit(context); }

void RuleSeamResolutionFromQuality(DriverContext* context) {
  if (context) DevmodeResolutionFromQuality(context->working_devmode, context);
}

void RuleSeamQualityFromResolution(DriverContext* context) {
  if (context) DevmodeQualityFromResolution(context->working_devmode, context);
}

void RuleSeamSetPageItems(DriverContext* context, bool custom_paper) {
  std::uint8_t* devmode = context ? context->working_devmode : nullptr;
  // Without a working devmode the page items keep their earlier values.
  if (!devmode) return;
  if (custom_paper) {
    DevmodeSetCustomPaperItems(devmode, context);
  } else {
    DevmodeSetPaperItems(DmShort(devmode, dm::kPaperSize), item::dmPaperSize, context, devmode);
  }
  // Runs for custom and standard paper alike, so the output page is refreshed along with the
  // source page.
  DevmodeSetOutputPaperItems(static_cast<std::int32_t>(ItemGetValue(context, item::zdmOutPaperSize, nullptr)),
                             item::zdmOutPaperSize, context, devmode);
}

}  // namespace zema
