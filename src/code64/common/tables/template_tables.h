// The compiled-in tables of the template context, generated at build time from data/tables/*.tsv.
// Code outside the template reads them through ModelGetTemplate and the lookups.
#pragma once

#include <cstdint>

#include "tables/model_tables.h"
#include "tables/name_index.h"
#include "items/model_item.h"

namespace zema {

// One row of the lock-action table: the action id of item 1050 and the item it puts back.
struct LockActionRow {
  std::int16_t action;
  std::int16_t item;
};

// One row of the built-in value lists (and of the fixed value lists): the values an item may
// take when the model does not describe it.
struct BuiltinValueRow {
  std::int16_t item;
  std::uint32_t count;
  const std::int32_t* values;
};

namespace tables {

extern ItemTable template_items;
extern PageTable template_pages;
extern const SymbolTable symbols;
extern const OptionTable options1;
extern const OptionTable options2;
extern const MessageTable messages;
// By name: symbols, named constants (table 1 rows, then table 2 rows after them), messages, pages.
extern const NameIndex symbol_names;
extern const NameIndex option_names;
extern const NameIndex message_names;
extern const NameIndex page_names;
extern const LockActionRow lock_actions[];     // ends with a zero row
extern const BuiltinValueRow builtin_values[];  // ends with a zero row

}  // namespace tables
}  // namespace zema
