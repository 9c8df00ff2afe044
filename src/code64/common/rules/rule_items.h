// The item readers of the built-in conditions. The conditions read the same few dozen items over
// and over, so each of these items has a reader that keeps the item's descriptor in a slot of the
// context's work record: only the first read in a context searches the item table.
#pragma once

#include <cstdint>

#include "items/item_access.h"

namespace zema {

struct DriverContext;

// The item's value as ItemGetValue gives it, through the item's slot when it has a reader and
// straight through ItemGetValue otherwise.
ItemValue RuleCachedValue(DriverContext* context, int id);
// Always through ItemGetValue (the readers without a slot).
ItemValue RuleItemValue(DriverContext* context, int id);

// Readers whose item the model decides on their first call; the slot then keeps that item.
ItemValue RuleFifthTrayPaper(DriverContext* context);
ItemValue RuleFifthTrayOrientation(DriverContext* context);
ItemValue RuleFifthTrayLock(DriverContext* context);
// Member 1 to 4 of the FIN4 finisher family.
ItemValue RuleFin4Member(DriverContext* context, int member);
int RuleFin4MemberItem(DriverContext* context, int member);

// The model code of the context's model record; 0 without one.
int RuleModelCode(const DriverContext* context);
inline bool RuleIsModel(const DriverContext* context, int model) { return RuleModelCode(context) == model; }

}  // namespace zema
