// A context as it was made, kept beside it so that a context taken from the cache starts its next
// call exactly as a newly made one would: the working devmode, the saved copy, the item rows'
// states and the change bookkeeping of one caller never reach the next caller. Only what is
// costly to build (the item and page tables, the model image, the printer's records and stored
// settings as read) is what the cache saves.
#include <cstring>
#include <iterator>

#include "context/context_parts.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/store_watch.h"

namespace zema {
namespace {

// The chapter entries of the work area are records of this size.
constexpr std::size_t kChapterRecordBytes = 38;

// One block: this header, the working devmode's bytes, then each item row's state word. Of an
// item row only the state word changes after creation (the change marks); the rest is the
// template's.
struct alignas(16) FreshState {
  std::uint32_t devmode_bytes;
  std::int32_t rows;
  std::uint32_t changed;
  std::uint32_t change_mask;
  ItemChangeRecord changed_rows;
  std::int16_t current_page;
  bool counted;          // whether `opened_count` was settled
  ULONGLONG opened_count;
};

std::uint8_t* DevmodeBytes(FreshState* fresh) { return reinterpret_cast<std::uint8_t*>(fresh + 1); }
std::uint64_t* RowStates(FreshState* fresh) {
  return reinterpret_cast<std::uint64_t*>(DevmodeBytes(fresh) + ((fresh->devmode_bytes + 15) & ~15u));
}

// The rows whose state can differ from the fresh one: those marked since (the context's record)
// and those marked at creation, which a clear since may have reached. Without an exact list on
// either side (a context is made with nearly every row marked, so the fresh side seldom has one),
// every row is compared and only a differing one written: a call seldom changes a state that is
// already marked, and a row left unwritten stays clean in the cache.
void RestoreRowStates(DriverContext* context, FreshState* fresh) {
  ModelItem* rows = context->items->rows;
  const std::uint64_t* states = RowStates(fresh);
  const ItemChangeRecord& now = context->work->changed_rows;
  const ItemChangeRecord& then = fresh->changed_rows;
  if (!now.exact || !then.exact) {
    for (int i = 0; i < fresh->rows; ++i)
      if (rows[i].state != states[i]) rows[i].state = states[i];
    return;
  }
  for (const ItemChangeRecord* record : {&now, &then})
    for (int i = 0; i < record->count; ++i)
      if (record->rows[i] < fresh->rows) rows[record->rows[i]].state = states[record->rows[i]];
}

int ItemRowCount(const DriverContext* context) {
  return context->items && context->items->rows && context->items->count > 0 ? context->items->count : 0;
}

// `image` takes the fresh bytes; the lists it points at stay its own.
void RestoreImage(std::uint8_t* image, const std::uint8_t* fresh, std::uint32_t bytes) {
  if (!image) return;
  std::uint8_t kept[std::size(kListPointerItems)][sizeof(ItemValue)] = {};
  for (std::size_t i = 0; i < std::size(kListPointerItems); ++i)
    if (const std::uint8_t* slot = DevmodeGetItemPointerSlot(image, kListPointerItems[i])) std::memcpy(kept[i], slot, sizeof(ItemValue));
  std::memcpy(image, fresh, bytes);
  for (std::size_t i = 0; i < std::size(kListPointerItems); ++i)
    if (std::uint8_t* slot = DevmodeGetItemPointerSlot(image, kListPointerItems[i])) std::memcpy(slot, kept[i], sizeof(ItemValue));
}

}  // namespace

int ContextKeepFreshState(DriverContext* context, const ULONGLONG* opened_count) {
  if (!context || !context->work || !context->working_devmode) return 0;
  UiWork* work = context->work;
  MemFree(work->fresh_state);
  const std::uint32_t bytes = DevmodeGetWorkSize();
  const int rows = ItemRowCount(context);
  const std::size_t total = sizeof(FreshState) + ((bytes + 15) & ~15u) + sizeof(std::uint64_t) * static_cast<std::size_t>(rows);
  // Every field, byte and state the restore reads is written below; nothing is zeroed first.
  auto* fresh = static_cast<FreshState*>(MemAllocUnfilled(total));
  work->fresh_state = fresh;
  if (!fresh) return 0;
  fresh->devmode_bytes = bytes;
  fresh->rows = rows;
  fresh->changed = work->changed;
  fresh->change_mask = work->change_mask;
  fresh->changed_rows = work->changed_rows;
  fresh->current_page = context->current_page;
  fresh->counted = opened_count != nullptr;
  fresh->opened_count = opened_count ? *opened_count : 0;
  std::memcpy(DevmodeBytes(fresh), context->working_devmode, bytes);
  std::uint64_t* states = RowStates(fresh);
  for (int i = 0; i < rows; ++i) states[i] = context->items->rows[i].state;
  return 1;
}

int ContextRestoreFreshState(DriverContext* context) {
  if (!context || !context->work) return 0;
  UiWork* work = context->work;
  auto* fresh = static_cast<FreshState*>(work->fresh_state);
  if (!fresh || fresh->rows != ItemRowCount(context) || fresh->devmode_bytes != DevmodeGetWorkSize()) return 0;
  RestoreImage(context->working_devmode, DevmodeBytes(fresh), fresh->devmode_bytes);
  // The saved copy was the working devmode when the context was made.
  RestoreImage(work->saved_devmode, DevmodeBytes(fresh), fresh->devmode_bytes);
  RestoreRowStates(context, fresh);
  work->changed = fresh->changed;
  work->change_mask = fresh->change_mask;
  work->changed_rows = fresh->changed_rows;
  context->current_page = fresh->current_page;
  work->merge_flags = 0;
  work->settings_file_status = 0;
  work->signed_edit_item = 0;
  // The chapter entries come from the stored settings, which another call may have changed: a
  // reused context reads them again, as a fresh one would.
  if (work->chapter_list) std::memset(work->chapter_list, 0, static_cast<std::size_t>(work->chapter_capacity) * kChapterRecordBytes);
  work->chapter_loaded = 0;
  return 1;
}

bool ContextFreshStateIsCurrent(const DriverContext* context, const ULONGLONG* looked) {
  if (!context || !context->work) return false;
  const auto* fresh = static_cast<const FreshState*>(context->work->fresh_state);
  if (!fresh || !fresh->counted) return false;
  if (looked) return *looked == fresh->opened_count;
  ULONGLONG now = 0;
  return StoreWatchLook(&now) && now == fresh->opened_count;
}

void ContextFreeFreshState(DriverContext* context) {
  if (!context || !context->work) return;
  MemFree(context->work->fresh_state);
  context->work->fresh_state = nullptr;
}

}  // namespace zema
