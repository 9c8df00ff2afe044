// The font tables in printer data: device and option fonts as one value of rows each, the
// substitution table as one value per name, every count as 2 bytes.
#include "storage/font_tables.h"

#include <charconv>
#include <cstring>
#include <memory>

#include "library/core_variant.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "storage/printer_data.h"
#include "storage/printer_data_view.h"

namespace zema {
namespace {

// Moves three font tables between printer data, the model's defaults and the items. Device and
// option fonts share one pair of routines steered by a DeviceFontList; the substitution table has
// its own, because each row is stored as two named values. A load empties the items first, reads a
// count, then the rows, and writes the model's table when the current count is missing. A write
// takes its rows from the model or the items and may skip a table equal to the saved copy. Rows
// are stored as raw memory, so the asserted sizes are part of the stored format.
static_assert(sizeof(DeviceFontEntry) == 68 && sizeof(FontSubstEntry) == 128);

constexpr DWORD kFontNameBytes = 64;

// One list of device-font rows.
struct DeviceFontList {
  int count_item;
  int pointer_item;
  const char16_t* count_value;
  const char16_t* table_value;
  std::unique_ptr<DeviceFontEntry[]> (*from_model)(DriverContext*, int*);
};

constexpr DeviceFontList kDeviceFonts = {10006, 10007, u"DeviceFontNum", u"DeviceFont", ModelGetDeviceFonts};
constexpr DeviceFontList kOptionFonts = {10008, 10009, u"OptionFontNum", u"OptionFont", ModelGetOptionFonts};

// What a writer did; only kFailed is a failed save.
enum class Written { kDone, kNothing, kFailed };

// A value that cannot be read leaves the caller's count as it was, so callers set it to 0
// beforehand.
bool ReadCount(HANDLE printer, const char16_t* name, std::uint16_t* count) {
  std::uint8_t bytes[2] = {};
  if (!PrnDataReadValue(printer, bytes, sizeof(bytes), name)) return false;
  *count = ReadU16(bytes, 0);
  return true;
}

bool WriteCount(HANDLE printer, const char16_t* name, int count) {
  std::uint8_t bytes[2] = {};
  WriteU16(bytes, 0, static_cast<std::uint16_t>(count));
  return PrnDataWriteBinary(printer, bytes, sizeof(bytes), name);
}

void* HeldTable(DriverContext* context, int pointer_item) {
  return reinterpret_cast<void*>(ItemGetValue(context, pointer_item, nullptr));
}

// The table goes to the items, which own it from then on; without a working devmode or item
// table to hold it, it is freed.
void Hold(DriverContext* context, int count_item, int pointer_item, int count, void* table) {
  if (!context || !DevmodeGetItemPointerSlot(context->working_devmode, pointer_item) ||
      !ItemFind(context, pointer_item) || !ItemFind(context, count_item)) {
    MemFree(table);
    return;
  }
  ItemSetValue(context, count_item, count);
  ItemSetValue(context, pointer_item, reinterpret_cast<ItemValue>(table));
}

// The changed-only test of a context of kind 0: the saved copy's table differs from `rows`.
bool DiffersFromSaved(DriverContext* context, int count_item, int pointer_item, const void* rows, int count,
                      std::size_t row_size) {
  if (!context->work || context->work->kind != 0) return true;
  const ItemValue saved_count = ItemGetSavedValue(context, count_item, nullptr);
  const auto* saved = reinterpret_cast<const void*>(ItemGetSavedValue(context, pointer_item, nullptr));
  // Unequal counts end the test before memcmp, which could otherwise read past the shorter table:
  // 3 saved rows against 5 current ones differ at once.
  if (saved_count != count || !saved) return true;
  return std::memcmp(saved, rows, static_cast<std::size_t>(count) * row_size) != 0;
}

Written WriteFontList(HANDLE printer, DriverContext* context, const DeviceFontList& list, std::uint32_t flags) {
  std::unique_ptr<DeviceFontEntry[]> model;
  const DeviceFontEntry* rows = nullptr;
  int count = 0;
  if (flags & kFontsFromModel) {
    model = list.from_model(context, &count);
    rows = model.get();
  } else {
    count = static_cast<int>(ItemGetValue(context, list.count_item, nullptr));
    rows = static_cast<const DeviceFontEntry*>(HeldTable(context, list.pointer_item));
  }
  // An empty list writes nothing, so a count and table stored earlier stay as they are.
  if (!rows || count <= 0) return Written::kNothing;
  if ((flags & kFontsIfChanged) &&
      !DiffersFromSaved(context, list.count_item, list.pointer_item, rows, count, sizeof(DeviceFontEntry)))
    return Written::kDone;
  // Both writes are tried before the results are joined, so a failed count does not keep the table
  // from being written. Three rows take 3 * 68 = 204 bytes.
  const bool counted = WriteCount(printer, list.count_value, count);
  const bool tabled = PrnDataWriteBinary(printer, rows, static_cast<DWORD>(count * sizeof(DeviceFontEntry)),
                                         list.table_value);
  return counted && tabled ? Written::kDone : Written::kFailed;
}

int LoadFontList(HANDLE printer, DriverContext* context, const DeviceFontList& list) {
  // The items are emptied first, so the early returns below leave no rows of an earlier load
  // behind.
  Hold(context, list.count_item, list.pointer_item, 0, nullptr);
  std::uint16_t count = 0;
  if (!ReadCount(printer, list.count_value, &count)) {
    // When the count cannot be read, the model's table is written and then read back the usual
    // way. Without a model table, or after a failed write, the answer is 1 with the items left
    // empty.
    if (WriteFontList(printer, context, list, kFontsFromModel) != Written::kDone) return 1;
    if (!ReadCount(printer, list.count_value, &count)) count = 0;
  }
  // A stored count of 0 answers 0 here, while the substitution table treats the same case as
  // loaded.
  if (count == 0) return 0;
  const DWORD bytes = count * static_cast<DWORD>(sizeof(DeviceFontEntry));
  auto* table = static_cast<DeviceFontEntry*>(MemAllocZero(bytes));
  DWORD read = 0;
  if (!table || !PrnDataReadValue(printer, table, bytes, list.table_value, &read)) {
    MemFree(table);
    return 0;
  }
  // A stored table shorter than its count holds only the rows it has.
  const int rows = static_cast<int>(read / sizeof(DeviceFontEntry));
  if (rows == 0) {
    MemFree(table);
    return 0;
  }
  // The number of rows read, not the stored count, goes to the items: a count of 5 asks for 340
  // bytes, but if 204 are read, 3 rows are held. The division drops a partial row at the end.
  Hold(context, list.count_item, list.pointer_item, rows, table);
  return 1;
}

// The value name of a table entry: the prefix and the entry's number in decimal.
void EntryName(char16_t* name, int size, const char16_t* prefix, int index) {
  // to_chars writes no terminator, so its end pointer bounds the copy. TTFontTable and 12 give
  // TTFontTable12; a name too long for the buffer is cut.
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof(digits), index).ptr;
  int n = 0;
  for (; prefix[n] && n < size - 1; ++n) name[n] = prefix[n];
  for (const char* d = digits; d < end && n < size - 1; ++d) name[n++] = static_cast<char16_t>(*d);
  name[n] = u'\0';
}

DWORD ReadFontName(HANDLE printer, const char16_t* name, char16_t* out) {
  DWORD type = 0, needed = 0;
  // The name is read into a zeroed buffer first, so a failed read leaves the caller's row
  // untouched and a shorter stored name is filled up with zeros.
  std::uint8_t bytes[kFontNameBytes] = {};
  const DWORD code = PrnDataQuery(printer, name, &type, bytes, kFontNameBytes, &needed);
  if (code == ERROR_SUCCESS) std::memcpy(out, bytes, kFontNameBytes);
  return code;
}

void DeleteEntries(HANDLE printer, int count) {
  char16_t name[32];
  for (int i = 1; i <= count; ++i) {
    EntryName(name, 32, u"TTFontTable", i);
    PrnDataDeleteValue(printer, name);
    EntryName(name, 32, u"DevFontTable", i);
    PrnDataDeleteValue(printer, name);
  }
}

Written WriteSubstTable(HANDLE printer, DriverContext* context, std::uint32_t flags) {
  std::unique_ptr<FontSubstEntry[]> model;
  const FontSubstEntry* rows = nullptr;
  int count = 0;
  if (flags & kFontsFromModel) {
    model = ModelGetFontSubstTable(context, &count);
    rows = model.get();
    if (!rows) return Written::kNothing;
  } else {
    count = static_cast<int>(ItemGetValue(context, item::zdmFontTableNum, nullptr));
    rows = static_cast<const FontSubstEntry*>(HeldTable(context, item::zdmFontTable));
    // Without a held table the count is forced to 0 and still written, which marks the stored
    // table as empty; WriteFontList leaves printer data alone in that case.
    if (!rows) count = 0;
  }
  if (count < 0) count = 0;
  if (flags & kFontsDefaultTable) {
    if (!WriteCount(printer, u"DefFontTableNum", count)) return Written::kFailed;
  } else {
    if ((flags & kFontsIfChanged) && rows &&
        !DiffersFromSaved(context, item::zdmFontTableNum, item::zdmFontTable, rows, count, sizeof(FontSubstEntry)))
      return Written::kDone;
    // The count goes out before the entries, and a failure here leaves the stored entries
    // untouched.
    if (!WriteCount(printer, u"FontTableNum", count)) return Written::kFailed;
  }
  return PrnDataWriteFontSubstEntries(printer, rows, count, flags) ? Written::kDone : Written::kFailed;
}

// Reads `count` entries of the current or default substitution table into a table the items
// hold; 0 only when a non-zero count could not be loaded.
int HoldSubstEntries(HANDLE printer, DriverContext* context, int count, std::uint32_t flags) {
  if (count == 0) return 1;
  auto* table = static_cast<FontSubstEntry*>(MemAllocZero(count * sizeof(FontSubstEntry)));
  // One unreadable entry rejects the whole table, since the reader answers an error for it; the
  // font lists above keep the rows that were read.
  if (!table || PrnDataReadFontSubstEntries(printer, table, count, flags) != 0) {
    MemFree(table);
    return 0;
  }
  Hold(context, item::zdmFontTableNum, item::zdmFontTable, count, table);
  return 1;
}

int WriteAllTables(HANDLE printer, DriverContext* context, std::uint32_t flags) {
  // Each result is stored before they are joined, so all three tables are tried even when an
  // earlier one fails.
  const bool devices = WriteFontList(printer, context, kDeviceFonts, flags) != Written::kFailed;
  const bool options = WriteFontList(printer, context, kOptionFonts, flags) != Written::kFailed;
  const bool substitutes = WriteSubstTable(printer, context, flags) != Written::kFailed;
  return devices && options && substitutes ? 1 : 0;
}

}  // namespace

