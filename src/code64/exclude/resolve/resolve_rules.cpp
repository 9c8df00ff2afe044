/*
 * Tests whether a rule hides or disables an item, option or symbol, and carries out the actions
 * that a rule's transactions or alerts hold. Each test first looks up a rule record and then has
 * one of its programs evaluated against the context. The runners walk linked lists of image
 * records and set items while they walk, so conditions are evaluated in turn between actions, not
 * all beforehand.
 */
#include "resolve/resolve_rules.h"

#include "items/item_access.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"

namespace zema {

ImageRecord ModelGetItemRule(int item, DriverContext* context) {
  ImageRecord node = ModelLookupItemNode(item, context);
  return node ? node.Follow(image_node::kRule) : ImageRecord{};
}

int RuleEvalHiddenOrMissing(ImageRecord rule, int option, DriverContext* context) {
  if (!rule) return 1;
  ImageRecord program;
  if (option == 0) {
    program = rule.Follow(image_rule::kHiddenProgram);
  } else {
    ImageRecord row = RuleFindOptionEntry(rule, option);
    if (!row) return 1;
    program = row.Follow(image_item_rule::kHiddenProgram);
  }
  return RuleEvalProgram(program, context) != 0 ? 1 : 0;
}

int RuleIsItemOptionHidden(int item, int option, DriverContext* context) {
  // The null rule is sorted out here because RuleEvalHiddenOrMissing would answer 1 for it, which
  // callers could not tell from a hidden option.
  ImageRecord rule = ModelGetItemRule(item, context);
  return rule ? RuleEvalHiddenOrMissing(rule, option, context) : -1;
}

int RuleIsSymbolHidden(int symbol, int option, DriverContext* context) {
  ImageRecord rule = RuleFindBySymbol(symbol, context);
  return rule ? (RuleEvalHidden(rule, option, context) ? 1 : 0) : -1;
}

int RuleIsSymbolDisabled(int symbol, int option, DriverContext* context) {
  ImageRecord rule = RuleFindBySymbol(symbol, context);
  return rule ? (RuleEvalDisabled(rule, option, context) ? 1 : 0) : -1;
}

bool RuleRunActionList(ImageRecord transactions, DriverContext* context) {
  bool applied = false;
  ImageRecord previous_program;
  // Starts as true so that nothing counts as a failed predecessor of the first entry.
  bool previous_held = true;
  for (ImageRecord entry = transactions; entry; entry = entry.Follow(image_transact::kNext)) {
    ImageRecord program = entry.Follow(image_transact::kProgram);
    bool holds = true;
    if (program) {
      // An entry that shares the program of the one before, which failed, fails unevaluated.
      holds = program == previous_program && !previous_held ? false : RuleEvalProgram(program, context) != 0;
    }
    // Only a failure is reused; a program that held is evaluated again. With entries P (fails), P,
    // no program, P, the second is skipped, the third applies its actions and the fourth evaluates
    // P afresh.
    previous_program = program;
    previous_held = holds;
    if (!holds) continue;
    for (ImageRecord action = entry.Follow(image_transact::kActions); action; action = action.Follow(image_action::kNext)) {
      // An action that names a page has nothing to show here.
      if (action.U16(image_action::kTargetIsPage) == 1) continue;
      ItemSetUiValueOrString(context, action.U16(image_action::kTarget), action.I32(image_action::kValue));
      applied = true;
    }
  }
  return applied;
}

void RuleRunFirstAlertAction(ImageRecord alert, int button_id, DriverContext* context) {
  for (; alert; alert = alert.Follow(image_alert::kNext)) {
    if (RuleEvalProgram(alert.Follow(image_alert::kProgram), context) == 0) continue;
    for (ImageRecord action = alert.Follow(image_alert::kAlertActions); action;
         action = action.Follow(image_alert_action::kNext)) {
      if (action.U16(image_alert_action::kButtonId) != button_id) continue;
      if (RuleRunActionList(action.Follow(image_alert_action::kTransacts), context)) return;
      // Only the first action for the button counts within an alert. If it applied nothing, the
      // walk goes on with the next alert.
      break;
    }
  }
}

}  // namespace zema
