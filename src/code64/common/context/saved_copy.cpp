// The saved copy: the settings as they were when the context was made, with font lists of its
// own so that a change of the working lists never reaches it.
#include <cstring>

#include "context/context_parts.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "items/item_access.h"

namespace zema {
namespace {

struct SavedFontList {
  int count_item;
  int pointer_item;
  std::size_t record_size;
};

constexpr SavedFontList kFontLists[] = {
    {item::zdmDeviceFontNum, item::zdmDeviceFont, 68},  // device fonts
    {item::zdmOptionFontNum, item::zdmOptionFont, 68},  // option fonts
    {item::zdmFontTableNum, item::zdmFontTable, 128},   // font substitution table
};

}  // namespace

int DevmodeMakeSavedCopy(DriverContext* context) {
  if (!context || !context->work || !context->work->saved_devmode) return 0;
  if (!context->working_devmode) return 0;
  std::memcpy(context->work->saved_devmode, context->working_devmode, DevmodeGetWorkSize());
  for (const SavedFontList& list : kFontLists) {
    const ItemValue count = ItemGetValue(context, list.count_item, nullptr);
    const auto* source = reinterpret_cast<const void*>(ItemGetValue(context, list.pointer_item, nullptr));
    void* copy = nullptr;
    if (count > 0 && source) {
      const std::size_t bytes = static_cast<std::size_t>(count) * list.record_size;
      copy = MemAllocZero(bytes);
      if (copy) std::memcpy(copy, source, bytes);
    }
    ItemSetSavedValue(context, list.count_item, copy ? count : 0);
    ItemSetSavedValue(context, list.pointer_item, reinterpret_cast<ItemValue>(copy));
  }
  return 1;
}

void DevmodeFreeSavedCopy(DriverContext* context) {
  if (!context || !context->work || !context->work->saved_devmode) return;
  for (const SavedFontList& list : kFontLists) {
    MemFree(reinterpret_cast<void*>(ItemGetSavedValue(context, list.pointer_item, nullptr)));
    ItemSetSavedValue(context, list.pointer_item, 0);
  }
}

}  // namespace zema
