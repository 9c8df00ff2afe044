#include "items/item_seams.h"

#include "items/item_access.h"
#include "model/model_lookup.h"

namespace zema {

bool ItemHasTrayAlias(int) { return false; }

void DevmodeSetPaperItemsSwap(DriverContext*, std::int32_t) {}
void DevmodeSetOutputPaperItemsSwap(DriverContext*, std::int32_t) {}

void UserListLoadFreeSize(DriverContext*, int) {}
int UserListFreeSizeSlotOf(DriverContext*, std::int32_t paper) { return paper >= 384 && paper <= 393 ? paper - 384 : -1; }

void ItemResetToDefault(DriverContext* context, ModelItem* item) {
  if (item) ItemDescSetUiValue(context, item, ModelGetItemDefault(item->id, context));
}

}  // namespace zema
