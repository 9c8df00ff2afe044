// The condition evaluator: runs the model's postfix condition programs against the context's
// current item values, and on them the hidden, disabled and lock queries, alerts and
// transactions of the model's Exclusive rules.
#pragma once

#include <cstdint>

#include "model/model_image.h"

namespace zema {

struct DriverContext;
struct CustomMediaRow;

// Room for the values of one run. A checked program never needs more than 127.
inline constexpr int kRuleStackDepth = 256;

// Item ids answered by code instead of the item's value.
inline constexpr int kFirstBuiltinCondition = 746, kLastBuiltinCondition = 937;
inline constexpr int kFirstModuleCondition = 1347, kLastModuleCondition = 1506;
inline constexpr int kFirstJudgeHook = 1507, kLastJudgeHook = 1538;

// 0 for a missing program, an unknown item, or a program that would run past its stack.
uint32_t RuleEvalProgram(ImageRecord program, DriverContext* context);
// The value an item record of a program pushes.
uint32_t RuleReadCondition(DriverContext* context, int item_id);
int32_t RuleEvalJudgeHookCore(DriverContext* context, int id);

ImageRecord RuleFindBySymbol(int symbol, DriverContext* context);
// The custom paper type with that media code, or null.
const CustomMediaRow* RuleFindCustomMedia(int media_code);
ImageRecord RuleFindOptionEntry(ImageRecord rule, int option);

// Option 0 asks for the whole item; otherwise for the option's row of the rule's Item section.
bool RuleEvalHidden(ImageRecord rule, int option, DriverContext* context);
bool RuleEvalDisabled(ImageRecord rule, int option, DriverContext* context);
bool RuleEvalLock(ImageRecord rule, int option, DriverContext* context);
bool RuleIsOptionHidden(ImageRecord node, int option, DriverContext* context);
bool RuleIsOptionDisabled(ImageRecord node, int option, DriverContext* context);
bool RuleIsOptionLocked(ImageRecord node, int option, DriverContext* context);

// Alerts: the first alert whose condition holds.
ImageRecord RuleFindActiveAlert(ImageRecord alerts, DriverContext* context);
uint16_t RuleFindActiveValue(ImageRecord alerts, DriverContext* context);
uint16_t RuleGetItemAlert(ImageRecord node, DriverContext* context);

// Transactions: 0, or the page id of the first action that names a page.
int RuleRunTransactList(ImageRecord transacts, DriverContext* context);
int RuleRunItemTransact(ImageRecord node, DriverContext* context);
int RuleRunBySymbol(int symbol, int unused, DriverContext* context);
int RuleRunButtonAction(ImageRecord alert, int button_id, DriverContext* context);
int RuleRunAlertAction(ImageRecord node, ImageRecord alert, int button_id, DriverContext* context);
// Runs the rule transactions of every item of the context's table that has a model node.
void RuleRunAllItems(DriverContext* context);

// After a value was set tentatively: the print quality the option rules allow, the devmode's
// resolution and paper geometry that follow from it, then every item's rule transactions.
// Always 0.
int ItemRefreshDerived(DriverContext* context);

}  // namespace zema
