// The chapter list of a job: entries for the pages at which a chapter starts (kind 0 with a
// tray, kinds 1 and 2 page marks) and for designated pages or ranges printed from a chosen tray
// (kind 3). The entries live in the context's work area, sorted by page with no two on one page
// and ended by an empty entry; they are stored in the per-printer settings INI and in settings
// files. Every scan is bounded by the array the context allocated, whatever wdmChapterMax says.
#pragma once

#include <cstdint>

#include "features/chapters/page_list.h"

namespace zema {

struct DriverContext;

// The 38-byte record of one entry: page int16, tray int16, kind uint8, print uint8, then the
// page text of a designated entry in 16 wide characters.
inline constexpr int kChapterEntryBytes = 38;

struct ChapterEntry {
  std::int16_t page;
  std::int16_t tray;
  std::uint8_t kind;
  std::uint8_t print;
  char16_t range[kPageTextChars];
};

ChapterEntry ChapterEntryRead(const std::uint8_t* record);
void ChapterEntryWrite(std::uint8_t* record, const ChapterEntry& entry);

// The array (wdmChapterMax + 1 entries, zeroed), made on first use and grown when wdmChapterMax
// has grown since; null without a work area or memory.
std::uint8_t* ChapterArray(DriverContext* context);
// How many entries the array may hold: wdmChapterMax, never more than was allocated.
int ChapterSlots(DriverContext* context);
// The entry record of an index inside 0 ... wdmChapterNum - 1 (and the array), else null.
std::uint8_t* ChapterGetEntry(DriverContext* context, int index);
int ChapterGetCount(DriverContext* context);

// Fields of the INI keys, numbered from 1: "wdmChapterPage1" ...
enum ChapterField : int { kFieldPage = 1, kFieldTray = 2, kFieldKind = 3, kFieldPrint = 4, kFieldRange = 5 };
void ChapterFormatKey(char16_t* buffer, int capacity, int index, int field);
// The file defaults to the per-printer settings INI; flag 8 reads the language section.
int ChapterReadEntryInt(DriverContext* context, int index, int field, const char16_t* file, std::uint32_t flags);
void ChapterReadEntryText(DriverContext* context, int index, int field, const char16_t* file, char16_t* out,
                          std::uint32_t flags);
void ChapterWriteEntryInt(DriverContext* context, int index, int field, int value, const char16_t* file);
void ChapterWriteEntryText(DriverContext* context, int index, int field, const char16_t* text, const char16_t* file);

// Reads the first wdmChapterNum entries and clears the rest; answers the count.
int ChapterLoadEntries(DriverContext* context, const char16_t* file, std::uint32_t flags);
// Writes the entries in use; an empty entry inside the count ends the list there.
int ChapterSaveEntries(DriverContext* context, const char16_t* file);

}  // namespace zema