int PrnDataLoadDeviceFonts(HANDLE printer, DriverContext* context) { return LoadFontList(printer, context, kDeviceFonts); }
int PrnDataLoadOptionFonts(HANDLE printer, DriverContext* context) { return LoadFontList(printer, context, kOptionFonts); }

int PrnDataLoadFontSubstTable(HANDLE printer, DriverContext* context) {
  Hold(context, item::zdmFontTableNum, item::zdmFontTable, 0, nullptr);
  std::uint16_t count = 0;
  if (!ReadCount(printer, u"FontTableNum", &count)) {
    if (WriteSubstTable(printer, context, kFontsFromModel) != Written::kDone) return 1;
    if (!ReadCount(printer, u"FontTableNum", &count)) return 1;
  }
  return HoldSubstEntries(printer, context, count, 0);
}

int PrnDataLoadDefaultFontTable(HANDLE printer, DriverContext* context) {
  // The held table is freed before Hold overwrites the pointer to it. Hold then stores null, so
  // the items do not keep a freed address when the default count is missing.
  MemFree(HeldTable(context, item::zdmFontTable));
  Hold(context, item::zdmFontTableNum, item::zdmFontTable, 0, nullptr);
  std::uint16_t count = 0;
  if (!ReadCount(printer, u"DefFontTableNum", &count)) return 1;
  return HoldSubstEntries(printer, context, count, kFontsDefaultTable);
}

