// The one list of secret items, and the clearing of them from the working devmode and from any
// devmode image of this driver's layout.
#include "items/secret_items.h"

#include <algorithm>
#include <cstring>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {
namespace {

constexpr int kSecretItems[] = {
    item::zdmUserCode,
    item::zdmJOBPassword,
    item::zdmStoredPassword,
    item::zdmSavePrintPassword,
    item::zdmPrintAndSavePassword,
    item::wdmAuthenticationUserName,
    item::wdmAuthenticationPassword,
    item::wdmAuthenticationNetworkKey,
    item::wdmChkAuthenticationPassword,
    item::wdmJOBPassword,
    item::wdmStoredPassword,
    item::wdmChkAuthenticationNetworkKey,
    item::zdmDllLogCode,  // the user code of the print log
};


// Where an item's bytes start in a working-devmode image: the areas follow one another from the
// start of the devmode (area 1, the devmode itself), as the area bases of every image say.
std::uint32_t WorkingOffset(const ModelItem& item) {
  switch (ItemArea(item)) {
    case 1: return item.offset;
    case 2: return DevmodeGetSize() + item.offset;
    case 3: return DevmodeGetSize() + DevmodeGetArea2Size() + item.offset;
    default: return 0;
  }
}

}  // namespace

bool ItemIsSecret(int id) { return std::find(std::begin(kSecretItems), std::end(kSecretItems), id) != std::end(kSecretItems); }

std::span<const int> ItemSecretIds() { return kSecretItems; }

void ItemClearSecrets(DriverContext* context) {
  if (!context || !context->working_devmode) return;
  for (int id : kSecretItems) {
    const ModelItem* item = ItemFind(context, id);
    if (!item || ItemIsBitKind(ItemKind(*item))) continue;
    if (std::uint8_t* bytes = ItemDescGetValuePtr(context, item)) std::memset(bytes, 0, ItemSize(*item));
  }
}

void DevmodeClearSecrets(DriverContext* context, std::uint8_t* devmode, std::uint32_t size) {
  if (!devmode || size < kDmSizeOffset + 2) return;
  const std::uint32_t public_size = DevmodeGetPublicSize(), own_public = ReadU16(devmode, kDmSizeOffset);
  for (int id : kSecretItems) {
    const ModelItem* item = ItemFind(context, id);
    if (!item || ItemIsBitKind(ItemKind(*item))) continue;
    const std::uint32_t offset = WorkingOffset(*item);
    // Every secret lies behind the public part; a devmode with a shorter or longer public part
    // has its private layout that much earlier or later.
    if (offset < public_size) continue;
    const std::uint64_t at = std::uint64_t{own_public} + (offset - public_size);
    if (at + ItemSize(*item) <= size) std::memset(devmode + at, 0, ItemSize(*item));
  }
}

}  // namespace zema
