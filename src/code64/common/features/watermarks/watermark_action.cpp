// The save action of the watermark list. Entries are stored by the core's user-list code, which
// keeps the count to its table and never writes an entry it could not read over.
#include "features/watermarks/watermark_action.h"

#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/user_lists.h"

namespace zema {

int WatermarkAction(DriverContext* context, int code, void*) {
  if (code != kActionSaveWatermark) return 0;
  if (!context || !context->work) return 1;
  const ItemValue on = ItemGetValue(context, item::zdmFuncSelectWaterMark, nullptr);
  const std::int32_t entry = ItemGetUiValue(context, item::zdmWmID, nullptr);
  if (on && entry >= 0 && entry < UserListGetStampCount(context)) UserListSaveStamp(context, entry);
  return 1;
}

}  // namespace zema
