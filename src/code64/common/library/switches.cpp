// The library-dependent switches of the shared code, answered alike by the three libraries.
#include "library/switches.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "items/item_access.h"

namespace zema {

int ModelUsesCommonFeatures() { return 1; }

void ModelOnBidiOption(int, int, int, DriverContext*) {}

void ModelSetDefaultBalanceMacro(int resolution, DriverContext* context) {
  if (ItemGetValue(context, item::zdmLock000InfoBitResolution, nullptr) == 1 ||
      ItemGetValue(context, item::zdmUseUserMacro, nullptr) != 0)
    return;
  // A resolution of 600 selects macro 17, while 1200, like any other unlisted one, selects 18.
  const bool standard = resolution == 200 || resolution == 300 || resolution == 400 || resolution == 600;
  ItemSetValue(context, item::zdmBalanceMacro, standard ? 17 : 18);
}

void ModelSetDefaultOtherText(DriverContext* context) {
  ModelItem* item = ItemFind(context, item::zdmOther);
  if (!item) return;
  const char* text =
      ModelGetDefaultOtherText(static_cast<std::uint32_t>(ItemGetValue(context, item::zdmDriverType, nullptr)));
  // The buffer has exactly the item's size and starts zeroed, so a shorter text is padded with
  // zeros. A text as long as the item or longer fills it with no terminator.
  std::vector<char> buffer(ItemSize(*item), '\0');
  std::memcpy(buffer.data(), text, std::min(buffer.size(), std::strlen(text)));
  // The item value carries the buffer's address as an integer, so the buffer must stay alive until
  // this call returns.
  ItemDescSetValue(context, item, reinterpret_cast<ItemValue>(buffer.data()));
}

int ModelUsesUserCodeStore() { return 0; }

}  // namespace zema
