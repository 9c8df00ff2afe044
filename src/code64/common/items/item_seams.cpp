/*
 * Reports for every item id that it has no tray alias.
 */
#include "items/item_seams.h"

#include "items/item_access.h"
#include "model/model_lookup.h"

namespace zema {

bool ItemHasTrayAlias(int) { return false; }

}  // namespace zema
