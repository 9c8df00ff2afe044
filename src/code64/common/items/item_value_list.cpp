// The value lists of items: stored values on one side, the option ids that the user interface
// shows on the other. Items whose options depend on the sheet's orientation keep the landscape
// options in a second half of their list.
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "tables/model_tables.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "modules/build_features.h"
#include "rules/option_rules.h"

namespace zema {
namespace {

bool FollowsSheetOrientation(int id) { return id == item::zdmNUPType || id == item::zdmDuplexType; }
bool FollowsEffectiveOrientation(int id) { return id == item::zdmPunchType || id == item::zdmStapleType; }

const ItemValueEntry* ChosenHalf(DriverContext* context, const ModelItem* item) {
  if (!item || !item->side || !item->side->values) return nullptr;
  bool landscape = false;
  if (FollowsSheetOrientation(item->id)) {
    landscape = ItemGetValue(context, item::dmOrientation, nullptr) == 2;
  } else if (FollowsEffectiveOrientation(item->id)) {
    landscape = RuleIsEffectiveLandscape(context) == 1;
  }
  const ItemValueEntry* entry = item->side->values;
  if (landscape) {
    while (entry->option != 0) ++entry;
    ++entry;
  }
  return entry;
}

// Which items take part in the small-paper tray aliases. The alias table is empty in this build,
// so no item does and the question is never put to a model.
bool ItemHasTrayAlias(int) { return false; }

bool TrayAliasesApply(const ModelItem* item) {
  return ModelGetTrayAliasTable()->value != 0 && ItemHasTrayAlias(item->id);
}

bool IsTrayItem(int id) {
  return id == item::dmDefaultSource || id == item::wdmFreeSizeTray || id == item::zdmPaperFreeSizeTray ||
         id == item::zdmPrintFreeSizeTray;
}

std::int32_t ApplyTrayAlias(DriverContext* context, const ModelItem* item, std::int32_t option) {
  if (!TrayAliasesApply(item)) return option;
  for (const TrayAliasRow* row = ModelGetTrayAliasTable(); row->value != 0; ++row) {
    if (row->value != option || row->enabling_item == 0) continue;
    if (IsFeatureLevel(2) && IsTrayItem(item->id) && ItemIsTrayLocked(context)) {
      return ItemGetValue(context, item::zdmLockInfoLockSmallPaperTray, nullptr) != 0 ? row->alias : option;
    }
    if (ItemGetValue(context, row->enabling_item, nullptr) != 0) return row->alias;
  }
  return option;
}

// The first entry of the list's chosen half that holds the value and shows an option; null when
// none does.
const ItemValueEntry* ListedEntry(DriverContext* context, const ModelItem* item, std::int32_t value) {
  const ItemValueEntry* entry = ChosenHalf(context, item);
  if (!entry) return nullptr;
  for (; entry->option != 0; ++entry) {
    if (entry->value == value && entry->option != kItemNoOption) return entry;
  }
  return nullptr;
}

}  // namespace

bool ItemUiToValueIsFixed(const ModelItem* item) {
  return item && !FollowsSheetOrientation(item->id) && !FollowsEffectiveOrientation(item->id);
}

std::int32_t ItemValueToUi(DriverContext* context, const ModelItem* item, std::int32_t value) {
  const ItemValueEntry* entry = ListedEntry(context, item, value);
  return entry ? ApplyTrayAlias(context, item, entry->option) : value;
}

std::int32_t ItemUiToValue(DriverContext* context, const ModelItem* item, std::int32_t option) {
  // Option 0 ends every list, so no entry matches it: it stands for itself unless an alias maps it.
  if (option == 0 && item && !TrayAliasesApply(item)) return 0;
  const ItemValueEntry* entry = ChosenHalf(context, item);
  if (!entry) return option;
  if (TrayAliasesApply(item)) {
    for (const TrayAliasRow* row = ModelGetTrayAliasTable(); row->value != 0; ++row) {
      if (row->alias == option) {
        option = row->value;
        break;
      }
    }
  }
  for (; entry->option != 0; ++entry) {
    if (entry->option == option) return entry->value;
  }
  return option;
}

bool ItemIsValueListed(DriverContext* context, const ModelItem* item, std::int32_t value) {
  return ListedEntry(context, item, value) != nullptr;
}

bool ItemListedOption(DriverContext* context, const ModelItem* item, std::int32_t value, std::int32_t* option) {
  const ItemValueEntry* entry = ListedEntry(context, item, value);
  if (!entry) return false;
  *option = ApplyTrayAlias(context, item, entry->option);
  return true;
}

std::int32_t ItemDescGetUiValue(DriverContext* context, const ModelItem* item) {
  return ItemValueToUi(context, item, static_cast<std::int32_t>(ItemDescGetValue(context, item)));
}

std::int32_t ItemGetUiValue(DriverContext* context, int id, ModelItem** found) {
  ModelItem* item = ItemFind(context, id);
  if (found) *found = item;
  return ItemDescGetUiValue(context, item);
}

std::int32_t ItemGetUiValueBySymbol(DriverContext* context, int symbol, ModelItem** found) {
  ModelItem* item = ItemFindBySymbol(context, symbol);
  if (found) *found = item;
  return ItemDescGetUiValue(context, item);
}

std::int32_t ItemGetUiValueOfControl(DriverContext* context, const UiControl* control) {
  return ItemDescGetUiValue(context, control ? control->item : nullptr);
}

std::uint32_t ItemDescSetUiValue(DriverContext* context, ModelItem* item, std::int32_t option) {
  return ItemDescSetValue(context, item, ItemUiToValue(context, item, option));
}

std::uint32_t ItemSetUiValue(DriverContext* context, int id, std::int32_t option) {
  return ItemDescSetUiValue(context, ItemFind(context, id), option);
}

std::uint32_t ItemSetUiValueOfControl(DriverContext* context, const UiControl* control, std::int32_t option) {
  return ItemDescSetUiValue(context, control ? control->item : nullptr, option);
}

}  // namespace zema
