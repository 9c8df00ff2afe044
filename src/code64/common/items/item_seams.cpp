#include "items/item_seams.h"

#include "items/item_access.h"
#include "model/model_lookup.h"

namespace zema {

bool ItemHasTrayAlias(int) { return false; }

void UserListLoadFreeSize(DriverContext*, int) {}
int UserListFreeSizeSlotOf(DriverContext*, std::int32_t paper) { return paper >= 384 && paper <= 393 ? paper - 384 : -1; }

}  // namespace zema
