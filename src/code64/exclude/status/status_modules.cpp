// The module operations of the settings API. Each operation reads its arguments from the six
// fields of the caller's record and answers into them; the chapter operations work on the
// handle's chapter list exactly as the chapter page does, and a refused addition leaves the
// entries as they were.
#include "status/status_modules.h"

#include <cstdio>

#include "api/api_handles.h"
#include "context/context_open.h"
#include "features/chapters/chapter_entries.h"
#include "features/chapters/chapter_merge.h"
#include "features/chapters/page_list.h"
#include "features/colour/colour_profiles.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "pages/page_ids.h"
#include "system/memory.h"
#include "tables/model_tables.h"

namespace zema {
namespace {

std::int32_t LoadProfile(DriverContext* context, DrvModuleRecord& r) {
  const int index = static_cast<int>(r.a[0]);
  if (index < 0 || index >= ColorGetProfileCount(context)) return 0;
  ColorLoadProfileToBaseItems(context, index);
  UiControl* control = ColorFindModeControl(context);
  if (control && control->item) {
    if (r.text && r.text_chars > 0) ItemDescGetString(context, control->item, r.text, static_cast<int>(r.text_chars));
    return 1;
  }
  // Without the profile dialogs (no resource library, or a library whose dialogs bind no item to
  // the name field) the profile's name is the one it was registered under.
  if (r.text && r.text_chars > 0) ColorGetProfileName(context, index, r.text, static_cast<int>(r.text_chars));
  return 1;
}

// Pages a0 or a0-a2 merged into the entries as the chapter page's add does.
std::int32_t AddPages(DriverContext* context, DrvModuleRecord& r) {
  if (!PageFind(context, page::ZPD_IDD_DIALOG_CHAPTER)) return 0;
  char narrow[kPageTextChars * 2] = {};
  if (r.a[2] != 0 && r.a[2] != r.a[0])
    std::snprintf(narrow, sizeof narrow, "%d-%d", static_cast<int>(r.a[0]), static_cast<int>(r.a[2]));
  else
    std::snprintf(narrow, sizeof narrow, "%d", static_cast<int>(r.a[0]));
  char16_t text[kPageTextChars] = {};
  for (int i = 0; i < kPageTextChars - 1 && narrow[i]; ++i) text[i] = static_cast<char16_t>(narrow[i]);
  auto* list = static_cast<PageList*>(MemAllocZero(sizeof(PageList)));
  if (!list) return 0;
  const int kind = static_cast<int>(ItemGetValue(context, item::wdmChapterKind, nullptr));
  const int capacity =
      ChapterSlots(context) > 0 ? ChapterSlots(context) : static_cast<int>(ItemGetValue(context, item::wdmChapterMax, nullptr));
  int message = 0;
  const int count = ChapterParsePageList(text, kPageTextChars, kind, capacity, list, &message);
  if (count <= 0) {
    r.a[3] = 1;
  } else {
    ChapterSortPages(list, count, kind);
    r.a[3] = static_cast<std::uint32_t>(ChapterMergePages(context, *list, &message));
  }
  MemFree(list);
  return 1;
}

// The last page of a designated entry: the number after the text's first "-", or the whole text.
std::uint32_t LastPageOf(const char16_t* text) {
  const char16_t* p = text;
  while (*p && *p != u'-') ++p;
  p = *p ? p + 1 : text;
  std::uint32_t value = 0;
  for (; *p >= u'0' && *p <= u'9' && value < 100000; ++p) value = value * 10 + static_cast<std::uint32_t>(*p - u'0');
  return value;
}

std::int32_t ReadEntry(DriverContext* context, DrvModuleRecord& r) {
  const int index = static_cast<int>(r.a[0]);
  r.a[1] = static_cast<std::uint32_t>(ChapterReadEntryInt(context, index, kFieldPage, nullptr, 0));
  r.a[2] = static_cast<std::uint32_t>(ChapterReadEntryInt(context, index, kFieldKind, nullptr, 0));
  r.a[3] = static_cast<std::uint32_t>(ChapterReadEntryInt(context, index, kFieldTray, nullptr, 0));
  r.a[4] = static_cast<std::uint32_t>(ChapterReadEntryInt(context, index, kFieldPrint, nullptr, 0));
  if (r.a[2] == static_cast<std::uint32_t>(kChapterKindDesignated)) {
    char16_t text[kPageTextChars] = {};
    ChapterReadEntryText(context, index, kFieldRange, nullptr, text, 0);
    r.a[5] = text[0] ? LastPageOf(text) : r.a[1];
  }
  return 1;
}

}  // namespace

std::int32_t DrvModuleOperation(DriverContext* context, std::int32_t operation, DrvModuleRecord* record) {
  if (!context || !record) return 0;
  DrvModuleRecord& r = *record;
  switch (operation) {
    case kModuleProfileCount:
      r.a[0] = static_cast<std::uint32_t>(ColorGetProfileCount(context));
      return 1;
    case kModuleLoadProfile: return LoadProfile(context, r);
    case kModuleChapterAdd: return AddPages(context, r);
    case kModuleChapterDelete: {
      DrvApiState* state = DrvApiGetState(context);
      if (!state) return 0;
      state->chapter_entry = r.a[0];
      r.a[1] = static_cast<std::uint32_t>(ChapterDeleteEntry(context, static_cast<int>(r.a[0])));
      return 1;
    }
    case kModuleChapterClear:
      r.a[0] = static_cast<std::uint32_t>(ChapterClearAll(context));
      return 1;
    case kModuleChapterEntry: return ReadEntry(context, r);
    case kModuleChapterDiffer:
      r.a[2] = ChapterEntriesDiffer(context, r.tables[0], r.tables[1]) ? 1 : 0;
      return 1;
    default: return 0;
  }
}

}  // namespace zema