bool PrnDataFontTableIsDefault(HANDLE printer, DriverContext* context) {
  std::uint16_t count = 0;
  if (!ReadCount(printer, u"DefFontTableNum", &count)) count = 0;
  // Equal counts are required before the entries are compared, so memcmp stays within both tables.
  // A missing default counts as 0 entries and matches an empty held table.
  if (ItemGetValue(context, item::zdmFontTableNum, nullptr) != count) return false;
  if (count == 0) return true;
  const auto* held = static_cast<const FontSubstEntry*>(HeldTable(context, item::zdmFontTable));
  auto* defaults = static_cast<FontSubstEntry*>(MemAllocZero(count * sizeof(FontSubstEntry)));
  // A default table that cannot be read is no reason to offer restoring it.
  const bool same = !held || !defaults || PrnDataReadFontSubstEntries(printer, defaults, count, kFontsDefaultTable) != 0 ||
                    std::memcmp(held, defaults, count * sizeof(FontSubstEntry)) == 0;
  MemFree(defaults);
  return same;
}

bool PrnDataLoadFontTables(HANDLE printer, DriverContext* context) {
  const int devices = PrnDataLoadDeviceFonts(printer, context);
  const int options = PrnDataLoadOptionFonts(printer, context);
  const int substitutes = PrnDataLoadFontSubstTable(printer, context);
  return devices && options && substitutes;
}

void PrnDataFreeFontTables(DriverContext* context) {
  if (!context || !context->working_devmode) return;
  for (int item : {kDeviceFonts.pointer_item, kOptionFonts.pointer_item, item::zdmFontTable}) {
    std::uint8_t* slot = DevmodeGetItemPointerSlot(context->working_devmode, item);
    if (!slot) continue;
    void* table = nullptr;
    // The slot is a byte address that may not be aligned for a pointer, so the value is copied
    // rather than read through a cast. Clearing the slot afterwards makes a second call find null
    // instead of freed memory; the count items are not changed.
    std::memcpy(&table, slot, sizeof(table));
    MemFree(table);
    std::memset(slot, 0, sizeof(table));
  }
}

