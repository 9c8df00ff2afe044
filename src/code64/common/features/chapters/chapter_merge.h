// Editing the chapter list: one input's pages merged into the entries (with its kind, tray and
// print value taken from wdmChapterKind, wdmChapterTray and wdmChapterPrint), an entry deleted,
// every entry cleared, and the tray-use items rebuilt from the entries. A refused merge leaves the
// entries exactly as they were and names the message that says why.
#pragma once

#include <cstdint>

#include "features/chapters/page_list.h"

namespace zema {

struct DriverContext;

// Messages of a refused merge (UI resource string ids).
inline constexpr int kMsgChapterTooManyTrays = 10066;
inline constexpr int kMsgChapterPrintClash = 10068;
inline constexpr int kMsgChapterOverlap = 12045;
inline constexpr int kMsgChapterCoverOverlap = 12046;

// wdmChapterUseTray1 ... wdmChapterUseTray8, the distinct trays of the chapter pages.
inline constexpr int kChapterUseTrayCount = 8;
extern const int kChapterUseTrayItems[kChapterUseTrayCount];

// 0 merged (wdmChapterNum is the new count), 1 refused (with its message id in `message`) or no
// memory (message 0). The new numbers end at their first 0.
int ChapterMergePages(DriverContext* context, const PageList& pages, int* message);

// Kind-0 entries fill wdmChapterUseTray1-8 with their distinct trays in order of first use,
// kind-3 entries wdmDesignUseTray1-8; wdmChapterTrayNum and wdmDesignTrayNum get the counts.
void ChapterRecountTrays(DriverContext* context);

// Removes entry `index` (the entries after it move up): 0 done, 1 when the index names no entry.
// The count before is kept in the work area for a Cancel of the chapter page.
int ChapterDeleteEntry(DriverContext* context, int index);
// Clears every entry; the count before is kept likewise.
int ChapterClearAll(DriverContext* context);

// The settings API's comparison of two entry arrays: 1 when either is missing or any of the first
// wdmChapterNum entries differ in page, kind, tray or print value (their texts are not compared).
int ChapterEntriesDiffer(DriverContext* context, const std::uint8_t* a, const std::uint8_t* b);

}  // namespace zema
