#include <atomic>

#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "items/item_access.h"

namespace zema {
namespace {

// The number of descriptors before the first break in the id sequence, learnt once per process
// from the first table searched; every table of the process has the same sequence.
std::atomic<int> first_gap_index{0};

int FirstGapIndex(const ItemTable& table) {
  int gap = first_gap_index.load(std::memory_order_relaxed);
  if (gap != 0) return gap;
  gap = table.count;
  for (int i = 0; i < table.count; ++i) {
    if (table.rows[i].id != i + 1) {
      gap = i;
      break;
    }
  }
  first_gap_index.store(gap, std::memory_order_relaxed);
  return gap;
}

ItemTable* TableOf(DriverContext* context) {
  return context ? context->items : ModelGetTemplate()->items;
}

}  // namespace

ModelItem* ItemFindInTable(DriverContext* context, int id) {
  ItemTable* table = TableOf(context);
  if (!table || !table->rows || id <= 0) return nullptr;
  int index = id <= 10000 ? id - 1 : FirstGapIndex(*table) + (id - 10000) - 1;
  if (index < 0 || index >= table->count) return nullptr;
  ModelItem* item = &table->rows[index];
  return item->id == id ? item : nullptr;
}

ModelItem* ItemFindBySymbol(DriverContext* context, int symbol) {
  ItemTable* table = TableOf(context);
  if (!table || !table->rows) return nullptr;
  for (int i = 0; i < table->count; ++i) {
    if (table->rows[i].symbol == symbol) return &table->rows[i];
  }
  const ModelSymbol* named = ModelFindSymbol(symbol);
  return named ? ItemFind(context, named->item) : nullptr;
}

const char16_t* ItemGetName(DriverContext* context, int id) {
  const ModelItem* item = ItemFind(context, id);
  return item && item->side ? item->side->name : nullptr;
}

}  // namespace zema
