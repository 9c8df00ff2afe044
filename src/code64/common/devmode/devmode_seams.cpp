#include "devmode/devmode_seams.h"

#include "context/model_record.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"

namespace zema {

void UserListLoadFreeSizes(DriverContext*) {}

bool UserListCaptureCustomSize(DriverContext* context, std::int32_t code, CustomSizeSlot* slot) {
  if (!slot || !((code >= 384 && code <= 393) || code == 448 || code == 256)) return false;
  *slot = {};
  slot->width = static_cast<std::int32_t>(ItemGetValue(context, 342, nullptr));
  slot->length = static_cast<std::int32_t>(ItemGetValue(context, 343, nullptr));
  slot->tray = static_cast<std::int32_t>(ItemGetValue(context, 344, nullptr));
  slot->orientation = static_cast<std::int32_t>(ItemGetValue(context, 345, nullptr));
  return true;
}

void UserListSelectSourceFreeSize(DriverContext*, const CustomSizeSlot&) {}
void UserListSelectFreeSize(DriverContext*, const CustomSizeSlot&) {}
bool UserListGetDefaultStampFont(DriverContext*, char16_t*, int) { return false; }

}  // namespace zema
