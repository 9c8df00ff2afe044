/*
 * Merges one input's pages into the sorted entry list, deletes or clears entries, and rebuilds the
 * tray-use items. ChapterMergePages copies the list, writes the merged result over the live array
 * and has WalkTrays check the trays at the end; a refusal copies the old list back. The count item
 * wdmChapterNum changes last, once the entries are final. ChapterRecountTrays runs the same walk
 * without the checks; deleting and clearing do not touch the tray-use items, so they need that
 * call afterwards.
 */
#include "features/chapters/chapter_merge.h"

#include <cstring>
#include <vector>

#include "context/driver_context.h"
#include "features/chapters/chapter_entries.h"
#include "features/chapters/tray_numbers.h"
#include "items/item_access.h"
#include "items/item_ids.h"

namespace zema {

const int kChapterUseTrayItems[kChapterUseTrayCount] = {
    item::wdmChapterUseTray1, item::wdmChapterUseTray2, item::wdmChapterUseTray3, item::wdmChapterUseTray4,
    item::wdmChapterUseTray5, item::wdmChapterUseTray6, item::wdmChapterUseTray7, item::wdmChapterUseTray8};

namespace {

constexpr int kUseTrays = kChapterUseTrayCount;
const int* const kChapterUseTrays = kChapterUseTrayItems;
constexpr int kDesignUseTrays[kUseTrays] = {
    item::wdmDesignUseTray1, item::wdmDesignUseTray2, item::wdmDesignUseTray3, item::wdmDesignUseTray4,
    item::wdmDesignUseTray5, item::wdmDesignUseTray6, item::wdmDesignUseTray7, item::wdmDesignUseTray8};

// Has to name each item WalkTrays can set, since ChapterMergePages saves and restores exactly
// these. An item added to the walk but not here would keep its new value after a refusal.
constexpr int kChapterTrayItems[] = {
    item::wdmChapterTrayNum,  item::wdmDesignTrayNum,  item::wdmChapterUseTray1, item::wdmChapterUseTray2,
    item::wdmChapterUseTray3, item::wdmChapterUseTray4, item::wdmChapterUseTray5, item::wdmChapterUseTray6,
    item::wdmChapterUseTray7, item::wdmChapterUseTray8, item::wdmDesignUseTray1,  item::wdmDesignUseTray2,
    item::wdmDesignUseTray3,  item::wdmDesignUseTray4,  item::wdmDesignUseTray5,  item::wdmDesignUseTray6,
    item::wdmDesignUseTray7,  item::wdmDesignUseTray8};

std::uint8_t* Record(std::uint8_t* array, int index) {
  return array + static_cast<std::size_t>(index) * kChapterEntryBytes;
}

// The pages an entry covers: a designated entry its range, any other its page.
void Span(const ChapterEntry& entry, int* first, int* last) {
  *first = *last = entry.page;
  // A range text that does not parse leaves the span at the single page.
  int a = 0, b = 0;
  if (entry.kind == kChapterKindDesignated && ChapterRangeOfText(entry.range, &a, &b)) *last = b;
}

// A new page or range [s, e] of kind k against an entry already in the list.
bool Overlaps(const ChapterEntry& x, int k, int s, int e) {
  if (x.page == 0) return false;
  int xs = 0, xe = 0;
  Span(x, &xs, &xe);
  // Three ways to meet an existing range, say 5-8: the start lies in it (6-10), the end does
  // (3-6), or the new range encloses it (2-10). A single page has s equal to e, so a page mark on
  // 7 counts as well.
  if (x.kind == kChapterKindDesignated) return (s >= xs && s <= xe) || (e >= xs && e <= xe) || (s < xs && e > xe);
  // Against a page entry only a new range can overlap; a page entry on the same page is replaced
  // by the merge instead.
  return k == kChapterKindDesignated && s <= x.page && x.page <= e;
}

// The tray walk of the merged list; with `check` the first breach of the tray limits answers its
// message (the items written before it stay written, as the recount on OK rebuilds them).
int WalkTrays(DriverContext* context, std::uint8_t* array, int count, bool check) {
  const int most = static_cast<int>(ItemGetValue(context, item::wdmChapterTrayMax, nullptr));
  std::uint32_t chapter_set = 0, design_set = 0;
  int distinct = 0, chapters = 0, designs = 0;
  for (int i = 0; i < count; ++i) {
    const ChapterEntry entry = ChapterEntryRead(Record(array, i));
    // One bit per tray number, taken modulo 32 so that the shift stays inside the 32-bit sets.
    const std::uint32_t bit = 1u << (static_cast<unsigned>(ChapterTrayNumber(context, entry.tray)) % 32);
    const bool with_tray = entry.kind == 0 || entry.kind == kChapterKindDesignated;
    // Counts a tray once across both sets, so it has to run before either set takes the bit.
    // Chapter trays 1 and 2 with designated trays 2 and 3 give chapters 2, designs 2 and distinct
    // 3; the last is held against wdmChapterTrayMax.
    if (with_tray && !((chapter_set | design_set) & bit)) ++distinct;
    if (entry.kind == 0 && !(chapter_set & bit)) {
      chapter_set |= bit;
      ++chapters;
      if (check && distinct > most) return kMsgChapterTooManyTrays;
      ItemSetValue(context, item::wdmChapterTrayNum, chapters);
      // A ninth distinct tray has no item to go into.
      if (chapters <= kUseTrays) ItemSetValue(context, kChapterUseTrays[chapters - 1], entry.tray);
    } else if (entry.kind == kChapterKindDesignated && !(design_set & bit)) {
      design_set |= bit;
      ++designs;
      if (check && distinct > most) return kMsgChapterTooManyTrays;
      ItemSetValue(context, item::wdmDesignTrayNum, designs);
      if (designs <= kUseTrays) ItemSetValue(context, kDesignUseTrays[designs - 1], entry.tray);
    }
  }
  // The loop stores a count only when it meets a new tray, so a list without trays of one sort
  // gets its 0 here.
  if (!check) {
    ItemSetValue(context, item::wdmChapterTrayNum, chapters);
    ItemSetValue(context, item::wdmDesignTrayNum, designs);
    return 0;
  }
  // Print values 1 and 2 may not share a tray, wherever the two entries stand, hence the pass over
  // all pairs. It compares the stored tray values, not the numbers from ChapterTrayNumber.
  for (int i = 0; i < count; ++i) {
    const ChapterEntry a = ChapterEntryRead(Record(array, i));
    if (a.print != 2) continue;
    for (int j = 0; j < count; ++j) {
      const ChapterEntry b = ChapterEntryRead(Record(array, j));
      if (b.print == 1 && b.tray == a.tray) return kMsgChapterPrintClash;
    }
  }
  return 0;
}

// Has to run before wdmChapterNum changes, or the count kept would be the new one.
void KeepCount(DriverContext* context) {
  context->work->chapter_kept_count = static_cast<std::uint16_t>(ChapterGetCount(context));
}

}  // namespace

int ChapterMergePages(DriverContext* context, const PageList& pages, int* message) {
  if (message) *message = 0;
  std::uint8_t* live = ChapterArray(context);
  if (!live) return 1;
  const int slots = ChapterSlots(context);
  const std::size_t bytes = static_cast<std::size_t>(slots + 1) * kChapterEntryBytes;
  std::vector<std::uint8_t> old(live, live + bytes);
  const int kind = static_cast<int>(ItemGetValue(context, item::wdmChapterKind, nullptr));
  const auto tray = static_cast<std::int16_t>(ItemGetValue(context, item::wdmChapterTray, nullptr));
  const auto print = static_cast<std::uint8_t>(ItemGetValue(context, item::wdmChapterPrint, nullptr));
  const bool covers = ItemGetValue(context, item::zdmFuncSelectCover, nullptr) != 0 &&
                      ItemGetValue(context, item::zdmCoverType, nullptr) != 1;
  // A refusal puts back the tray-use items too, so that nothing of a refused input stays.
  std::vector<ItemValue> trays;
  for (int id : kChapterTrayItems) trays.push_back(ItemGetValue(context, id, nullptr));
  // Undoes what the merge has touched: all records at once, closing one included, and those tray
  // items whose value moved. wdmChapterNum needs no restoring, as it is set only after the last
  // check.
  auto refuse = [&](int id) {
    std::memcpy(live, old.data(), bytes);
    for (std::size_t t = 0; t < trays.size(); ++t)
      if (ItemGetValue(context, kChapterTrayItems[t], nullptr) != trays[t]) ItemSetValue(context, kChapterTrayItems[t], trays[t]);
    if (message) *message = id;
    return 1;
  };
  auto old_entry = [&](int index) {
    return index < slots ? ChapterEntryRead(Record(old.data(), index)) : ChapterEntry{};
  };

  int i = 0, o = 0, n = 0;
  for (;;) {
    const int number = i < kPageListNumbers ? pages.numbers[i] : 0;
    const ChapterEntry next_old = old_entry(o);
    // Page 0 ends the old list and number 0 the new one; the merge is done when both have ended.
    if (next_old.page == 0 && number == 0) break;
    // An entry is still waiting, but only the closing record is free.
    if (n == slots) return refuse(kMsgPageListTooMany);
    // An input that names a page twice, such as 5, 5, adds it once: the second 5 equals the page
    // just written.
    if (n > 0 && number != 0 && ChapterEntryRead(Record(live, n - 1)).page == number) {
      ++i;
      continue;
    }
    // The lower page goes first. Old pages 3 and 7 with new pages 5 and 7 of the same page kind
    // give 3, 5, 7: 3 is copied, 5 inserted, and on the tie at 7 the strict test lets the new
    // entry win.
    if (next_old.page != 0 && (number == 0 || next_old.page < number)) {
      ChapterEntryWrite(Record(live, n), next_old);
      ++o;
      ++n;
      continue;
    }
    // Only an insertion can overlap: the entries checked are the result so far and the old
    // entries still to come, so an overlap is found wherever the entry it overlaps stands.
    {
      // The number is not 0 here: a 0 with an old entry left took the copy above, and a 0 on both
      // sides ended the loop. So i is still below kPageListNumbers.
      int s = number, e = number, a = 0, b = 0;
      if (kind == kChapterKindDesignated && ChapterRangeOfText(pages.texts[i], &a, &b)) e = b;
      for (int r = 0; r < n; ++r)
        if (Overlaps(ChapterEntryRead(Record(live, r)), kind, s, e)) return refuse(kMsgChapterOverlap);
      for (int r = o; r < slots; ++r) {
        const ChapterEntry x = old_entry(r);
        if (x.page == 0) break;
        // A page entry on the same page is replaced by the new one, not overlapped.
        if (x.page == number && x.kind != kChapterKindDesignated && kind != kChapterKindDesignated) continue;
        if (Overlaps(x, kind, s, e)) return refuse(kMsgChapterOverlap);
      }
      // A range starting at page 1 is refused while covers are on, that is when zdmFuncSelectCover
      // is set and zdmCoverType is not 1.
      if (kind == kChapterKindDesignated && covers && s == 1) return refuse(kMsgChapterCoverOverlap);
    }
    // Steps past the old entry that the new one replaces; otherwise a later round would copy it as
    // a second entry for the page.
    if (next_old.page == number) ++o;
    ChapterEntry added{};
    added.page = static_cast<std::int16_t>(number);
    added.kind = static_cast<std::uint8_t>(kind);
    // Entries of kinds 1 and 2 keep tray and print at 0.
    if (kind == 0 || kind == kChapterKindDesignated) {
      added.tray = tray;
      added.print = print;
    }
    if (kind == kChapterKindDesignated) std::memcpy(added.range, pages.texts[i], sizeof added.range);
    added.range[kPageTextChars - 1] = 0;
    ChapterEntryWrite(Record(live, n), added);
    ++i;
    ++n;
  }
  // Entries past the result are what the old list held there: the list ends at n.
  for (int r = n; r <= slots; ++r) ChapterEntryWrite(Record(live, r), ChapterEntry{});
  if (const int breach = WalkTrays(context, live, n, true)) return refuse(breach);
  ItemSetValue(context, item::wdmChapterNum, n);
  return 0;
}

void ChapterRecountTrays(DriverContext* context) {
  std::uint8_t* array = ChapterArray(context);
  if (!array) return;
  int count = ChapterGetCount(context);
  if (count > ChapterSlots(context)) count = ChapterSlots(context);
  WalkTrays(context, array, count, false);
}

int ChapterDeleteEntry(DriverContext* context, int index) {
  if (!context || !context->work || !ChapterGetEntry(context, index)) return 1;
  std::uint8_t* array = ChapterArray(context);
  const int slots = ChapterSlots(context);
  if (slots <= 0 || index >= slots) return 1;
  // With 10 slots and index 3, records 4 to 9 move to 3 to 8; record 9 is then a leftover copy and
  // is emptied next.
  std::memmove(Record(array, index), Record(array, index + 1),
               static_cast<std::size_t>(slots - 1 - index) * kChapterEntryBytes);
  ChapterEntryWrite(Record(array, slots - 1), ChapterEntry{});
  KeepCount(context);
  // The new count is found from the entries, not by taking one off the old count, so an empty
  // entry further on ends the list, as it does when saving.
  int first_empty = index;
  while (first_empty < slots && ChapterEntryRead(Record(array, first_empty)).page != 0) ++first_empty;
  ItemSetValue(context, item::wdmChapterNum, first_empty);
  return 0;
}

int ChapterClearAll(DriverContext* context) {
  if (!context || !context->work) return 0;
  if (std::uint8_t* array = ChapterArray(context)) {
    const int slots = ChapterSlots(context);
    std::memset(array, 0, static_cast<std::size_t>(slots + 1) * kChapterEntryBytes);
  }
  KeepCount(context);
  // Reached even when no array could be made, so the count becomes 0 either way.
  ItemSetValue(context, item::wdmChapterNum, 0);
  return 0;
}

int ChapterEntriesDiffer(DriverContext* context, const std::uint8_t* a, const std::uint8_t* b) {
  if (!a || !b) return 1;
  // Both arrays have to hold at least this many records; nothing else bounds the reads.
  int count = ChapterGetCount(context);
  if (count > ChapterSlots(context)) count = ChapterSlots(context);
  for (int i = 0; i < count; ++i) {
    const ChapterEntry x = ChapterEntryRead(a + static_cast<std::size_t>(i) * kChapterEntryBytes);
    const ChapterEntry y = ChapterEntryRead(b + static_cast<std::size_t>(i) * kChapterEntryBytes);
    if (x.page != y.page || x.kind != y.kind || x.tray != y.tray || x.print != y.print) return 1;
  }
  return 0;
}

}  // namespace zema
