// The rule helpers this library shares between its two APIs: hidden and disabled tests of items,
// options and model symbols, and the alert and transaction runners that apply a rule's actions
// without a dialog.
#pragma once

#include "model/model_image.h"

namespace zema {

struct DriverContext;

// The Exclusive rule attached to the item's model node; null without node or rule.
ImageRecord ModelGetItemRule(int item, DriverContext* context);
// 1 hidden or missing, 0 offered: option 0 (or no rule) asks the rule's own hidden program, any
// other option its row's. A missing rule or option row counts as hidden; a missing program as 0.
int RuleEvalHiddenOrMissing(ImageRecord rule, int option, DriverContext* context);
// -1 when the item has no rule, else RuleEvalHiddenOrMissing: 0 means the value is offered.
int RuleIsItemOptionHidden(int item, int option, DriverContext* context);
// -1 when no rule targets the symbol, else the rule's hidden or disabled state (1 or 0).
int RuleIsSymbolHidden(int symbol, int option, DriverContext* context);
int RuleIsSymbolDisabled(int symbol, int option, DriverContext* context);

// Applies the actions of every transaction whose condition holds, all of them: no action ends
// the walk, and the built-in function setting is set like any other. True when any was applied.
bool RuleRunActionList(ImageRecord transactions, DriverContext* context);
// From `alert` on, the first alert whose condition holds and whose action for the button applies
// anything: as if that alert had been answered with the button.
void RuleRunFirstAlertAction(ImageRecord alert, int button_id, DriverContext* context);

}  // namespace zema