int PrnDataWriteDeviceFonts(HANDLE printer, DriverContext* context, std::uint32_t flags) {
  // A list with nothing to write answers 0 here as well, unlike PrnDataWriteFontSubstTable, where
  // only a failed write does.
  return WriteFontList(printer, context, kDeviceFonts, flags) == Written::kDone ? 1 : 0;
}

int PrnDataWriteOptionFonts(HANDLE printer, DriverContext* context, std::uint32_t flags) {
  return WriteFontList(printer, context, kOptionFonts, flags) == Written::kDone ? 1 : 0;
}

int PrnDataWriteFontSubstTable(HANDLE printer, DriverContext* context, std::uint32_t flags) {
  return WriteSubstTable(printer, context, flags) == Written::kFailed ? 0 : 1;
}

// A table that has nothing to write is no failure; a write that fails is, so that the save
// that asked for it can say so.
int PrnDataWriteFontTables(HANDLE printer, DriverContext* context) {
  return WriteAllTables(printer, context, kFontsIfChanged);
}

int PrnDataWriteModelFontTables(HANDLE printer, DriverContext* context) {
  return WriteAllTables(printer, context, kFontsFromModel);
}

int PrnDataEnsureDefaultFontTable(HANDLE printer, DriverContext* context) {
  std::uint16_t count = 0;
  // A stored count, even 0, is enough to keep the default table as it is; the model's table is
  // written only when the count cannot be read.
  if (ReadCount(printer, u"DefFontTableNum", &count)) return 1;
  return PrnDataWriteFontSubstTable(printer, context, kFontsFromModel | kFontsDefaultTable);
}

int PrnDataWriteFontSubstEntries(HANDLE printer, const FontSubstEntry* table, int count, std::uint32_t flags) {
  const bool default_table = (flags & kFontsDefaultTable) != 0;
  if (count > 0 && !table) return 0;
  // Entries of a longer earlier table would otherwise outlive it; only the user-interface
  // library, which owns the table, removes them.
  if (!default_table && GetCoreVariant() == CoreVariant::Ui) PrnDataDeleteFontSubstEntries(printer);
  // From here on a failed write clears the result but does not stop the loop, because &= still
  // evaluates each later write.
  bool ok = true;
  char16_t name[32];
  for (int i = 1; i <= count; ++i) {
    EntryName(name, 32, default_table ? u"TTFontDefTable" : u"TTFontTable", i);
    ok &= PrnDataWriteBinary(printer, table[i - 1].true_type, kFontNameBytes, name);
    EntryName(name, 32, default_table ? u"DevFontDefTable" : u"DevFontTable", i);
    ok &= PrnDataWriteBinary(printer, table[i - 1].device, kFontNameBytes, name);
  }
  // LastFontTableNum records how many entries were written, and the next delete goes by it: after
  // a table of 12, a later one of 8 first has entries 1 to 12 removed. It may therefore be
  // replaced only after that delete.
  ok &= WriteCount(printer, default_table ? u"DefFontTableNum" : u"LastFontTableNum", count);
  return ok ? 1 : 0;
}

int PrnDataReadFontSubstEntries(HANDLE printer, FontSubstEntry* out, int count, std::uint32_t flags) {
  if (!out) return ERROR_NOT_ENOUGH_MEMORY;
  const bool default_table = (flags & kFontsDefaultTable) != 0;
  int result = 0;
  char16_t name[32];
  for (int i = 1; i <= count; ++i) {
    FontSubstEntry& entry = out[i - 1];
    EntryName(name, 32, default_table ? u"TTFontDefTable" : u"TTFontTable", i);
    const DWORD first = ReadFontName(printer, name, entry.true_type);
    EntryName(name, 32, default_table ? u"DevFontDefTable" : u"DevFontTable", i);
    const DWORD second = ReadFontName(printer, name, entry.device);
    if (first != ERROR_SUCCESS || second != ERROR_SUCCESS) {
      // A pair with one unreadable half is cleared, so no row holds only one of its names. The
      // loop goes on, and the error of the last failing entry is answered.
      std::memset(&entry, 0, sizeof(entry));
      result = static_cast<int>(second != ERROR_SUCCESS ? second : first);
    }
  }
  return result;
}

void PrnDataDeleteFontSubstEntries(HANDLE printer) {
  std::uint16_t last = 0;
  // Without a recorded count nothing is removed, as the numbers to delete are not known. The
  // default table's values are not touched.
  if (ReadCount(printer, u"LastFontTableNum", &last) && last != 0) DeleteEntries(printer, last);
}

}  // namespace zema
