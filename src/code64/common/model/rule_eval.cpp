#include "model/rule_eval.h"

#include <array>
#include <vector>

#include "library/core_variant.h"
#include "context/driver_context.h"
#include "tables/fixed_tables.h"
#include "tables/model_tables.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "clients/page_services.h"
#include "modules/module_registry.h"
#include "rules/option_rules.h"

namespace zema {
namespace {

bool IsTextKind(uint32_t kind) {
  switch (kind) {
    case kKindAnsiPassword: case kKindWide: case kKindAnsi: case kKindWideName:
    case kKindWideRegistry: case kKindAnsiRegistry: case kKindWideRegistry2:
      return true;
    default:
      return false;
  }
}

// The stack of one run; every run starts empty, and a push past its end or a pop of an empty
// stack ends the run. Only the values pushed are ever read, so its room is left as it is found:
// clearing it cost more than most programs take to run.
class RunStack {
 public:
  bool Push(uint32_t value) {
    if (depth_ == kRuleStackDepth) return false;
    values_[depth_++] = value;
    return true;
  }
  bool Pop(uint32_t& value) {
    if (depth_ == 0) return false;
    value = values_[--depth_];
    return true;
  }

 private:
  std::array<uint32_t, kRuleStackDepth> values_;
  int depth_ = 0;
};

uint32_t ApplyOperator(uint16_t op, uint32_t l, uint32_t r) {
  switch (op) {
    case kOpEqual: return l == r;
    case kOpNotEqual: return l != r;
    case kOpAnd: return l != 0 && r != 0;
    case kOpOr: return l != 0 || r != 0;
    case kOpGreater: return l > r;
    case kOpLess: return l < r;
    case kOpGreaterEqual: return l >= r;
    default: return l <= r;
  }
}

// Walks a list of rule rows by their Next fields.
template <class Each>
void ForEachRow(ImageRecord row, Each each) {
  for (; row; row = row.Follow(0)) {
    if (!each(row)) return;
  }
}

ImageRecord RuleOfNode(ImageRecord node) { return node.Follow(image_node::kRule); }

}  // namespace

namespace {

// The value the item's record pushes, for the item's row found.
uint32_t ReadConditionOf(DriverContext* context, const ModelItem* item) {
  const int id = item->id;
  if (id >= kFirstBuiltinCondition && id <= kLastBuiltinCondition) return RuleEvalBuiltinCondition(context, id);
  if (id >= kFirstModuleCondition && id <= kLastModuleCondition) return EvalModuleCondition(context, id);
  if (id >= kFirstJudgeHook && id <= kLastJudgeHook) return RuleEvalJudgeHookCore(context, id);
  if (IsTextKind(ItemKind(*item))) {
    // A text condition compares the text's length.
    std::vector<char16_t> text(ItemSize(*item) + 1, u'\0');
    ItemDescGetString(context, item, text.data(), static_cast<int>(text.size()));
    return static_cast<uint32_t>(std::char_traits<char16_t>::length(text.data()));
  }
  return static_cast<uint32_t>(ItemDescGetUiValue(context, item));
}

}  // namespace

uint32_t RuleReadCondition(DriverContext* context, int item_id) {
  const ModelItem* item = ItemFind(context, item_id);
  return item == nullptr ? 0 : ReadConditionOf(context, item);
}

uint32_t RuleEvalProgram(ImageRecord program, DriverContext* context) {
  if (!program) return 0;
  RunStack stack;
  int last_item = -1;
  uint32_t last_value = 0;
  // The program's words are read where they lie: every word the loop reads ends inside the block.
  const uint8_t* bytes = program.image->bytes().data();
  const uint32_t end = program.image->size();
  for (uint32_t at = program.at; at + 4 <= end; at += 4) {
    const uint16_t kind = ReadField<uint16_t>(bytes, at);
    const uint16_t value = ReadField<uint16_t>(bytes, at + 2);
    if (kind == kProgramItem) {
      if (value != last_item) {
        const ModelItem* item = ItemFind(context, value);
        if (item == nullptr) return 0;
        last_value = ReadConditionOf(context, item);
        last_item = value;
      }
      if (!stack.Push(last_value)) return 0;
    } else if (kind == kProgramConstant) {
      if (!stack.Push(value)) return 0;
    } else if (kind == kProgramOperator && value >= kOpEqual && value <= kOpEnd) {
      uint32_t r = 0, l = 0;
      if (!stack.Pop(r)) return 0;
      if (value == kOpEnd) return r;
      if (value == kOpNot) {
        stack.Push(r == 0);
        continue;
      }
      if (!stack.Pop(l)) return 0;
      stack.Push(ApplyOperator(value, l, r));
    }
  }
  return 0;
}

int32_t RuleEvalJudgeHookCore(DriverContext* context, int id) {
  if (id != kFirstJudgeHook) return 0;
  auto value = [&](int item) { return ItemGetValue(context, item, nullptr); };
  return (value(350) & 0x100) != 0 && value(245) == 0 && (value(727) & 1) == 0 && (value(603) & 0xFF) != 0 &&
         (value(728) & 0xFF) != 0;
}

ImageRecord RuleFindBySymbol(int symbol, DriverContext* context) {
  if (context == nullptr || context->image == nullptr) return {};
  ImageRecord rule{context->image, context->image->HeaderRef(image_header::kRuleList)};
  for (; rule; rule = rule.Follow(image_rule::kNext)) {
    if (rule.U16(image_rule::kSymbol) == symbol) return rule;
  }
  return {};
}

const CustomMediaRow* RuleFindCustomMedia(int media_code) {
  for (const CustomMediaRow* row = ModelGetCustomMediaTable(); row->slot != 0; ++row) {
    if (row->label == media_code) return row;
  }
  return nullptr;
}

ImageRecord RuleFindOptionEntry(ImageRecord rule, int option) {
  ImageRecord found;
  ForEachRow(rule.Follow(image_rule::kItemRules), [&](ImageRecord row) {
    if (row.U16(image_item_rule::kOptionId) != option) return true;
    found = row;
    return false;
  });
  return found;
}

namespace {

// Option 0 runs the rule's own program; another option the program of its Item row (0 without).
bool EvalRuleOrOption(ImageRecord rule, int option, uint32_t rule_field, uint32_t row_field, DriverContext* context) {
  if (!rule) return false;
  if (option == 0) return RuleEvalProgram(rule.Follow(rule_field), context) != 0;
  ImageRecord row = RuleFindOptionEntry(rule, option);
  return row && RuleEvalProgram(row.Follow(row_field), context) != 0;
}

}  // namespace

// Custom paper types take part only with build feature 12, which this build leaves out, so an
// option's hidden condition is its own row's program alone.
bool RuleEvalHidden(ImageRecord rule, int option, DriverContext* context) {
  return EvalRuleOrOption(rule, option, image_rule::kHiddenProgram, image_item_rule::kHiddenProgram, context);
}

bool RuleEvalDisabled(ImageRecord rule, int option, DriverContext* context) {
  return EvalRuleOrOption(rule, option, image_rule::kDisabledProgram, image_item_rule::kDisabledProgram, context);
}

bool RuleEvalLock(ImageRecord rule, int option, DriverContext* context) {
  return EvalRuleOrOption(rule, option, image_rule::kLockProgram, image_item_rule::kLockProgram, context);
}

bool RuleIsOptionHidden(ImageRecord node, int option, DriverContext* context) {
  return node && RuleEvalHidden(RuleOfNode(node), option, context);
}

bool RuleIsOptionDisabled(ImageRecord node, int option, DriverContext* context) {
  return node && RuleEvalDisabled(RuleOfNode(node), option, context);
}

bool RuleIsOptionLocked(ImageRecord node, int option, DriverContext* context) {
  return node && RuleEvalLock(RuleOfNode(node), option, context);
}

ImageRecord RuleFindActiveAlert(ImageRecord alerts, DriverContext* context) {
  ImageRecord found;
  ForEachRow(alerts, [&](ImageRecord alert) {
    if (RuleEvalProgram(alert.Follow(image_alert::kProgram), context) == 0) return true;
    found = alert;
    return false;
  });
  return found;
}

uint16_t RuleFindActiveValue(ImageRecord alerts, DriverContext* context) {
  return RuleFindActiveAlert(alerts, context).U16(image_alert::kMessageId);
}

uint16_t RuleGetItemAlert(ImageRecord node, DriverContext* context) {
  ImageRecord rule = RuleOfNode(node);
  return rule ? RuleFindActiveValue(rule.Follow(image_rule::kAlerts), context) : 0;
}

int RuleRunTransactList(ImageRecord transacts, DriverContext* context) {
  ImageRecord previous_program;
  bool previous_held = true;
  int page = 0;
  ForEachRow(transacts, [&](ImageRecord transact) {
    ImageRecord program = transact.Follow(image_transact::kProgram);
    bool holds = true;
    if (program) {
      // Entries in a row that share a condition that failed are passed over unevaluated.
      if (program == previous_program && !previous_held) return true;
      holds = RuleEvalProgram(program, context) != 0;
    }
    previous_program = program;
    previous_held = holds;
    if (!holds) return true;
    bool go_on = true;
    ForEachRow(transact.Follow(image_transact::kActions), [&](ImageRecord action) {
      int target = action.U16(image_action::kTarget);
      int32_t value = action.I32(image_action::kValue);
      if (action.U16(image_action::kTargetIsPage) == 1) {
        page = target;
        go_on = false;
      } else if (target == item::wdmBuiltInFunc && GetCoreVariant() == CoreVariant::Ui) {
        // An action on the built-in function item runs a fix-up instead of setting a value.
        ControlRunAction(context, value & 0xFFFF);
      } else {
        ItemSetUiValueOrString(context, target, value);
      }
      return go_on;
    });
    return go_on;
  });
  return page;
}

int RuleRunItemTransact(ImageRecord node, DriverContext* context) {
  ImageRecord rule = RuleOfNode(node);
  return rule ? RuleRunTransactList(rule.Follow(image_rule::kTransacts), context) : 0;
}

int RuleRunBySymbol(int symbol, int, DriverContext* context) {
  ImageRecord rule = RuleFindBySymbol(symbol, context);
  return rule ? RuleRunTransactList(rule.Follow(image_rule::kTransacts), context) : 0;
}

namespace {

// After an alert's button has acted, the control the answer concerns takes the keyboard focus,
// when its page is open.
void FocusControl(DriverContext* context, int page_id, int control_id) {
  const UiPage* page = PageFind(context, page_id);
  if (!page || !page->window) return;
  if (HWND control = GetDlgItem(page->window, control_id)) SetFocus(control);
}

}  // namespace

int RuleRunButtonAction(ImageRecord alert, int button_id, DriverContext* context) {
  int result = 0;
  ForEachRow(alert.Follow(image_alert::kAlertActions), [&](ImageRecord action) {
    if (action.U16(image_alert_action::kButtonId) != button_id) return true;
    result = RuleRunTransactList(action.Follow(image_alert_action::kTransacts), context);
    // Only the property sheets have a control to put the focus on.
    if (GetCoreVariant() == CoreVariant::Ui) {
      FocusControl(context, action.U16(image_alert_action::kPageId), action.U16(image_alert_action::kControlId));
    }
    return false;
  });
  return result;
}

int RuleRunAlertAction(ImageRecord, ImageRecord alert, int button_id, DriverContext* context) {
  return RuleRunButtonAction(alert, button_id, context);
}

}  // namespace zema
