// Every reader and writer of a setting goes through these accessors: by id, by descriptor or by
// model symbol, typed by the item's value kind, with the change marks and change categories that
// a write raises. A null context means the compiled-in template.
#pragma once

#include <cstddef>
#include <cstdint>

#include "context/driver_context.h"
#include "items/item_ids.h"
#include "items/model_item.h"

namespace zema {

struct UiControl;
class ResTextMemo;

// An item value: a sign- or zero-extended number, a bit, the address of a text or byte block,
// or the pointer held by a font-table item.
using ItemValue = std::intptr_t;

// The items whose value is a list the context owns (the font tables): an image whose bytes are
// put back from another keeps its own pointers in their slots.
inline constexpr int kListPointerItems[] = {item::zdmFontTable, item::zdmDeviceFont, item::zdmOptionFont,
                                            item::zdmInstOptionFont};

// Ids 1 to 1642 index the table directly; ids above 10000 through the process-wide index of the
// table's first gap. Null for 0 and for every id without a descriptor. An id up to 10000 in the
// context's own table is read in place, since the rules and the merge look rows up far more
// often than anything else they do; the rest goes through ItemFindInTable.
ModelItem* ItemFindInTable(DriverContext* context, int id);
inline ModelItem* ItemFind(DriverContext* context, int id) {
  const ItemTable* table = context ? context->items : nullptr;
  if (table && table->rows && id > 0 && id <= 10000 && id <= table->count) {
    ModelItem* item = &table->rows[id - 1];
    return item->id == id ? item : nullptr;
  }
  return ItemFindInTable(context, id);
}
ModelItem* ItemFindBySymbol(DriverContext* context, int symbol);
const char16_t* ItemGetName(DriverContext* context, int id);

// Addresses of the item's bytes in the working devmode, the saved copy or the administrator's
// default copy; null for an item without bytes.
std::uint8_t* ItemDescGetValuePtr(DriverContext* context, const ModelItem* item);
std::uint8_t* ItemDescGetSavedValuePtr(DriverContext* context, const ModelItem* item);
std::uint8_t* ItemDescGetLockDefaultValuePtr(DriverContext* context, const ModelItem* item);

// The same in another image of the working devmode's layout, such as a devmode copy of a device
// instance; the caller answers for the image holding the item's bytes.
std::uint8_t* ItemDescGetValuePtrIn(std::uint8_t* image, const ModelItem* item);
ItemValue ItemDescGetValueIn(std::uint8_t* image, const ModelItem* item);
// Whether ItemDescSetValue of `value` writes nothing but the item's own bytes, from the value
// alone, besides the change marks: a number or bit, or a text or block cleared by 0; not a
// font-table pointer, nor the horizontal scale, which the vertical one may follow.
bool ItemDescWritesOwnBytesOnly(const ModelItem* item, ItemValue value);
// Such a write into another image of the working devmode's layout, without any mark; false for
// any other write, which is not made, and for an item without bytes.
bool ItemDescSetValueIn(std::uint8_t* image, const ModelItem* item, ItemValue value);

ItemValue ItemDescGetValue(DriverContext* context, const ModelItem* item);
ItemValue ItemGetValue(DriverContext* context, int id, ModelItem** found);
ItemValue ItemDescGetSavedValue(DriverContext* context, const ModelItem* item);
ItemValue ItemGetSavedValue(DriverContext* context, int id, ModelItem** found);
ItemValue ItemDescGetLockDefaultValue(DriverContext* context, const ModelItem* item);
ItemValue ItemGetLockDefaultValue(DriverContext* context, int id, ModelItem** found);

// Writes into the working devmode, marks the item changed, sets the work record's changed flag
// and raises the item's change categories; answers the raised change mask, or 0.
std::uint32_t ItemDescSetValue(DriverContext* context, ModelItem* item, ItemValue value);
std::uint32_t ItemSetValue(DriverContext* context, int id, ItemValue value);
// A number item's value as the 32-bit number the devmode fields and paper sizes are worked in,
// and a number written back: short forms of ItemGetValue and ItemSetValue by id.
inline std::int32_t ItemGetNumber(DriverContext* context, int id) {
  return static_cast<std::int32_t>(ItemGetValue(context, id, nullptr));
}
inline void ItemSetNumber(DriverContext* context, int id, std::int64_t value) {
  ItemSetValue(context, id, static_cast<ItemValue>(value));
}
// Whether a number or bit item holds anything but 0.
inline bool ItemIsOn(DriverContext* context, int id) { return ItemGetValue(context, id, nullptr) != 0; }
// Writes into the saved copy without any side effect.
void ItemDescSetSavedValue(DriverContext* context, const ModelItem* item, ItemValue value);
void ItemSetSavedValue(DriverContext* context, int id, ItemValue value);

// Value lists: stored value <-> option id shown in the user interface.
std::int32_t ItemValueToUi(DriverContext* context, const ModelItem* item, std::int32_t value);
std::int32_t ItemUiToValue(DriverContext* context, const ModelItem* item, std::int32_t option);
// Whether ItemUiToValue of the item answers from its own value list and the fixed tables alone,
// whatever the context's settings (no half of the list chosen by the orientation).
bool ItemUiToValueIsFixed(const ModelItem* item);
bool ItemIsValueListed(DriverContext* context, const ModelItem* item, std::int32_t value);
// Whether the value is listed, with its option as ItemValueToUi gives it when it is: one walk of
// the list where a caller needs both answers.
bool ItemListedOption(DriverContext* context, const ModelItem* item, std::int32_t value, std::int32_t* option);

std::int32_t ItemDescGetUiValue(DriverContext* context, const ModelItem* item);
std::int32_t ItemGetUiValue(DriverContext* context, int id, ModelItem** found);
std::int32_t ItemGetUiValueBySymbol(DriverContext* context, int symbol, ModelItem** found);
std::int32_t ItemGetUiValueOfControl(DriverContext* context, const UiControl* control);
std::uint32_t ItemDescSetUiValue(DriverContext* context, ModelItem* item, std::int32_t option);
std::uint32_t ItemSetUiValue(DriverContext* context, int id, std::int32_t option);
std::uint32_t ItemSetUiValueOfControl(DriverContext* context, const UiControl* control, std::int32_t option);
// For text items the value is a resource string id whose text is stored; otherwise an option id.
std::uint32_t ItemSetUiValueOrString(DriverContext* context, int id, std::int32_t value);
// The same for a descriptor; a pass over many items may hand a memo of the texts it loaded.
std::uint32_t ItemDescSetUiValueOrString(DriverContext* context, ModelItem* item, std::int32_t value,
                                         ResTextMemo* memo = nullptr);
// Whether ItemDescSetUiValueOrString stores a text for the item.
bool ItemDescTakesText(const ModelItem* item);

// Text items as UTF-16. `capacity` is the buffer's size in characters; the text is always
// terminated. A non-text item reads as "wrong".
void ItemDescGetString(DriverContext* context, const ModelItem* item, char16_t* buffer, int capacity);
void ItemDescSetString(DriverContext* context, ModelItem* item, const char16_t* text);
void ItemGetStringOfControl(DriverContext* context, int control_id, char16_t* buffer, int capacity);
void ItemSetStringOfControl(DriverContext* context, int control_id, const char16_t* text);

// Change states of the rows. `ItemMarkChanged` sets the row's change state to "changed" and
// keeps the work record's list of changed rows; `ItemClearChangeStates` clears the change state
// of every row of the context's table, going through the listed rows only while the list holds
// them all; `ItemForgetChangedRows` tells it that rows were written whole, so the next clear goes
// through every row.
void ItemMarkChanged(DriverContext* context, ModelItem* item);
// What ItemDescSetValue does besides writing, for rows (by position in the context's table)
// whose bytes were written otherwise, each a write ItemDescWritesOwnBytesOnly allows: each row
// marked changed and its change categories raised, in the order given, and the changed flag set.
void ItemMarkRowsWritten(DriverContext* context, const std::uint16_t* positions, std::size_t count);
void ItemClearChangeStates(DriverContext* context);
void ItemForgetChangedRows(DriverContext* context);

// Change categories of the work record.
std::uint32_t ItemRaiseChangeFlags(DriverContext* context, std::uint32_t categories);
std::uint32_t ItemGetChangeFlags(DriverContext* context);
std::uint32_t ItemClearChangeFlags(DriverContext* context, std::uint32_t categories);

// The font-table items hold a pointer each, kept in four 64-bit slots of the devmode image.
std::uint8_t* DevmodeGetItemPointerSlot(std::uint8_t* image, int id);

}  // namespace zema
