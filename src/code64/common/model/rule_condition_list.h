// Condition lists: the simpler condition form that a value rule of the compiled-in tables may
// carry beside the model's condition programs.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// One entry: the item a code names must hold `value`. `link` joins it to the entries after it:
// bit 1 (2) makes the next entry part of the same test, 0 ends a group.
struct ConditionListEntry {
  const ConditionListEntry* next = nullptr;
  uint32_t link = 0;
  uint32_t code = 0;
  uint32_t value = 0;
};

// The item a condition code names (five ranges of 32 codes), or 0 for a code in none.
int RuleConditionCodeItem(uint32_t code);

// TRUE when the list holds for the context's current item values (an empty list holds).
int RuleEvalConditionList(DriverContext* context, const ConditionListEntry* list);

}  // namespace zema
