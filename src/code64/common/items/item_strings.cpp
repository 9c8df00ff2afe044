// Text items as UTF-16: narrow items convert through the machine's ANSI code page, wide items
// are copied as they stand.
#include <algorithm>
#include <cstring>
#include <string>

#include "context/driver_context.h"
#include "texts/strings.h"
#include "system/services.h"
#include "devmode/byte_fields.h"
#include "items/control_lookup.h"
#include "items/item_access.h"

namespace zema {
namespace {

bool IsNarrowText(std::uint32_t kind) { return kind == kKindAnsiPassword || kind == kKindAnsi; }
bool IsWideText(std::uint32_t kind) { return kind == kKindWide || kind == kKindWideName; }

bool IsStringKind(std::uint32_t kind) {
  return IsNarrowText(kind) || IsWideText(kind) || kind == kKindWideRegistry || kind == kKindAnsiRegistry ||
         kind == kKindWideRegistry2;
}

// Copies at most `limit` characters of a text that may lack a terminator; always terminates.
void CopyWide(const char16_t* from, int limit, char16_t* to, int capacity) {
  int n = 0;
  while (n < limit && n < capacity - 1 && from[n] != u'\0') {
    to[n] = from[n];
    ++n;
  }
  to[n] = u'\0';
}

}  // namespace

void ItemDescGetString(DriverContext* context, const ModelItem* item, char16_t* buffer, int capacity) {
  if (!context || !item || !buffer || capacity <= 0) return;
  const std::uint32_t kind = ItemKind(*item);
  const std::uint8_t* bytes = ItemDescGetValuePtr(context, item);
  const int size = static_cast<int>(ItemSize(*item));
  if (bytes && IsNarrowText(kind)) {
    // A text that fills its item has no terminator there. All its bytes are converted and the
    // cut to size - 1 characters falls between characters, so a double-byte character at the
    // end is never split.
    const char* narrow = reinterpret_cast<const char*>(bytes);
    const std::string text(narrow, ::strnlen(narrow, static_cast<std::size_t>(std::max(size, 0))));
    SysAnsiToWide(buffer, text.c_str(), std::min(size, capacity));
  } else if (bytes && IsWideText(kind)) {
    // The bytes of a wide item may sit at an odd address inside the packed devmode.
    int n = 0;
    for (; n < size / 2 && n < capacity - 1; ++n) {
      const char16_t c = ReadField<char16_t>(bytes, 2 * static_cast<std::size_t>(n));
      if (c == u'\0') break;
      buffer[n] = c;
    }
    buffer[n] = u'\0';
  } else {
    CopyWide(u"wrong", 5, buffer, capacity);
  }
}

void ItemDescSetString(DriverContext* context, ModelItem* item, const char16_t* text) {
  if (!context || !item || !text) return;
  ItemDescSetValue(context, item, 0);
  std::uint8_t* bytes = ItemDescGetValuePtr(context, item);
  if (!bytes) return;
  const std::uint32_t kind = ItemKind(*item);
  const int size = static_cast<int>(ItemSize(*item));
  // The item's bytes were cleared above, which is all an empty text writes into them.
  if (text[0] == u'\0' && size > 0) return;
  if (IsNarrowText(kind)) {
    SysWideToAnsi(reinterpret_cast<char*>(bytes), text, size);
  } else if (IsWideText(kind)) {
    // A wide text longer than the item is cut at the item's size.
    int chars = 0;
    while (chars < size / 2 && text[chars] != u'\0') ++chars;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(text), chars * 2, bytes);
  }
}

void ItemGetStringOfControl(DriverContext* context, int control_id, char16_t* buffer, int capacity) {
  const UiControl* control = ControlFind(context, nullptr, control_id);
  ItemDescGetString(context, control ? control->item : nullptr, buffer, capacity);
}

void ItemSetStringOfControl(DriverContext* context, int control_id, const char16_t* text) {
  const UiControl* control = ControlFind(context, nullptr, control_id);
  ItemDescSetString(context, control ? control->item : nullptr, text);
}

bool ItemDescTakesText(const ModelItem* item) { return item && IsStringKind(ItemKind(*item)); }

std::uint32_t ItemDescSetUiValueOrString(DriverContext* context, ModelItem* item, std::int32_t value, ResTextMemo* memo) {
  if (ItemDescTakesText(item)) {
    constexpr int kTextLimit = 1025;
    char16_t local[kTextLimit + 1];
    char16_t* text = context && context->work ? context->work->text_buffer : local;
    ResLoadString(context, static_cast<unsigned>(value), text, kTextLimit, 1, memo);
    ItemDescSetString(context, item, text);
    return 0;
  }
  return ItemDescSetUiValue(context, item, value);
}

std::uint32_t ItemSetUiValueOrString(DriverContext* context, int id, std::int32_t value) {
  return ItemDescSetUiValueOrString(context, ItemFind(context, id), value, nullptr);
}

}  // namespace zema
