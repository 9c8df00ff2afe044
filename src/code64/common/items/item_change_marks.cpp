// The change states of the item rows and the list of the rows that have one.
#include <cstddef>
#include <cstdint>

#include "context/driver_context.h"
#include "items/item_access.h"

namespace zema {
namespace {

// The row's index in the context's table, or -1 for a descriptor of another table (the
// template's), which a clear of this context never reaches.
int RowIndex(const ItemTable* items, const ModelItem* item) {
  if (!items || !items->rows || items->count <= 0) return -1;
  const auto first = reinterpret_cast<std::uintptr_t>(items->rows);
  const auto at = reinterpret_cast<std::uintptr_t>(item);
  if (at < first || (at - first) % sizeof(ModelItem) != 0) return -1;
  const std::uintptr_t index = (at - first) / sizeof(ModelItem);
  return index < static_cast<std::uintptr_t>(items->count) ? static_cast<int>(index) : -1;
}

// Clears one row's change state; a row without one is only read, so clean rows stay clean in
// the cache.
void ClearRow(ModelItem& row) {
  if (row.state & kItemStateChangedMask) row.state &= ~kItemStateChangedMask;
}

// Lists a row that has just taken a change state; a full list no longer holds them all.
void ListRow(ItemChangeRecord& record, int at) {
  if (record.count >= kItemChangeRecordRows) {
    record.exact = 0;
    return;
  }
  record.rows[record.count++] = static_cast<std::uint16_t>(at);
}

}  // namespace

void ItemMarkChanged(DriverContext* context, ModelItem* item) {
  if (!item) return;
  const bool was_clean = (item->state & kItemStateChangedMask) == 0;
  item->state = (item->state & ~kItemStateChangedMask) | 1;
  // A row that had a change state is listed already (or the list no longer holds them all).
  if (!was_clean || !context || !context->work || !context->work->changed_rows.exact) return;
  if (const int at = RowIndex(context->items, item); at >= 0) ListRow(context->work->changed_rows, at);
}

// The change categories have no bit in the low half, which a raise would clear: raising the rows'
// categories together once leaves the mask as raising them row by row does.
static_assert((kItemChangeCategoryMask & 0xFFFF) == 0);

void ItemMarkRowsWritten(DriverContext* context, const std::uint16_t* positions, std::size_t count) {
  if (!context || !context->items || !context->items->rows || count == 0) return;
  ModelItem* rows = context->items->rows;
  const int table_rows = context->items->count;
  // Null once the list of changed rows no longer holds them all.
  ItemChangeRecord* record = context->work && context->work->changed_rows.exact ? &context->work->changed_rows : nullptr;
  std::uint32_t categories = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const int position = positions[i];
    if (position >= table_rows) continue;
    ModelItem& row = rows[position];
    if (record && (row.state & kItemStateChangedMask) == 0) {
      ListRow(*record, position);
      if (!record->exact) record = nullptr;
    }
    row.state = (row.state & ~kItemStateChangedMask) | 1;
    categories |= row.runtime_flags;
  }
  if (categories & kItemChangeCategoryMask) ItemRaiseChangeFlags(context, categories & kItemChangeCategoryMask);
  if (context->work) context->work->changed = 1;
}

void ItemClearChangeStates(DriverContext* context) {
  if (!context) return;
  ItemTable* items = context->items;
  if (!items || !items->rows) return;
  ModelItem* rows = items->rows;
  const int count = items->count;
  ItemChangeRecord* record = context->work ? &context->work->changed_rows : nullptr;
  if (record && record->exact) {
    for (int i = 0; i < record->count; ++i) {
      if (record->rows[i] < count) ClearRow(rows[record->rows[i]]);
    }
  } else {
    for (int i = 0; i < count; ++i) ClearRow(rows[i]);
  }
  // No row has a change state now, so the empty list holds them all.
  if (record) {
    record->count = 0;
    record->exact = 1;
  }
}

void ItemForgetChangedRows(DriverContext* context) {
  if (context && context->work) context->work->changed_rows.exact = 0;
}

}  // namespace zema
