// Which of an item's keyword values (the built-in keyword option table) can be chosen now,
// under the current settings, the values' requirements and the administrator locks.
#pragma once

#include <cstdint>

#include "tables/keyword_options.h"

namespace zema {

struct DriverContext;

// The administrator lock rows: the item a lock bit pins, and the item holding the pinned value.
struct LockItemRow {
  std::uint16_t item;
  std::uint16_t lock_bit_item;
  std::uint16_t locked_value_item;
};
const LockItemRow* LockGetItemTable();
int LockGetItemTableCount();

// The item a condition code names (five ranges of 32 codes from 10014), or 0 for a code in none.
int RuleConditionCodeItem(int code);
// The condition list of a value rule: entries name items by code ranges.
bool RuleEvalConditionList(DriverContext* context, const SettingLink* list);
// A value's requirement list: entries name items by id.
bool ItemValueRequirementsHold(DriverContext* context, const SettingLink* list);

const ItemValueRule* ItemFindValueRule(DriverContext* context, int id, std::uint32_t mask);
bool ItemIsOptionSelectable(DriverContext* context, const ItemValueRule* rule, const OptionValue* value);
bool LockAllowsOption(DriverContext* context, const ItemValueRule* rule, const OptionValue* value);

// 0 done (also for an item without values), 1 buffer absent or too small (count stored),
// -1 out of memory. The count is set to 0 first.
int ItemGetSelectableValues(DriverContext* context, int id, int capacity, std::int64_t* values, int* count);
// True when some selectable value is not the "off" value.
bool ItemHasSelectableValues(DriverContext* context, int id);

}  // namespace zema
