#include "model/control_state.h"

#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "modules/module_registry.h"

namespace zema {
namespace {

int HiddenBits(const UiControl* control) { return control->state & 0x3; }
int DisabledBits(const UiControl* control) { return (control->state >> 2) & 0x3; }

// The rule's own program or one of its option rows' programs reads a changed item.
bool RuleReadsChangedItem(DriverContext* context, ImageRecord rule, uint32_t rule_field, uint32_t row_field) {
  if (RuleProgramUsesChangedItem(context, rule.Follow(rule_field))) return true;
  for (ImageRecord row = rule.Follow(image_rule::kItemRules); row; row = row.Follow(image_item_rule::kNext)) {
    if (RuleProgramUsesChangedItem(context, row.Follow(row_field))) return true;
  }
  return false;
}

// The model's rule for a control: its node's, or, for a control whose symbol has no node (a push
// button, a list a module fills, a field of a setting kept outside the model), the rule row the
// model gives that symbol, so that such a control greys under its rule as every other does.
ImageRecord ControlRule(DriverContext* context, const UiControl* control, ImageRecord node) {
  if (node) return node.Follow(image_node::kRule);
  return control->symbol > 0 ? RuleFindBySymbol(control->symbol, context) : ImageRecord{};
}

}  // namespace

const void* ModelNodeAddress(ImageRecord node) { return node ? node.image->bytes().data() + node.at : nullptr; }

ImageRecord ControlNode(DriverContext* context, const UiControl* control) {
  if (context == nullptr || context->image == nullptr || control == nullptr || control->node == nullptr) return {};
  const auto* start = context->image->bytes().data();
  const auto* node = static_cast<const uint8_t*>(control->node);
  if (node < start + kImageHeaderSize || node >= start + context->image->size()) return {};
  return {context->image, static_cast<uint32_t>(node - start)};
}

int ControlEvalDisabled(DriverContext* context, UiPage* page, UiControl* control) {
  ControlDisabledQuery query{control, page, 0};
  ModuleBroadcastEvent(context, kEventControlDisabled, &query);
  ImageRecord node = ControlNode(context, control);
  if (query.answer != 0) return DisabledBits(control);
  if (!node) {
    ImageRecord rule = ControlRule(context, control, node);
    return rule ? static_cast<int>(RuleEvalDisabled(rule, 0, context)) : DisabledBits(control);
  }
  if (RuleIsOptionDisabled(node, 0, context)) return 1;
  return ModelIsListType(node.U16(image_node::kUiType)) && RuleIsOptionDisabled(node, control->control_id, context);
}

bool ControlDisabledChanged(DriverContext* context, UiPage* page, UiControl* control) {
  ImageRecord rule = ControlRule(context, control, ControlNode(context, control));
  if (!rule) return false;
  if (ControlEvalDisabled(context, page, control) != DisabledBits(control)) return true;
  return RuleReadsChangedItem(context, rule, image_rule::kDisabledProgram, image_item_rule::kDisabledProgram);
}

bool ControlHiddenChanged(DriverContext* context, UiControl* control) {
  ImageRecord node = ControlNode(context, control);
  if (!node) return false;
  if (static_cast<int>(ModelNodeIsHidden(context, node, control->control_id)) != HiddenBits(control)) return true;
  ImageRecord rule = node.Follow(image_node::kRule);
  return rule && RuleReadsChangedItem(context, rule, image_rule::kHiddenProgram, image_item_rule::kHiddenProgram);
}

}  // namespace zema
