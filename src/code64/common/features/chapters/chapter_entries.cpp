/*
 * Keeps the chapter entries as packed records in one array of the work area and moves them to and
 * from numbered INI keys. ChapterArray makes or grows the array, ChapterSlots bounds it, and
 * ChapterGetEntry checks an index against both the count item and the array. Callers unpack a
 * record into a ChapterEntry, change that copy and pack it back. ChapterSlots answers 0 until the
 * array exists, so ChapterArray has to run first, and a record pointer holds only until
 * ChapterArray grows the array.
 */
#include "features/chapters/chapter_entries.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "system/memory.h"

namespace zema {
namespace {

// Byte offsets inside a record. The text at 6 takes 16 characters of 2 bytes, so a record ends at
// 6 + 32 = 38, which has to stay equal to kChapterEntryBytes.
constexpr std::size_t kPageAt = 0, kTrayAt = 2, kKindAt = 4, kPrintAt = 5, kRangeAt = 6;
constexpr std::uint32_t kLanguageSection = 8;

int Maximum(DriverContext* context) {
  const ItemValue max = ItemGetValue(context, item::wdmChapterMax, nullptr);
  return max < 0 ? 0 : static_cast<int>(max);
}

const char16_t* FileOr(DriverContext* context, const char16_t* file) {
  return file ? file : PathGetSettingsIni(context);
}

}  // namespace

// A null record gives an empty entry, whose page 0 reads as the end of the list. The text is ended
// by force, as the stored one may fill all its characters.
ChapterEntry ChapterEntryRead(const std::uint8_t* record) {
  ChapterEntry entry{};
  if (!record) return entry;
  entry.page = ReadField<std::int16_t>(record, kPageAt);
  entry.tray = ReadField<std::int16_t>(record, kTrayAt);
  entry.kind = record[kKindAt];
  entry.print = record[kPrintAt];
  std::memcpy(entry.range, record + kRangeAt, sizeof entry.range);
  entry.range[kPageTextChars - 1] = 0;
  return entry;
}

void ChapterEntryWrite(std::uint8_t* record, const ChapterEntry& entry) {
  if (!record) return;
  WriteField<std::int16_t>(record, kPageAt, entry.page);
  WriteField<std::int16_t>(record, kTrayAt, entry.tray);
  record[kKindAt] = entry.kind;
  record[kPrintAt] = entry.print;
  std::memcpy(record + kRangeAt, entry.range, sizeof entry.range);
}

std::uint8_t* ChapterArray(DriverContext* context) {
  if (!context || !context->work) return nullptr;
  UiWork* work = context->work;
  // One record more than the limit leaves room for the empty entry that ends a full list: a limit
  // of 20 gives 21 records, 798 bytes.
  const std::uint32_t wanted = static_cast<std::uint32_t>(Maximum(context)) + 1;
  if (work->chapter_list && work->chapter_capacity >= wanted) return static_cast<std::uint8_t*>(work->chapter_list);
  // A larger wdmChapterMax read since the array was made: the entries move into a larger array.
  auto* grown = static_cast<std::uint8_t*>(MemAllocZero(static_cast<std::size_t>(wanted) * kChapterEntryBytes));
  // Without memory the smaller array stays in use, and ChapterSlots then goes by its capacity
  // instead of the new limit.
  if (!grown) return work->chapter_list ? static_cast<std::uint8_t*>(work->chapter_list) : nullptr;
  if (work->chapter_list)
    std::memcpy(grown, work->chapter_list, static_cast<std::size_t>(work->chapter_capacity) * kChapterEntryBytes);
  // The entries have to be copied before this, and record pointers taken from the old array are
  // dead after it.
  MemFree(work->chapter_list);
  work->chapter_list = grown;
  work->chapter_capacity = wanted;
  return grown;
}

int ChapterSlots(DriverContext* context) {
  if (!context || !context->work || !context->work->chapter_list || context->work->chapter_capacity == 0) return 0;
  // The smaller bound counts, with the closing record left out. With 11 records allocated and the
  // limit raised to 20 the answer is 10; with 21 allocated and the limit lowered to 5 it is 5.
  return std::min(Maximum(context), static_cast<int>(context->work->chapter_capacity) - 1);
}

int ChapterGetCount(DriverContext* context) {
  return static_cast<int>(ItemGetUiValue(context, item::wdmChapterNum, nullptr));
}

std::uint8_t* ChapterGetEntry(DriverContext* context, int index) {
  if (index < 0 || index >= ChapterGetCount(context)) return nullptr;
  std::uint8_t* array = ChapterArray(context);
  // Asked after ChapterArray, as there are no slots before the array exists. The count item can be
  // larger than the array, so the count test alone does not bound the index.
  if (!array || index >= ChapterSlots(context)) return nullptr;
  return array + static_cast<std::size_t>(index) * kChapterEntryBytes;
}

// Index 0 with kFieldTray gives wdmChapterTray1. A field other than the four tested gets the
// wdmChapterPrint name, and a key too long for the buffer is cut but still ended.
void ChapterFormatKey(char16_t* buffer, int capacity, int index, int field) {
  if (!buffer || capacity <= 0) return;
  const char* name = field == kFieldPage    ? "wdmChapterPage"
                     : field == kFieldTray  ? "wdmChapterTray"
                     : field == kFieldKind  ? "wdmChapterKind"
                     : field == kFieldRange ? "wdmChapterPageRange"
                                            : "wdmChapterPrint";
  char narrow[48] = {};
  std::snprintf(narrow, sizeof narrow, "%s%d", name, index + 1);
  int i = 0;
  for (; i < capacity - 1 && narrow[i]; ++i) buffer[i] = static_cast<char16_t>(narrow[i]);
  buffer[i] = 0;
}

int ChapterReadEntryInt(DriverContext* context, int index, int field, const char16_t* file, std::uint32_t flags) {
  char16_t key[48];
  ChapterFormatKey(key, 48, index, field);
  const char16_t* section =
      (flags & kLanguageSection) ? ContextGetLanguageSectionName(context) : ContextGetPrinterSection(context);
  return static_cast<int>(IniReadInt(section, key, 0, FileOr(context, file)));
}

void ChapterReadEntryText(DriverContext* context, int index, int field, const char16_t* file, char16_t* out,
                          std::uint32_t flags) {
  if (!out) return;
  char16_t key[48];
  ChapterFormatKey(key, 48, index, field);
  const char16_t* section =
      (flags & kLanguageSection) ? ContextGetLanguageSectionName(context) : ContextGetPrinterSection(context);
  IniReadString(section, key, u"", out, kPageTextChars, FileOr(context, file));
}

// Writes go to the printer section only, unlike reads. The longest int, -2147483648, takes 11
// characters and the end mark, so 16 are enough.
void ChapterWriteEntryInt(DriverContext* context, int index, int field, int value, const char16_t* file) {
  char16_t key[48], text[16];
  ChapterFormatKey(key, 48, index, field);
  char narrow[16] = {};
  std::snprintf(narrow, sizeof narrow, "%d", value);
  int i = 0;
  for (; narrow[i]; ++i) text[i] = static_cast<char16_t>(narrow[i]);
  text[i] = 0;
  IniWriteString(ContextGetPrinterSection(context), key, text, FileOr(context, file));
}

void ChapterWriteEntryText(DriverContext* context, int index, int field, const char16_t* text, const char16_t* file) {
  char16_t key[48];
  ChapterFormatKey(key, 48, index, field);
  IniWriteString(ContextGetPrinterSection(context), key, text ? text : u"", FileOr(context, file));
}

int ChapterLoadEntries(DriverContext* context, const char16_t* file, std::uint32_t flags) {
  const int count = ChapterGetCount(context);
  // An array made before wdmChapterMax grew is grown first: else the entries past its old end
  // would stay empty while a request for them finds them.
  std::uint8_t* array = context && context->work && context->work->chapter_list ? ChapterArray(context) : nullptr;
  if (!array) {
    // The array is made by the first request for an entry; with nothing in use there is none.
    if (count <= 0 || !ChapterGetEntry(context, 0)) return count;
    array = static_cast<std::uint8_t*>(context->work->chapter_list);
  }
  const int slots = ChapterSlots(context);
  // Each slot is written, not just those in use: with 10 slots and a count of 3, entries 3 to 9
  // become empty, so nothing of a longer earlier list stays behind. A count above the slots is
  // read only as far as the slots, yet it is answered uncut.
  for (int i = 0; i < slots; ++i) {
    ChapterEntry entry{};
    if (i < count) {
      entry.page = static_cast<std::int16_t>(ChapterReadEntryInt(context, i, kFieldPage, file, flags));
      entry.kind = static_cast<std::uint8_t>(ChapterReadEntryInt(context, i, kFieldKind, file, flags));
      entry.tray = static_cast<std::int16_t>(ChapterReadEntryInt(context, i, kFieldTray, file, flags));
      entry.print = static_cast<std::uint8_t>(ChapterReadEntryInt(context, i, kFieldPrint, file, flags));
      ChapterReadEntryText(context, i, kFieldRange, file, entry.range, flags);
    }
    ChapterEntryWrite(array + static_cast<std::size_t>(i) * kChapterEntryBytes, entry);
  }
  return count;
}

int ChapterSaveEntries(DriverContext* context, const char16_t* file) {
  const int slots = ChapterSlots(context);
  for (int i = 0; i < slots; ++i) {
    const std::uint8_t* record = ChapterGetEntry(context, i);
    // Null past the count ends the loop for a list shorter than the array; keys with higher
    // numbers are left in the file untouched.
    if (!record) break;
    const ChapterEntry entry = ChapterEntryRead(record);
    ChapterWriteEntryInt(context, i, kFieldPage, entry.page, file);
    ChapterWriteEntryInt(context, i, kFieldKind, entry.kind, file);
    ChapterWriteEntryInt(context, i, kFieldTray, entry.tray, file);
    ChapterWriteEntryInt(context, i, kFieldPrint, entry.print, file);
    ChapterWriteEntryText(context, i, kFieldRange, entry.range, file);
    // The empty entry is written before the list is cut. With a count of 5 and page 0 in entry 2,
    // keys 1 to 3 are written and wdmChapterNum becomes 2, so saving can change the item in the
    // context.
    if (entry.page == 0) {
      ItemSetValue(context, item::wdmChapterNum, i);
      break;
    }
  }
  return 0;
}

}  // namespace zema
