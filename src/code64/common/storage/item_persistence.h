// Items that outlive a devmode: each item the catalogue marks as stored lives either in printer
// data (device items, storage kind 1 of area 2) or in the per-printer settings INI (storage
// kind 2). This is the one place that converts an item between its devmode bytes and its stored
// form, loads the stored items of an area into the working devmode and writes them back.
// Secrets never reach either store (ItemIsSecret).
#pragma once

#include <cstdint>
#include <string>

#include "items/item_access.h"
#include "items/secret_items.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;
struct ModelItem;

inline constexpr int kAreaAll = -1;

// Load flags.
inline constexpr std::uint32_t kLoadAlternate = 0x2;    // items under their own names, in the INI
inline constexpr std::uint32_t kLoadServerSync = 0x10;  // printer data through the print-server sync
// Save flags.
inline constexpr std::uint32_t kSavePrinterItems = 0x1;  // printer-option and custom-media items only
inline constexpr std::uint32_t kSaveAlternate = 0x2;
inline constexpr std::uint32_t kSaveCustomFuncs = 0x4;  // wdmCustomFunc0 to 31 only
inline constexpr std::uint32_t kSaveForced = 0x80000000;  // unchanged values too


// A settings-file section being assembled: "key=value" lines, each ended by a NUL, as
// WritePrivateProfileSectionW takes them. It grows as lines are added and refuses a line past
// its limit, leaving what it holds unchanged.
struct SectionText {
  std::u16string text;
  std::size_t limit = 1u << 20;
  bool Append(const char16_t* key, const char16_t* value);
};

// The descriptor pointed at another value name (and INI section or value kind) for one store
// access; the catalogue's own are put back when it ends.
class ItemStoredAs {
 public:
  ItemStoredAs(ModelItem* item, const char16_t* section, const char16_t* name);
  ItemStoredAs(ModelItem* item, const char16_t* name, std::uint32_t kind);
  ~ItemStoredAs();
  ItemStoredAs(const ItemStoredAs&) = delete;
  ItemStoredAs& operator=(const ItemStoredAs&) = delete;

 private:
  ModelItem* item_;
  const char16_t* section_;
  const char16_t* name_;
  std::uint32_t type_;
};

// What the read of an item's stored text gave: nothing stored, or the number or text the item
// takes from it.
struct StoredItemValue {
  bool stored = false;
  bool text = false;
  ItemValue number = 0;
  std::u16string chars;
};

// Loading. Each answers 1 unless told otherwise; missing values leave their items as they are.
int PrnDataLoadForSheets(DriverContext* context);
// which: -1 everything and the font tables; 1 areas 3 and 1; 2 area 2 and the font tables.
int PrnDataLoadSettings(HANDLE printer, int which, DriverContext* context);
int PrnDataLoadSection(HANDLE printer, DriverContext* context, int area, std::uint32_t flags);
int PrnDataLoadItems(HANDLE printer, DriverContext* context, int area, std::uint32_t flags, void* sync_record);
// 1 read, 0 not read (the item keeps its value).
int PrnDataLoadItem(HANDLE printer, DriverContext* context, ModelItem* item, std::uint32_t flags, void* sync_record);
// The stored items of `area` as PrnDataLoadSection loads them, for a caller that loads them again
// and again (every merge does): the context keeps what the load read with the stamp of the stores
// (storage/settings_stamp.h) taken before it, and while the stamp stays the same it writes what
// was read into the items again instead of reading the stores. The module event of a load and
// the administrator-default copy are as a load gives them. A pass that reads anything but the
// settings INI is never kept.
int PrnDataReloadSection(HANDLE printer, DriverContext* context, int area);
// Drops what the context kept of its last load: its rows now name other stored values.
void PrnDataForgetLoad(DriverContext* context);
// PrnDataLoadItem (plain, flags 0) for the value of the item's name a view of the printer's data
// found (PrinterDataView::Find).
int PrnDataLoadItemFrom(DriverContext* context, ModelItem* item, const PRINTER_ENUM_VALUESW& value);
// The item under its own catalogue name instead of its value name; 0 without a name.
int PrnDataLoadItemAlt(DriverContext* context, int id);
// From the settings INI at `ini`, or from an in-memory file body at `*position`; 1 stored.
int IniReadItem(DriverContext* context, ModelItem* item, const char16_t* ini, const std::uint8_t* body,
                std::uint32_t* position);
// IniReadItem in its two steps, for an item with a value name and an INI path of a drive: the
// read, which changes nothing, and the write of what it gave into the item.
StoredItemValue IniReadItemValue(DriverContext* context, const ModelItem* item, const char16_t* ini,
                                 const std::uint8_t* body, std::uint32_t* position);
void ItemApplyStoredValue(DriverContext* context, ModelItem* item, const StoredItemValue& read);
// A group of bit items kept as one value; store 1 or 3 the settings INI, else printer data.
int PrnDataLoadPackedGroup(HANDLE printer, DriverContext* context, ModelItem* first, int store, std::uint32_t kind,
                           const char16_t* name, int first_id, int last_id);

// Storing. The item writers answer 1 written (or nothing to write), 0 failed.
int PrnDataSaveItems(HANDLE printer, DriverContext* context, int area, std::uint32_t flags);
int PrnDataSaveUserSections(DriverContext* context);
// Area 2 and the font tables; 1 when both were written.
int PrnDataSaveDeviceItems(HANDLE printer, DriverContext* context);
int PrnDataSaveDeviceAtInstall(HANDLE printer, DriverContext* context);
int PrnDataStoreDeviceSection(DriverContext* context);
int PrnDataSaveItem(HANDLE printer, DriverContext* context, ModelItem* item, const char16_t* ini);
int PrnDataSaveItemAs(HANDLE printer, DriverContext* context, ModelItem* item, std::uint32_t kind,
                      const char16_t* name);
// A devmode or working-area item kept in the settings INI (storage 2), written there the way the
// next load reads it: a member of the printer-action word as that whole word under its group's
// name. Other items are left to the pass of their area (answers 1).
int PrnDataSaveIniItem(HANDLE printer, DriverContext* context, ModelItem* item);
int PrnDataWriteItem(HANDLE printer, DriverContext* context, const ModelItem* item);
int PrnDataWriteItemAlt(HANDLE printer, DriverContext* context, const ModelItem* item);
// Into the settings INI at `ini`, or as a line of `section` when one is given.
bool IniWriteItem(HANDLE printer, DriverContext* context, const ModelItem* item, const char16_t* ini,
                  SectionText* section);

// The stored text of an item (Stored forms of the settings INI); false when the item has no
// stored text or its text cannot be held by the machine's code page, which the INI files use.
// Decimal text as the INI files hold it: leading blanks, a sign, at most 15 digits.
std::int64_t ParseStoredNumber(const char16_t* text);
bool ItemFormatStoredText(DriverContext* context, const ModelItem* item, char16_t* out, int size);

}  // namespace zema
