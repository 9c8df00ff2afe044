// Settings set apart from what a reader made of them, so that a round trip checks what the read
// took against values the target chose itself: a reader that passes over a field (or cuts a text
// short) leaves what was there before, which a second read of its own output would repeat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "context/driver_context.h"
#include "items/item_access.h"

namespace zema::fuzzing {

// Whether the item is kept as text (or a block written as text) in an INI file.
inline bool IsText(const ModelItem& item) {
  const std::uint32_t kind = ItemKind(item);
  return kind >= kKindAnsiPassword && kind <= kKindWideRegistry2;
}

// The value of `item` as a round trip compares it: its text, or its number's eight bytes.
inline std::u16string ValueOf(DriverContext* context, const ModelItem& item) {
  if (IsText(item)) {
    std::u16string text(1100, u'\0');
    ItemDescGetString(context, &item, text.data(), static_cast<int>(text.size()));
    return text.c_str();
  }
  const auto value = static_cast<std::uint64_t>(ItemDescGetValue(context, &item));
  std::u16string bits(8, u'\0');
  for (int i = 0; i < 8; ++i) bits[i] = static_cast<char16_t>((value >> (8 * i)) & 0xFF);
  return bits;
}

// Sets one item apart from its value: a number with its lowest bit turned (a small change, so
// that counts and ranges stay what their readers take), a text one of the longest the item holds,
// starting unlike the text it held (`seed` varies the letters from item to item).
inline void SetApart(DriverContext* context, ModelItem& item, int seed) {
  if (!ItemDescGetValuePtr(context, &item)) return;
  if (!IsText(item)) {
    ItemDescSetValue(context, &item, ItemDescGetValue(context, &item) ^ 1);
    return;
  }
  const std::size_t size = ItemSize(item);
  if (size < 2) return;
  const std::u16string was = ValueOf(context, item);
  std::u16string text(size - 1, u'a');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(u'a' + (i + seed) % 26);
  if (!was.empty() && was[0] == text[0]) text[0] = text[0] == u'z' ? u'y' : static_cast<char16_t>(text[0] + 1);
  ItemDescSetString(context, &item, text.c_str());
}

}  // namespace zema::fuzzing
