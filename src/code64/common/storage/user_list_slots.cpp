// The custom-size slots of a context's work record: the ten named sizes (papers 384-393) and the
// captured free sizes of papers 256 and 448, the table that maps paper codes to slots, and the
// moves between a slot and the custom-size items (938-942 for the output paper, 943-947 for the
// input paper, the four slot items 1152 + 4 x slot of each named size).
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "texts/strings.h"
#include "items/item_access.h"
#include "items/item_units.h"
#include "storage/user_lists.h"

namespace zema {
namespace {

// Each row's slot number equals its position in the table, and the ten named sizes come before the
// two captured ones. A search limited to the first ten rows therefore finds named sizes only.
constexpr FreeSizeSlotRow kSlotRows[kAllFreeSizeSlots] = {
    {0, 384}, {1, 385}, {2, 386}, {3, 387}, {4, 388},  {5, 389},
    {6, 390}, {7, 391}, {8, 392}, {9, 393}, {10, 256}, {11, 448},
};
constexpr int kCaptureNameChars = 32;

// The items one move reads or writes: name, width, length, tray, orientation.
struct SizeItems {
  int name, width, length, tray, orientation;
};
// The ids must stay consecutive in this order: UserListCopyFreeSizeToSlotItems reads width,
// length, tray and orientation as width + 0 to width + 3.
constexpr SizeItems kOutputItems{938, 939, 940, 941, 942};
constexpr SizeItems kSourceItems{943, 944, 945, 946, 947};

// Null for a missing context or work record, or a slot outside 0-11. Callers test only this
// pointer, so a bad slot turns their move into a no-op.
FreeSizeSlot* FreeSizeSlotOf(DriverContext* context, int slot) {
  if (!context || !context->work || slot < 0 || slot >= kAllFreeSizeSlots) return nullptr;
  return &context->work->free_sizes[slot];
}

// Copies a slot into one set of items, the reverse of StoreSlot. Width and length pass through the
// UI-value calls in both directions, tray and orientation through the plain ones; changing one
// side alone would break the round trip.
void Select(DriverContext* context, int slot, const SizeItems& items) {
  const FreeSizeSlot* s = FreeSizeSlotOf(context, slot);
  if (!s) return;
  char16_t name[std::extent_v<decltype(FreeSizeSlot::name)> + 1] = {};
  lstrcpynW(name, s->name, static_cast<int>(std::extent_v<decltype(FreeSizeSlot::name)>));
  ItemDescSetString(context, ItemFind(context, items.name), name);
  ItemSetUiValue(context, items.width, s->width);
  ItemSetUiValue(context, items.length, s->length);
  ItemSetValue(context, items.tray, s->tray);
  ItemSetValue(context, items.orientation, s->orientation);
}

void StoreSlot(DriverContext* context, int slot, const SizeItems& items) {
  FreeSizeSlot* s = FreeSizeSlotOf(context, slot);
  if (!s) return;
  s->width = ItemGetUiValue(context, items.width, nullptr);
  s->length = ItemGetUiValue(context, items.length, nullptr);
  s->tray = static_cast<std::uint16_t>(ItemGetValue(context, items.tray, nullptr));
  s->orientation = static_cast<std::uint16_t>(ItemGetValue(context, items.orientation, nullptr));
  // The user's name of the size, as typed, at most 63 characters.
  char16_t name[64] = {};
  if (const ModelItem* item = ItemFind(context, items.name)) ItemDescGetString(context, item, name, 64);
  lstrcpynW(s->name, name, 64);
}

// The four slot items of a named size, which the paper lists' rules read: a slot without a name
// (never named, or its name cleared) holds no size there, so no list offers it.
struct SlotValues {
  std::int32_t width, length, tray, orientation;
};
// Slot 2, for example, writes items 1160 to 1163. The order of the values must match the order of
// the items. An unnamed slot gets four zeros, which also wipes what an earlier name left there.
void WriteSlotItems(DriverContext* context, int slot, bool named, const SlotValues& v) {
  const int first = item::wdmFreeSize1Width + 4 * slot;
  const std::int32_t values[] = {v.width, v.length, v.tray, v.orientation};
  for (int i = 0; i < 4; ++i) ItemSetValue(context, first + i, named ? values[i] : 0);
}

}  // namespace

// The table has no end marker; UserListGetAllFreeSizeSlots gives its length.
const FreeSizeSlotRow* UserListGetFreeSizeSlotItems() { return kSlotRows; }

bool UserListIsFreeSizePaper(std::int32_t paper) { return paper >= 384 && paper <= 393; }

// An unknown paper answers 0, the same as paper 384, so a caller that needs to tell them apart
// must check the paper first.
int UserListFreeSizeSlotOf(DriverContext*, std::int32_t paper) {
  for (const FreeSizeSlotRow& row : kSlotRows)
    if (row.paper == paper) return row.slot;
  return 0;
}

// Only the first `count` rows are searched: slot 10 with a count of 10 passes the first test but
// matches no row and gives 0, while a count of 12 gives 256.
std::int32_t UserListFreeSizePaperOf(int slot, int count, DriverContext*) {
  if (slot > count) return 0;
  if (count > kAllFreeSizeSlots) count = kAllFreeSizeSlots;
  for (int i = 0; i < count; ++i)
    if (kSlotRows[i].slot == slot) return kSlotRows[i].paper;
  return 0;
}

bool UserListIsInchCustomPaper(DriverContext* context) {
  return !ItemIsMetric(context) && ItemGetValue(context, item::dmPaperSize, nullptr) == 256;
}
bool UserListIsMetricCustomPaper(DriverContext* context) {
  return ItemIsMetric(context) && ItemGetValue(context, item::dmPaperSize, nullptr) == 256;
}

// Rounds up so that UserListMmToInch gives the same value back: 1 first becomes 2, which would
// convert back to 0, so the loop raises it to 3, which gives 1. The 64-bit product keeps large
// values from wrapping before the division.
std::uint32_t UserListInchToMm(std::uint32_t value) {
  std::uint64_t mm = static_cast<std::uint64_t>(value) * 254 / 100;
  while (mm * 100 / 254 < value) ++mm;
  // A size beyond the range of the field stays the largest one rather than wrapping to a small one.
  return mm > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(mm);
}
// Rounds down, so the trip from this side can lose a little: 4 becomes 1, and 1 becomes 3.
std::uint32_t UserListMmToInch(std::uint32_t value) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) * 100 / 254);
}

