#include "items/item_seams.h"

#include "items/item_access.h"
#include "model/model_lookup.h"

namespace zema {

bool ItemHasTrayAlias(int) { return false; }

int ResLoadString(DriverContext*, unsigned, char16_t* buffer, int capacity) {
  if (buffer && capacity > 0) buffer[0] = u'\0';
  return 0;
}

void UserListLoadFreeSize(DriverContext*, int) {}
int UserListFreeSizeSlotOf(DriverContext*, std::int32_t paper) { return paper >= 384 && paper <= 393 ? paper - 384 : -1; }

}  // namespace zema
