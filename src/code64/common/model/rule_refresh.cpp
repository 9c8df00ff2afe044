// Bringing the items that follow from others up to date after a value was set tentatively, and
// running every item's rule transactions.
#include "context/driver_context.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_item_index.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "rules/option_rules.h"
#include "rules/rule_seams.h"
#include "winsim/devmode.h"

namespace zema {
namespace {


}  // namespace

void RuleRunAllItems(DriverContext* context) {
  if (context == nullptr || context->items == nullptr) return;
  const ModelImage* image = context->image;
  const ImageItemTransacts transacts(image);
  for (int i = 0; i < context->items->count; ++i) {
    int id = context->items->rows[i].id;
    if (id == 0) continue;
    // Most items have no transactions. The free-size width and length take the node their rules
    // leave active, which only the full lookup finds.
    const bool listed = context->image == image ? transacts.Of(id) : ModelImageItemHasTransacts(id, context->image);
    if (id != item::zdmPaperFreeSizeWidth && id != item::zdmPaperFreeSizeLength && !listed) continue;
    if (ImageRecord node = ModelGetItemNode(id, context)) RuleRunItemTransact(node, context);
  }
}

int ItemRefreshDerived(DriverContext* context) {
  const int32_t quality = RuleGetAllowedPrintQuality(context, 0);
  if ((quality & 0xFFFF) != 0) ItemSetValue(context, item::dmPrintQuality, quality & 0xFFFF);
  if (context != nullptr && context->working_devmode != nullptr) {
    uint8_t* devmode = context->working_devmode;
    const size_t fields = offsetof(DEVMODEW, dmFields);
    WriteField<DWORD>(devmode, fields, ReadField<DWORD>(devmode, fields) | DM_PRINTQUALITY);
  }
  // The resolution follows the print quality; the page geometry follows paper and resolution.
  RuleSeamResolutionFromQuality(context);
  RuleSeamSetPageItems(context, false);
  RuleRunAllItems(context);
  return 0;
}

}  // namespace zema