void UserListSelectFreeSize(DriverContext* context, int slot) { Select(context, slot, kOutputItems); }
void UserListSelectSourceFreeSize(DriverContext* context, int slot) { Select(context, slot, kSourceItems); }
void UserListStoreFreeSize(DriverContext* context, int slot) { StoreSlot(context, slot, kOutputItems); }
void UserListStoreSourceFreeSize(DriverContext* context, int slot) { StoreSlot(context, slot, kSourceItems); }

// Captured slots 10 and 11 have no slot items, so they are turned away here. UserListLoadFreeSizes
// calls this after its undo level is popped, so that the items are set in the restored settings.
void UserListApplyFreeSizeSlot(DriverContext* context, int slot) {
  const FreeSizeSlot* s = FreeSizeSlotOf(context, slot);
  if (!s || slot >= kUserFreeSizeSlots) return;
  WriteSlotItems(context, slot, s->name[0] != u'\0', {s->width, s->length, s->tray, s->orientation});
}

// Finds the slot by formatting each slot's section name and comparing. The name includes the
// display-language code, so a section of another language matches nothing and no item changes.
void UserListCopyFreeSizeToSlotItems(DriverContext* context, const char16_t* section) {
  if (!context || !section) return;
  for (int slot = 0; slot < kUserFreeSizeSlots; ++slot) {
    char16_t name[64] = {};
    UserListFormatFreeSizeSection(name, slot, context);
    if (lstrcmpW(name, section) != 0) continue;
    std::int32_t values[4] = {};
    for (int i = 0; i < 4; ++i) values[i] = static_cast<std::int32_t>(ItemGetValue(context, kOutputItems.width + i, nullptr));
    // Only the first character is looked at, to tell a named size from an unnamed one.
    char16_t size_name[2] = {};
    if (const ModelItem* item = ItemFind(context, kOutputItems.name)) ItemDescGetString(context, item, size_name, 2);
    WriteSlotItems(context, slot, size_name[0] != u'\0', {values[0], values[1], values[2], values[3]});
    return;
  }
}

// The paper test comes first, so other papers trigger no load and the slot index below is within
// 0-9. A slot filled from the defaults has a width and length but no name, and so does not count
// as in use.
bool UserListIsFreeSizeInUse(DriverContext* context, std::int32_t paper) {
  if (!UserListIsFreeSizePaper(paper) || !context || !context->work) return false;
  UserListLoadFreeSizes(context);
  const FreeSizeSlot& s = context->work->free_sizes[UserListFreeSizeSlotOf(context, paper)];
  return s.name[0] != u'\0' && s.width > 0 && s.length > 0;
}

// Paper 256 is read from items 342-345 and paper 448 from 346-349, in the order width, length,
// tray, orientation. Any other paper leaves the slot untouched.
void UserListCaptureCustomSize(DriverContext* context, std::int32_t paper, int slot) {
  FreeSizeSlot* s = FreeSizeSlotOf(context, slot);
  if (!s || (paper != 256 && paper != 448)) return;
  const bool print_size = paper == 448;
  const int first = print_size ? 346 : 342;
  char16_t name[kCaptureNameChars + 1] = {};
  ResLoadString(context, print_size ? 753 : 752, name, kCaptureNameChars + 1);
  lstrcpynW(s->name, name, kCaptureNameChars + 1);
  s->width = ItemGetUiValue(context, first, nullptr);
  s->length = ItemGetUiValue(context, first + 1, nullptr);
  s->tray = static_cast<std::uint16_t>(ItemGetValue(context, first + 2, nullptr));
  s->orientation = static_cast<std::uint16_t>(ItemGetValue(context, first + 3, nullptr));
}

// Papers 256 and 448 are captured anew on every call, so the slot follows the current items; a
// named size comes back as stored. The pointer leads into the context's work record, so the caller
// must not free it, and a later capture changes what it shows.
const FreeSizeSlot* UserListCapturedSlot(DriverContext* context, std::int32_t paper) {
  const int slot = UserListFreeSizeSlotOf(context, paper);
  UserListCaptureCustomSize(context, paper, slot);
  return FreeSizeSlotOf(context, slot);
}

// For a named size the resource string wins over the name the user stored, which serves only when
// that string is empty. Captured slots show their stored name directly. The buffer is emptied
// first, so a bad slot leaves an empty string.
void UserListGetFreeSizeDisplayName(DriverContext* context, int slot, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return;
  buffer[0] = u'\0';
  const FreeSizeSlot* s = FreeSizeSlotOf(context, slot);
  if (!s) return;
  if (slot < kUserFreeSizeSlots) ResLoadString(context, kFreeSizeFirstNameString + slot, buffer, capacity);
  if (!buffer[0]) lstrcpynW(buffer, s->name, capacity < 64 ? capacity : 64);
}

}  // namespace zema
