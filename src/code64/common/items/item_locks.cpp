/*
 * Answers whether the administrator has locked a setting, either through a lock bit or for one
 * dialog control. The named queries read one item each through ItemIsOn and keep no state.
 * ControlIsLocked goes from the most specific source to the least: the option's lock program, the
 * rule's, then the control's lock item.
 */
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"

namespace zema {
namespace {

// The lock bits of the administrator: the first group 10418-10425, the second 10426-10433.
constexpr int kFirstLockBit = 10418, kLastLockBit = 10433;

}  // namespace

// The two groups have consecutive ids, so one inclusive loop covers all 16 bits and stops at the
// first that is on.
bool ItemIsAnyLockSet(DriverContext* context) {
  for (int id = kFirstLockBit; id <= kLastLockBit; ++id) {
    if (ItemIsOn(context, id)) return true;
  }
  return false;
}

bool ItemIsLockOn(DriverContext* context) { return ItemIsOn(context, item::zdmLockInfoLockInfo); }
bool ItemIsDefaultLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock000InfoBitDefault); }
bool ItemIsTrayLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock000InfoBitTray); }
bool ItemIsMediaLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock000InfoBitMedia); }
bool ItemIsNupKindLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock000InfoBitNupKind); }
bool ItemIsNupKindAllLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock000InfoBitNupKindAll); }
bool ItemIsDuplexLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock000InfoBitDuplex); }
bool ItemIsPrintTypeLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock000InfoBitPrintType); }
bool ItemIsResolutionLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock000InfoBitResolution); }
bool ItemIsColorLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock001InfoBitColor); }
bool ItemIsHeaderFooterLocked(DriverContext* context) { return ItemIsOn(context, item::zdmLock001InfoBitHeaderFooter); }

// A null control, or one whose lock_string is 0, counts as unlocked before its rule or lock item
// is looked at.
bool ControlIsLocked(DriverContext* context, const UiControl* control) {
  if (!control || !IsFeatureLevel(2) || control->lock_string == 0) return false;
  ImageRecord node = ControlNode(context, control);
  ImageRecord rule = node.Follow(image_node::kRule);
  if (rule) {
    // The option's own lock program decides before the rule's.
    ImageRecord entry = RuleFindOptionEntry(rule, control->control_id);
    if (entry && entry.Follow(image_item_rule::kLockProgram)) {
      return RuleIsOptionLocked(node, control->control_id, context);
    }
    // An option entry without a program of its own ends up here; 0 is passed in place of an option
    // id.
    if (rule.Follow(image_rule::kLockProgram)) return RuleIsOptionLocked(node, 0, context);
  }
  // Reached only when neither program exists, so a program that answers unlocked is not overridden
  // by the item.
  return control->lock_item != 0 && ItemIsOn(context, control->lock_item);
}

}  // namespace zema
