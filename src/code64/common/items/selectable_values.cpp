/*
 * Works out which keyword values of an item can be chosen at the moment. A query finds the item's
 * rule row, then takes the one value an administrator lock pins, or else puts each listed value
 * through its requirement list or a trial on the working devmode, and after that through the lock
 * check. Rule conditions and value requirements share one list walker and differ only in how an
 * entry names its item. A trial writes to the context's working devmode and puts the saved bytes
 * back before answering, so nothing else may use that image meanwhile.
 */
#include "items/selectable_values.h"

#include <cstring>
#include <iterator>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "system/memory.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"

namespace zema {
namespace {

// The row with item 0 pins no item of its own. A lookup for id 0 finds no rule, so collecting
// values never reaches that row.
constexpr LockItemRow kLockItems[] = {
    {item::dmDefaultSource, item::zdmLock000InfoBitTray, item::wdmLock001Info},
    {item::zdmMediaType, item::zdmLock000InfoBitMedia, item::wdmLock002Info},
    {item::zdmNUPPOSTKind, item::zdmLock000InfoBitNupKind, item::wdmLock003Info},
    {0, item::zdmLock000InfoBitNupKindAll, item::wdmLock004Info},
    {item::zdmFuncSelectDuplex, item::zdmLock000InfoBitDuplex, item::wdmLock005Info},
    {item::zdmLockPrnMethod, item::zdmLock000InfoBitPrintType, item::wdmLock006Info},
    {item::zdmLockDstResolutionBoth, item::zdmLock000InfoBitResolution, item::wdmLock007Info},
    {item::dmColor, item::zdmLock001InfoBitColor, item::wdmLock008Info},
};

}  // namespace

// Code 10050 falls in the range from 10046, so it gives 278 + 4 = 282. Code 10110 is in no range
// and gives 0, which makes the list walk pass over the entry.
int RuleConditionCodeItem(int code) {
  static constexpr struct {
    int first_code, first_item;
  } kRanges[] = {{10014, 246}, {10046, 278}, {10078, 310}, {10290, 414}, {10322, 481}};
  for (const auto& range : kRanges) {
    if (code >= range.first_code && code < range.first_code + 32) return range.first_item + code - range.first_code;
  }
  return 0;
}

namespace {

int ItemOfId(int id) { return id; }

// Connective bit 1 joins an entry to the next as one more thing that must hold.
constexpr std::uint32_t kAlsoNext = 2;

// The walk shared by both list forms: an entry holds when its item has the entry's value.
bool WalkList(DriverContext* context, const SettingLink* entry, int (*item_of)(int)) {
  // Connective 0 offers the next entry as an alternative, and any other value without bit 1 closes
  // a group; all groups must hold. With connectives A 2, B 0, C 1, D 0 the list reads ((A and B)
  // or C) and D: if A fails, B is skipped and C is tried; once C holds, the walk goes on to D,
  // which decides. An empty list holds.
  bool result = true;
  while (entry) {
    const int item = item_of(entry->item);
    if (item == 0) {
      entry = entry->next;
      continue;
    }
    if (ItemGetValue(context, item, nullptr) == entry->value) {
      if (entry->connective & kAlsoNext) {
        entry = entry->next;
        continue;
      }
      while (entry && (entry->connective == 0 || (entry->connective & kAlsoNext))) entry = entry->next;
      if (!entry) return true;
      result = true;
    } else {
      while (entry && (entry->connective & kAlsoNext)) entry = entry->next;
      // The failed chain's last entry decides: only connective 0 leaves an alternative to try, so
      // a closed group or the end of the list fails the whole list.
      if (!entry || entry->connective != 0) return false;
      result = false;
    }
    entry = entry->next;
  }
  return result;
}

int ValueCount(const OptionValueList* list) {
  if (!list) return 0;
  return SysIsBuildFeatureOn(23) ? ModelGetOptionValueCount(list) : static_cast<int>(list->count);
}

// The value a set administrator lock pins the item to, when the list has it.
const OptionValue* LockedValue(DriverContext* context, int id, const OptionValueList* list, int count) {
  if (!IsFeatureLevel(2)) return nullptr;
  for (const LockItemRow& row : kLockItems) {
    // Only a lock that is on pins the item: the locked value item always holds some value (the
    // tray lock's is the default tray), so reading it without the bit offered one tray alone.
    if (row.item != id || row.lock_bit_item == 0 || ItemGetValue(context, row.lock_bit_item, nullptr) == 0) continue;
    std::int64_t pinned = ItemGetValue(context, row.locked_value_item, nullptr);
    // With this feature on, a pinned colour value other than 1 or 2 is looked up as 2, so a stored
    // 0 still pins the item to a listed value.
    if (SysIsBuildFeatureOn(19) && id == item::dmColor && pinned != 1 && pinned != 2) pinned = 2;
    for (int i = 0; i < count; ++i) {
      if (list->values[i].value == pinned) return &list->values[i];
    }
  }
  return nullptr;
}

int Collect(DriverContext* context, int id, bool skip_off, int capacity, std::int64_t* values, int* count) {
  if (count) *count = 0;
  const ItemValueRule* rule = ItemFindValueRule(context, id, kRuleUseDocument);
  if (!rule || !rule->values) return 0;
  const int total = ValueCount(rule->values);
  if (total <= 0) return 0;
  auto* kept = static_cast<std::int64_t*>(MemAllocZero(sizeof(std::int64_t) * static_cast<std::size_t>(total)));
  if (!kept) return -1;
  int n = 0;
  // A pinned value is the whole answer: neither its off flag nor its requirements are consulted.
  // If the lock's value is not in the list, the values are filtered as if nothing were pinned.
  if (const OptionValue* pinned = LockedValue(context, id, rule->values, total)) {
    kept[n++] = pinned->value;
  } else {
    for (int i = 0; i < total; ++i) {
      const OptionValue& value = rule->values->values[i];
      if (skip_off && (value.flags & kOptionValueOff)) continue;
      if (ItemIsOptionSelectable(context, rule, &value)) kept[n++] = value.value;
    }
  }
  int result = 0;
  if (n > 0) {
    if (count) *count = n;
    // Values are copied all or none. With five selectable values and room for three, the count
    // says 5 and the buffer stays untouched, so the caller can retry with enough room.
    if (!values || capacity < n) {
      result = 1;
    } else {
      for (int i = 0; i < n; ++i) values[i] = kept[i];
    }
  }
  MemFree(kept);
  return result;
}

// Rule kind bit 3: the value is tried on the driver devmode, and it is selectable when the
// settings it implies still stand after the derived items were recomputed.
constexpr std::uint32_t kRuleTrialApply = 0x8;
constexpr int kMaxTrialPairs = 20;

// Without a working devmode or memory for the snapshot the value counts as not selectable. Past
// those checks there must be no return before the restore, or the trial settings would stay in the
// devmode.
bool SurvivesTrialApply(DriverContext* context, const ItemValueRule* rule, const OptionValue* value) {
  std::uint8_t* image = context ? context->working_devmode : nullptr;
  if (!image) return false;
  const std::uint32_t size = DevmodeGetSize();
  auto* saved = static_cast<std::uint8_t*>(MemAllocZero(size));
  if (!saved) return false;
  std::memcpy(saved, image, size);
  // An off value is not written itself, but the settings it implies below still are.
  if ((value->flags & kOptionValueOff) == 0 && rule->item <= 745) ItemSetValue(context, rule->item, value->value);
  SettingLink pairs[kMaxTrialPairs];
  int n = 0;
  for (const SettingLink* link = value->implies; link; link = link->next) {
    ItemSetValue(context, link->item, link->value);
    if (n < kMaxTrialPairs) pairs[n++] = *link;
  }
  ItemRefreshDerived(context);
  bool stands = true;
  // The comparison has to follow the refresh, which may have changed an implied setting. Two links
  // that give one item different values can't both stand, so such a value is refused; a value that
  // implies nothing passes.
  for (int i = n - 1; i >= 0 && stands; --i) stands = ItemGetValue(context, pairs[i].item, nullptr) == pairs[i].value;
  std::memcpy(image, saved, size);
  MemFree(saved);
  return stands;
}

}  // namespace

const LockItemRow* LockGetItemTable() { return kLockItems; }
int LockGetItemTableCount() { return static_cast<int>(std::size(kLockItems)); }

bool RuleEvalConditionList(DriverContext* context, const SettingLink* list) { return WalkList(context, list, RuleConditionCodeItem); }

bool ItemValueRequirementsHold(DriverContext* context, const SettingLink* list) {
  return WalkList(context, list, ItemOfId);
}

const ItemValueRule* ItemFindValueRule(DriverContext* context, int id, std::uint32_t mask) {
  const ItemValueRuleTable* table = ModelGetOptionTable(context);
  if (!table || id == 0) return nullptr;
  const int count = SysIsBuildFeatureOn(23) ? ModelGetOptionTableCount(context) : static_cast<int>(table->count);
  for (int i = 0; i < count; ++i) {
    const ItemValueRule& rule = table->rows[i];
    if (rule.item != id) continue;
    // Only the first row of the item is looked at.
    if ((rule.use_mask & mask) == 0) return nullptr;
    // The conditions are tested whenever the row carries the printer bit, even if the caller's
    // mask asked for another use.
    if ((rule.use_mask & kRuleUsePrinter) && rule.conditions && !RuleEvalConditionList(context, rule.conditions)) {
      return nullptr;
    }
    return &rule;
  }
  return nullptr;
}

bool ItemIsOptionSelectable(DriverContext* context, const ItemValueRule* rule, const OptionValue* value) {
  if (!rule || !value) return false;
  // The trial replaces the requirement list, which is not read for such a rule; the lock check
  // applies either way.
  if (rule->kind & kRuleTrialApply) {
    if (!SurvivesTrialApply(context, rule, value)) return false;
  } else if (!ItemValueRequirementsHold(context, value->requires_)) {
    return false;
  }
  return LockAllowsOption(context, rule, value);
}

bool LockAllowsOption(DriverContext* context, const ItemValueRule* rule, const OptionValue* value) {
  if (!IsFeatureLevel(2) || !ItemIsAnyLockSet(context) || rule->item != item::zdmNUPType ||
      !ItemIsNupKindLocked(context)) {
    return true;
  }
  // Under this lock 0 is refused even when all kinds are locked. Otherwise the value of the first
  // implied setting must equal the locked kind: with 2 locked, a value whose first link sets 1 is
  // refused.
  if (value->value == 0) return false;
  if (ItemIsNupKindAllLocked(context)) return true;
  if (!value->implies) return true;
  return value->implies->value == ItemGetValue(context, item::wdmLock003Info, nullptr);
}

int ItemGetSelectableValues(DriverContext* context, int id, int capacity, std::int64_t* values, int* count) {
  return Collect(context, id, false, capacity, values, count);
}

bool ItemHasSelectableValues(DriverContext* context, int id) {
  int count = 0;
  // No buffer is passed, so a result of 1 is expected here and only the count matters.
  Collect(context, id, true, 0, nullptr, &count);
  return count > 0;
}

}  // namespace zema
