// Text items of a context as the tests set and read them: cut to the item and terminated.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "items/item_access.h"

namespace zema::gr::testing {

inline void SetItemText(DriverContext* context, int id, const std::string& text) {
  const ModelItem* item = ItemFind(context, id);
  ASSERT_NE(item, nullptr);
  std::vector<char> bytes(ItemSize(*item), 0);
  std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size() - 1));
  ItemSetValue(context, id, reinterpret_cast<ItemValue>(bytes.data()));
}

inline std::string ItemText(DriverContext* context, int id) {
  const ModelItem* item = ItemFind(context, id);
  const auto* bytes = reinterpret_cast<const char*>(ItemGetValue(context, id, nullptr));
  return item && bytes ? std::string(bytes, strnlen(bytes, ItemSize(*item))) : "";
}

}  // namespace zema::gr::testing
