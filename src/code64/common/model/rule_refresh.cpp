// Bringing the items that follow from others up to date after a value was set tentatively, and
// running every item's rule transactions.
#include "context/driver_context.h"
#include "devmode/byte_fields.h"
#include "devmode/paper_items.h"
#include "devmode/public_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_item_index.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "rules/option_rules.h"
#include "winsim/devmode.h"

namespace zema {
namespace {

// The free-size width and length take the node their rules leave active, which only the full
// lookup finds: their transactions are run whether their first node has any or not.
bool RunsAlways(int id) { return id == item::zdmPaperFreeSizeWidth || id == item::zdmPaperFreeSizeLength; }

// The pass over the item table's rows from `first` on, in row order.
void RunRowsFrom(DriverContext* context, int first, const ModelImage* image, const ImageItemTransacts& transacts) {
  for (int i = first; i < context->items->count; ++i) {
    int id = context->items->rows[i].id;
    if (id == 0) continue;
    const bool listed = context->image == image ? transacts.Of(id) : ModelImageItemHasTransacts(id, context->image);
    if (!RunsAlways(id) && !listed) continue;
    if (ImageRecord node = ModelGetItemNodeAt(context, i)) RuleRunItemTransact(node, context);
  }
}

}  // namespace

void RuleRunAllItems(DriverContext* context) {
  if (context == nullptr || context->items == nullptr) return;
  const ModelImage* image = context->image;
  const ImageItemTransacts transacts(image);
  // Most items have no transactions, so the pass goes by the image's list of those that have,
  // not over every row. The rows hold the ids in ascending order, each where ItemFind looks for
  // it, so the list's order is the rows' order. Should a transaction put another image in place,
  // the rest of the rows are passed over one by one, as they are then answered from that image.
  const bool listed = transacts.ForEachListed(
      {item::zdmPaperFreeSizeWidth, item::zdmPaperFreeSizeLength}, [&](int id) {
        ModelItem* row = ItemFind(context, id);
        if (row == nullptr) return true;
        if (ImageRecord node = ModelGetItemNode(id, context)) RuleRunItemTransact(node, context);
        if (context->image == image) return true;
        RunRowsFrom(context, static_cast<int>(row - context->items->rows) + 1, image, transacts);
        return false;
      });
  if (!listed) RunRowsFrom(context, 0, image, transacts);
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
  DevmodeResolutionFromQuality(context ? context->working_devmode : nullptr, context);
  DevmodeSetPageItems(context, false);
  RuleRunAllItems(context);
  return 0;
}

}  // namespace zema
