// The font substitution table and its list lines (see font_subst.h).
#include "features/font_subst/font_subst.h"

#include <cstring>

#include "context/driver_context.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "storage/font_tables.h"
#include "system/memory.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

constexpr int kUserPage = 4004, kDeviceFontList = 2384;
constexpr std::uint16_t kDisabledBits = 0x000C;

// Reads a count item and its pointer item together. A missing table or a negative count gives 0,
// so loops bounded by `count` never touch a null table.
template <class Entry>
const Entry* Table(DriverContext* context, int count_item, int pointer_item, int* count) {
  *count = static_cast<int>(ItemGetValue(context, count_item, nullptr));
  const auto* table = reinterpret_cast<const Entry*>(ItemGetValue(context, pointer_item, nullptr));
  if (!table || *count < 0) *count = 0;
  return table;
}

// The scan is bounded by the field, so a name that fills it without a terminator is read whole and
// no further.
std::u16string FaceName(const char16_t (&field)[kFontNameChars]) {
  std::size_t length = 0;
  while (length < kFontNameChars && field[length]) ++length;
  return std::u16string(field, length);
}

// Longer names are cut to leave room for the terminator. Characters behind it are not cleared.
void CopyName(char16_t (&field)[kFontNameChars], const std::u16string& name) {
  const std::size_t length = name.size() < kFontNameChars - 1 ? name.size() : kFontNameChars - 1;
  std::memcpy(field, name.data(), length * sizeof(char16_t));
  field[length] = 0;
}

}  // namespace

int ItemCountDeviceFonts(DriverContext* context) {
  int devices = 0, options = 0;
  // The tables are fetched just for their checked counts.
  Table<DeviceFontEntry>(context, item::zdmDeviceFontNum, item::zdmDeviceFont, &devices);
  Table<DeviceFontEntry>(context, item::zdmOptionFontNum, item::zdmOptionFont, &options);
  return devices + options;
}

// One index runs over both tables, the device fonts first: with 3 device and 2 option fonts, index
// 3 is the first option font and index 5 gives an empty name.
std::u16string ItemGetDeviceFontName(DriverContext* context, int index) {
  int devices = 0, options = 0;
  const auto* device = Table<DeviceFontEntry>(context, item::zdmDeviceFontNum, item::zdmDeviceFont, &devices);
  const auto* option = Table<DeviceFontEntry>(context, item::zdmOptionFontNum, item::zdmOptionFont, &options);
  if (index >= 0 && index < devices && device) return FaceName(device[index].name);
  if (index >= devices && index < devices + options && option) return FaceName(option[index - devices].name);
  return {};
}

// The first pair whose face matches exactly, case included, wins. A face without a pair gets
// device font 0, which FontSubstStoreLines relies on.
std::u16string ItemFindSubstituteFont(DriverContext* context, const std::u16string& face) {
  int count = 0;
  const auto* pairs = Table<FontSubstEntry>(context, item::zdmFontTableNum, item::zdmFontTable, &count);
  for (int i = 0; pairs && i < count; ++i)
    if (FaceName(pairs[i].true_type) == face) return FaceName(pairs[i].device);
  return ItemGetDeviceFontName(context, 0);
}

// Takes over `pairs`: the block is either freed here or becomes the table in force, so the caller
// must not use or free it afterwards. Null asks for the default table.
void ItemReplaceFontTable(DriverContext* context, int count, FontSubstEntry* pairs) {
  if (!context || !context->work || !ItemFind(context, item::zdmFontTable)) {
    MemFree(pairs);
    return;
  }
  UiWork* work = context->work;
  void* current = reinterpret_cast<void*>(ItemGetValue(context, item::zdmFontTable, nullptr));
  // The table in force before the first replacement stays for a Cancel; a later one is dropped.
  if (!work->pending_font_table) work->pending_font_table = current;
  else if (current != work->pending_font_table) MemFree(current);
  // The pointer is cleared first and set last, so Table finds no table in between rather than one
  // with the wrong count.
  ItemSetValue(context, item::zdmFontTable, 0);
  ItemSetValue(context, item::zdmFontTableNum, 0);
  if (!pairs) {
    PrnDataLoadDefaultFontTable(context->printer, context);
    return;
  }
  ItemSetValue(context, item::zdmFontTableNum, count);
  ItemSetValue(context, item::zdmFontTable, reinterpret_cast<ItemValue>(pairs));
}

