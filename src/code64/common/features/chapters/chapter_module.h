// The chapters row of the feature-module table in the libraries without dialogs (and what of the
// row the user-interface library shares as well): the media-type actions, the item passes of the
// chapter area, loading and saving the entries with the stored settings and settings files,
// revalidating their trays against the rules, and the default trays the printer reports.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Actions 303-307: the media type of covers, back covers, mark paper, chapter sheets or reverse
// covers goes into the other four.
inline constexpr int kActionSyncCoverMedia = 303;
inline constexpr int kActionSyncReverseCoverMedia = 307;
// Actions of the chapter page of the user-interface library.
inline constexpr int kActionChapterAdd = 300;
inline constexpr int kActionChapterDelete = 301;
inline constexpr int kActionChapterClear = 302;

// Module events of the chapter module that the core's own header does not name.
inline constexpr int kEventTrayTest = 8;
inline constexpr int kEventTrayReport = 9;
inline constexpr int kEventTrayReset = 10;
inline constexpr int kEventFieldsApplied = 13;

// Argument of event 8: does a tray with these attribute bits qualify for `kind` (0 any, 1-3 the
// chapter-separation trays)?
struct ChapterTrayTest {
  std::uint32_t flags;
  std::int32_t kind;
  std::int32_t answer;
};
// Argument of event 9: a tray that qualifies, its driver value and the caller's byte of known
// device defaults.
struct ChapterTrayReport {
  std::uint32_t flags;
  std::int32_t tray;
  std::uint8_t* known;
};
// Argument of event 10: the driver value of the printer's default tray, which every separator's
// default becomes before the trays are reported again.

int ChapterActionNoUi(DriverContext* context, int code, void* data);
int ChapterEventHookNoUi(DriverContext* context, int event, void* argument, void* data);

void ChapterSyncMediaTypes(DriverContext* context, int item_id);
// Rules of wdmChapterTray and wdmChapterPrint (and, in the settings API, wdmChapterKind) run
// over every entry in use; a tray the rules change moves among the chapter tray-use items.
void ChapterRevalidateTrays(DriverContext* context, bool with_kind);
int ChapterTestTrayFlag(std::uint32_t flags, int kind);
void ChapterSetDefaultTray(std::uint32_t flags, int tray, std::uint8_t* known, DriverContext* context);
// The entries of the stored settings, once per context; 1 when already loaded.
int ChapterLoadOnce(DriverContext* context);
void ChapterRequestLoad(DriverContext* context);
// Rereads wdmChapterMax and wdmChapterTrayMax from the per-printer settings INI.
void ItemLoadChapterLimits(DriverContext* context);
bool ChapterIsChapterItem(int id);
bool ChapterIsNotDesignItem(int id);

}  // namespace zema
