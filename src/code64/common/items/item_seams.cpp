#include "items/item_seams.h"

#include "items/item_access.h"

namespace zema {

bool ItemIsTrayLocked(DriverContext*) { return false; }

bool ItemHasTrayAlias(int) { return false; }

std::int32_t ItemGetAutoPaperSize(DriverContext*) { return 8; }

int ResLoadString(DriverContext*, unsigned, char16_t* buffer, int capacity) {
  if (buffer && capacity > 0) buffer[0] = u'\0';
  return 0;
}

}  // namespace zema
