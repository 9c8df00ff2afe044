#include "items/item_checks.h"

#include "items/item_ids.h"
#include "library/core_variant.h"
#include "context/driver_context.h"
#include "devmode/public_fields.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "model/model_lookup.h"
#include "model/model_tree.h"
#include "model/rule_eval.h"

namespace zema {
namespace {

// 2 or 3 when the model cannot judge the item, else 0 with the descriptor and node found.
int Describe(DriverContext* context, int id, ModelItem** item, ImageRecord* node) {
  *item = ItemFind(context, id);
  if (!*item || (*item)->symbol == 0) return kCheckNoSymbol;
  *node = ModelGetItemNode(id, context);
  if (!*node || node->U16(image_node::kUiType) == kUiTypeUnknown) return kCheckNoNode;
  return 0;
}

bool HasValueList(const ModelItem* item) { return item && item->side && item->side->values; }

// Step one of the list checks: with a value list the value checked is the option id it stands
// for (`option`), and a value the list does not know fails; without one `option` is 0 and the
// value is checked as it is.
bool MapToOption(DriverContext* context, const ModelItem* item, std::int32_t value, std::int32_t* option,
                 std::int32_t* checked) {
  *option = 0;
  *checked = value;
  if (!HasValueList(item)) return true;
  *option = ItemValueToUi(context, item, value);
  if (*option == value && !ItemIsValueListed(context, item, value)) return false;
  *checked = *option;
  return true;
}

// A switch item that is on, shown and enabled as a whole.
bool SwitchActive(DriverContext* context, int id) {
  ImageRecord node = ModelGetItemNode(id, context);
  if (!node || RuleIsOptionHidden(node, 0, context) || RuleIsOptionDisabled(node, 0, context)) return false;
  return ItemGetValue(context, id, nullptr) != 0;
}

int SwitchOf(int id) {
  switch (id) {
    case 94: return 58;
    case 120: return 62;
    case 121: return 63;
    case 513: return 78;
    case 524: return 518;
    default: return 0;
  }
}

// The first layout of an N-up kind for the sheet's orientation; 0 for a kind without layouts.
std::int32_t FirstNupLayout(int kind, bool portrait) {
  switch (kind) {
    case 1: return portrait ? 1 : 3;
    case 2: return 33;
    case 3: return 65;
    case 4: return 97;
    case 9: return 32769;
    case 10: return portrait ? 161 : 163;
    case 11: return portrait ? 129 : 130;
    default: return 0;
  }
}

// The N-up kind follows the layout chosen; a hidden layout of the same kind falls back to the
// kind's first layout for the orientation.
void ReconcileNupKind(DriverContext* context, ImageRecord node, std::int32_t layout, std::int32_t option,
                      bool can_hide) {
  const int kind = ItemNupKindOfLayout(layout);
  const auto current = static_cast<int>(ItemGetValue(context, item::zdmNUPPOSTKind, nullptr));
  const bool portrait = ItemGetValue(context, item::dmOrientation, nullptr) == 1;
  switch (current) {
    case 1: case 2: case 3: case 4: case 9: case 10: case 11: break;
    default: return;
  }
  // A kind the administrator locked is not the layout's to change: a layout of another kind, as
  // a devmode made before the lock holds, gives way to the locked kind's first layout instead.
  // The lock that leaves the kind to the user leaves the layout in charge as well.
  if (kind != current && ItemIsNupKindLocked(context) && !ItemIsNupKindAllLocked(context)) {
    ItemSetValue(context, item::zdmNUPType, FirstNupLayout(current, portrait));
    return;
  }
  if (kind != current) {
    if (kind != 0) ItemSetValue(context, item::zdmNUPPOSTKind, kind);
    if (kind == 1) ItemSetValue(context, item::zdmNUPType, portrait ? 1 : 3);
    return;
  }
  if (!can_hide || !RuleIsOptionHidden(node, option, context)) return;
  if (kind == 1) ItemSetValue(context, item::zdmNUPType, portrait ? 1 : 3);
  if (kind == 10) ItemSetValue(context, item::zdmNUPType, portrait ? 161 : 163);
  if (kind == 11) ItemSetValue(context, item::zdmNUPType, portrait ? 129 : 130);
}

std::int32_t ListCheck(ModelItem* item, int id, std::int32_t v, DriverContext* context, ImageRecord node,
                       NodeJudgements judgements) {
  std::int32_t mapped = 0, option = 0;
  if (!MapToOption(context, item, v, &mapped, &option)) return kCheckInvalid;
  ImageRecord list = node.Follow(image_node::kValues);
  if (!node || !list) return mapped != 0 ? kCheckValid : kCheckInvalid;
  if (!ModelIsInOptionList(list, option)) return kCheckInvalid;
  if (id == item::zdmNUPType) {
    if (SwitchActive(context, item::zdmFuncSelectNup)) ReconcileNupKind(context, node, v, option, judgements.hidden);
    return kCheckValid;
  }
  if (const int switch_item = SwitchOf(id)) {
    if (SwitchActive(context, switch_item) && judgements.hidden && RuleIsOptionHidden(node, option, context))
      return kCheckHidden;
    return kCheckValid;
  }
  if ((id == item::zdmColorMatchingMode || (id >= 984 && id <= 986)) && static_cast<std::uint32_t>(v) - 200u <= 15u)
    return kCheckValid;
  if (judgements.hidden && RuleIsOptionHidden(node, option, context)) return kCheckHidden;
  if (judgements.disabled && RuleIsOptionDisabled(node, option, context)) return kCheckDisabled;
  return kCheckValid;
}

std::int32_t TypeCheck(ImageRecord node, std::int32_t value) {
  switch (ModelMaskedType(node.U16(image_node::kUiType))) {
    case kUiBoolean: return ModelIsBooleanValue(value) ? kCheckValid : kCheckInvalid;
    case kUiNumeric: return ModelIsInNumericRange(node.Follow(image_node::kValues), value) ? kCheckValid : kCheckInvalid;
    default: return kCheckValid;
  }
}

// The rendering and settings-API libraries accept the macro and colour-mode values that only
// they produce.
bool LibraryAccepts(int id, std::int32_t value) {
  if (GetCoreVariant() == CoreVariant::Ui) return false;
  return (id == item::zdmUserPrintMacro && value == 160) || (id == item::zdmColorMode && value == 255);
}

// The preset number is read as a UI value: options 119-134 are presets 0-15, 118 is none.
// A number past the preset range goes back to 0.
void RepairPresetNo(DriverContext* context, std::int32_t value) {
  std::int32_t preset = value;
  if (preset >= 119 && preset <= 134) preset -= 119;
  else if (preset == 118) preset = 255;
  if (static_cast<std::uint32_t>(preset) <= 127 || (preset & 0xFF) == 0xFF) return;
  ItemSetUiValue(context, item::zdmPresetNo, 0);
}

}  // namespace

bool ModelIsInOptionList(ImageRecord list, std::int32_t value) {
  const auto wanted = static_cast<std::uint16_t>(value);
  for (ImageRecord option = list; option; option = option.Follow(image_option::kNext)) {
    if (option.U16(image_option::kOptionId) == wanted) return true;
  }
  return false;
}

bool ModelIsBooleanValue(std::int32_t value) { return value == 0 || value == 1; }

bool ModelIsInNumericRange(ImageRecord numeric, std::int32_t value) {
  return numeric && numeric.I32(image_numeric::kMinimum) <= value && value <= numeric.I32(image_numeric::kMaximum);
}

int ItemNupKindOfLayout(std::int32_t layout) {
  switch (layout) {
    case 1: case 2: case 3: return 1;
    case 33: case 34: case 37: case 38: return 2;
    case 65: case 66: case 69: case 70: return 3;
    case 97: case 98: case 101: case 102: return 4;
    case 32769: case 32770: case 32771: return 9;
    case 161: case 162: case 163: case 164: return 10;
    case 129: case 130: return 11;
    default: return 0;
  }
}

std::uint32_t ItemGetMergeFlags(DriverContext* context) {
  return context && context->work ? context->work->merge_flags : 0;
}
void ItemSetMergeFlags(DriverContext* context, std::uint32_t flags) {
  if (context && context->work) context->work->merge_flags = flags;
}

NodeJudgements ItemNodeJudgements(ImageRecord node) {
  const ImageRecord rule = node.Follow(image_node::kRule);
  NodeJudgements can{static_cast<bool>(rule.Follow(image_rule::kHiddenProgram)),
                     static_cast<bool>(rule.Follow(image_rule::kDisabledProgram))};
  for (ImageRecord row = rule.Follow(image_rule::kItemRules); row && !(can.hidden && can.disabled);
       row = row.Follow(image_item_rule::kNext)) {
    can.hidden = can.hidden || row.Follow(image_item_rule::kHiddenProgram);
    can.disabled = can.disabled || row.Follow(image_item_rule::kDisabledProgram);
  }
  return can;
}

std::int32_t ItemCheckValueByNode(ModelItem* item, int id, std::int32_t value, DriverContext* context,
                                  ImageRecord node, NodeJudgements judgements) {
  std::int32_t answer = ModelIsListType(node.U16(image_node::kUiType))
                            ? ListCheck(item, id, value, context, node, judgements)
                            : TypeCheck(node, value);
  if (LibraryAccepts(id, value)) answer = kCheckValid;
  return answer;
}

std::int32_t ItemCheckValue(int id, std::int32_t value, DriverContext* context) {
  ModelItem* item = nullptr;
  ImageRecord node;
  if (const int unjudged = Describe(context, id, &item, &node)) return unjudged;
  const std::int32_t d = ItemCheckValueByNode(item, id, value, context, node);
  return d == kCheckValid || d == kCheckDisabled ? kCheckValid : kCheckInvalid;
}

namespace {

// An N-up layout that fails its check gives way to the first layout of the N-up kind, which is
// checked before it: the item's default is a layout of another kind, and the next check of that
// default, finding it valid, turned the kind to it, so a devmode handed back changed again.
bool RepairNupLayout(DriverContext* context, ModelItem* item, ImageRecord node, NodeJudgements judgements) {
  const auto kind = static_cast<int>(ItemGetValue(context, item::zdmNUPPOSTKind, nullptr));
  const std::int32_t layout = FirstNupLayout(kind, ItemGetValue(context, item::dmOrientation, nullptr) == 1);
  if (layout == 0) return false;
  const std::int32_t d = ItemCheckValueByNode(item, item::zdmNUPType, layout, context, node, judgements);
  if (d != kCheckValid && d != kCheckDisabled) return false;
  ItemSetValue(context, item::zdmNUPType, layout);
  return true;
}

// The judgement of a value of an item the model can judge, and its repair when it fails.
std::int32_t ValidateDescribed(ModelItem* item, int id, std::int32_t value, DriverContext* context, ImageRecord node,
                               NodeJudgements judgements = {}) {
  const std::int32_t d = ItemCheckValueByNode(item, id, value, context, node, judgements);
  if (d == kCheckValid || d == kCheckDisabled) return kCheckValid;
  const std::uint32_t flags = ItemGetMergeFlags(context);
  if (id == item::zdmPresetNo) {
    RepairPresetNo(context, value);
  } else if (d == kCheckHidden && (flags & kMergeKeepHidden)) {
    // A hidden option the caller asked to keep.
  } else if (id == item::zdmNUPType && RepairNupLayout(context, item, node, judgements)) {
    // The layout follows the kind.
  } else if (flags & kMergeCommonImported) {
    ItemRepairValue(context, item, id, value);
  } else {
    ItemResetToDefault(context, item);
  }
  return kCheckValid;
}

}  // namespace

std::int32_t ItemValidateValue(int id, std::int32_t value, DriverContext* context) {
  ModelItem* item = nullptr;
  ImageRecord node;
  if (const int unjudged = Describe(context, id, &item, &node)) return unjudged;
  return ValidateDescribed(item, id, value, context, node);
}

std::int32_t ItemValidateRow(ModelItem* item, int id, DriverContext* context) {
  if (!item || item->symbol == 0) return kCheckNoSymbol;
  return ItemValidateRowByNode(item, id, ModelGetItemNode(id, context), context);
}

std::int32_t ItemJudgedWithoutModel(const ModelItem* item, ImageRecord node) {
  if (!item || item->symbol == 0) return kCheckNoSymbol;
  if (!node || node.U16(image_node::kUiType) == kUiTypeUnknown) return kCheckNoNode;
  return 0;
}

std::int32_t ItemValidateRowByNode(ModelItem* item, int id, ImageRecord node, DriverContext* context) {
  if (const std::int32_t judged = ItemJudgedWithoutModel(item, node)) return judged;
  return ValidateDescribed(item, id, static_cast<std::int32_t>(ItemDescGetValue(context, item)), context, node);
}

std::int32_t ItemValidateDescribedRow(ModelItem* item, int id, ImageRecord node, NodeJudgements judgements,
                                      DriverContext* context) {
  return ValidateDescribed(item, id, static_cast<std::int32_t>(ItemDescGetValue(context, item)), context, node,
                           judgements);
}

void ItemRepairValue(DriverContext* context, ModelItem* item, int id, std::int32_t value) {
  ImageRecord node = ModelGetItemNode(id, context);
  ImageRecord numeric = node.Follow(image_node::kValues);
  if ((id == item::zdmScaleH || id == item::zdmScaleV) &&
      ModelMaskedType(node.U16(image_node::kUiType)) == kUiNumeric && numeric) {
    const std::int32_t low = numeric.I32(image_numeric::kMinimum), high = numeric.I32(image_numeric::kMaximum);
    if (value < low) return static_cast<void>(ItemDescSetUiValue(context, item, low));
    if (value > high) return static_cast<void>(ItemDescSetUiValue(context, item, high));
  }
  ItemResetToDefault(context, item);
}

namespace {

// The field check at the item's node, found once: its type and option list are read from it,
// as the model's type and option lookups of the item would read them.
std::int32_t CheckFieldAt(ModelItem* item, std::int32_t value, DriverContext* context, ImageRecord node) {
  const auto type = static_cast<std::uint16_t>(node.U16(image_node::kUiType) & 0xFFFFCFFFu);
  if (!ModelIsListType(type)) return TypeCheck(node, value);
  std::int32_t mapped = 0, option = 0;
  if (!MapToOption(context, item, value, &mapped, &option)) return kCheckInvalid;
  ImageRecord list = node.Follow(image_node::kValues);
  if (!node || !list) return mapped != 0 ? kCheckValid : kCheckInvalid;
  if (!ModelIsInOptionList(list, option) || RuleIsOptionHidden(node, option, context)) return kCheckInvalid;
  return kCheckValid;
}

}  // namespace

std::int32_t ItemCheckFieldByNode(ModelItem* item, int id, std::int32_t value, DriverContext* context) {
  return CheckFieldAt(item, value, context, ModelGetItemNode(id, context));
}

std::int32_t ItemCheckFieldValue(int id, std::int32_t value, DriverContext* context) {
  ModelItem* item = nullptr;
  ImageRecord node;
  if (const int unjudged = Describe(context, id, &item, &node)) return unjudged;
  return CheckFieldAt(item, value, context, node) == kCheckValid ? kCheckValid : kCheckInvalid;
}

std::int32_t ItemValidateFieldValue(int id, std::int32_t value, DriverContext* context) {
  ModelItem* item = nullptr;
  ImageRecord node;
  if (const int unjudged = Describe(context, id, &item, &node)) return unjudged;
  if (CheckFieldAt(item, value, context, node) == kCheckValid) return kCheckValid;
  if (HasValueList(item) && (node.U16(image_node::kUiType) & 0x3) != 0) {
    return ItemIsValueListed(context, item, value) ? kCheckValid : kCheckInvalid;
  }
  if (id == item::zdmPresetNo) {
    RepairPresetNo(context, value);
  } else {
    ItemResetToDefault(context, item);
  }
  return kCheckValid;
}

}  // namespace zema