// Pads or cuts the face to a fixed column so the line can be split again by position; a longer
// face loses its end. kFontSubstDeviceColumn has to match the face column plus the three
// characters of " > ".
std::u16string FontSubstListEntry(const std::u16string& face, const std::u16string& substitute) {
  std::u16string line = face.substr(0, kFontSubstFaceColumn);
  line.resize(kFontSubstFaceColumn, u' ');
  return line + u" > " + substitute;
}

std::u16string FontSubstLineFace(const std::u16string& line) {
  // The one extra character is the separator's leading space, which the loop strips along with the
  // padding.
  std::u16string face = line.substr(0, kFontSubstFaceColumn + 1);
  while (!face.empty() && face.back() == u' ') face.pop_back();
  return face;
}

std::u16string FontSubstLineDevice(const std::u16string& line) {
  return line.size() > kFontSubstDeviceColumn ? line.substr(kFontSubstDeviceColumn) : std::u16string();
}

// Lines that name the first device font get no pair, as the lookup falls back to that font anyway:
// three lines with one such device give two pairs.
void FontSubstStoreLines(DriverContext* context, const std::u16string* lines, int count) {
  const std::u16string first = ItemGetDeviceFontName(context, 0);
  int pairs_count = 0;
  for (int i = 0; i < count; ++i)
    if (FontSubstLineDevice(lines[i]) != first) ++pairs_count;
  auto* pairs = pairs_count ? static_cast<FontSubstEntry*>(MemAllocZero(pairs_count * sizeof(FontSubstEntry))) : nullptr;
  if (pairs_count && !pairs) {
    ItemReplaceFontTable(context, 0, nullptr);  // no room: the default table
    return;
  }
  int n = 0;
  // This pass must skip by the same test as the counting pass, or entries would stay empty or
  // lines be lost.
  for (int i = 0; i < count && n < pairs_count; ++i) {
    const std::u16string device = FontSubstLineDevice(lines[i]);
    if (device == first) continue;
    CopyName(pairs[n].true_type, FontSubstLineFace(lines[i]));
    CopyName(pairs[n].device, device);
    ++n;
  }
  if (!pairs) {
    // An empty table is a table too: no face has a pair.
    pairs = static_cast<FontSubstEntry*>(MemAllocZero(sizeof(FontSubstEntry)));
    // One zeroed entry stands in with a count of 0, because a null pointer would bring back the
    // default table.
    if (!pairs) {
      ItemReplaceFontTable(context, 0, nullptr);
      return;
    }
  }
  ItemReplaceFontTable(context, pairs_count, pairs);
}

int FontSubstEventHook(DriverContext* context, int event, void* argument, void*) {
  if (event != kEventControlDisabled) return 0;
  auto* query = static_cast<ControlDisabledQuery*>(argument);
  if (!query || !query->control || query->control->control_id != kDeviceFontList) return 0;
  const bool user_page = query->page && query->page->page_id == kUserPage;
  if (!ContextGetUserDefault(context) || user_page) {
    // Both bits are cleared before 4 is set, so a state of 0x000F becomes 0x0007 and the other
    // bits survive.
    query->control->state = static_cast<std::uint16_t>((query->control->state & ~kDisabledBits) | 4);
    query->answer = 1;
  }
  // The list's query counts as handled even when its state was left as it is.
  return 1;
}

}  // namespace zema
