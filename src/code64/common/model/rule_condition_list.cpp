#include "model/rule_condition_list.h"

#include "items/item_access.h"
#include "winsim/types.h"

namespace zema {
namespace {

struct CodeRange {
  uint32_t first_code;
  int first_item;
};
constexpr CodeRange kCodeRanges[] = {{10014, 246}, {10046, 278}, {10078, 310}, {10290, 414}, {10322, 481}};
constexpr uint32_t kCodesPerRange = 32;

constexpr uint32_t kJoinNext = 2;

}  // namespace

int RuleConditionCodeItem(uint32_t code) {
  for (const auto& range : kCodeRanges) {
    if (code >= range.first_code && code - range.first_code < kCodesPerRange) {
      return range.first_item + static_cast<int>(code - range.first_code);
    }
  }
  return 0;
}

int RuleEvalConditionList(DriverContext* context, const ConditionListEntry* list) {
  BOOL result = TRUE;
  for (const ConditionListEntry* entry = list; entry != nullptr;) {
    int item = RuleConditionCodeItem(entry->code);
    if (item == 0) {
      entry = entry->next;
      continue;
    }
    const bool holds = static_cast<uint32_t>(ItemGetValue(context, item, nullptr)) == entry->value;
    const ConditionListEntry* reached = entry;
    if (holds) {
      if ((entry->link & kJoinNext) != 0) {
        entry = entry->next;
        continue;
      }
      // The entry holds: pass over it and the entries after it that end nothing (Link 0) or are
      // joined to their next.
      while (reached != nullptr && (reached->link == 0 || (reached->link & kJoinNext) != 0)) reached = reached->next;
      if (reached == nullptr) return TRUE;
      result = TRUE;
    } else {
      // The entry fails: pass over the entries joined to their next; the list fails unless the
      // entry reached has a Link of 0.
      while (reached != nullptr && (reached->link & kJoinNext) != 0) reached = reached->next;
      if (reached == nullptr || reached->link != 0) return FALSE;
      result = FALSE;
    }
    entry = reached->next;
  }
  return result;
}

}  // namespace zema
