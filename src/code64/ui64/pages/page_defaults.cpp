// Restore Defaults (see page_defaults.h).
#include "pages/page_defaults.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "devmode/devmode_merge.h"
#include "devmode/private_devmode.h"
#include "controls/control_types.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/module_registry.h"
#include "system/memory.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

constexpr std::string_view kRestoreSuffix = "_BUTTON_DEFAULT";

// The kinds of control through which a person chooses a setting: check boxes, radio buttons,
// lists, combo boxes, text and number fields, sliders.
constexpr std::uint16_t kSettingKinds[] = {22, 41, 42, 43, 47, 48, 49, 61, 62, 63, 82, 84, 85};

bool IsSettingKind(std::uint16_t type) { return std::ranges::find(kSettingKinds, type) != std::end(kSettingKinds); }

// A setting the page shows and a person could change there. The preset chosen is what the page
// starts from, not one of its settings; texts a person typed (names, watermark texts, user names)
// are that person's own, and no default stands in for them.
ModelItem* RestorableItem(DriverContext* context, UiPage* page, UiControl* control) {
  ModelItem* item = control->item;
  if (!item || !IsSettingKind(control->type) || item->id == item::zdmPresetNo || ItemDescTakesText(item)) return nullptr;
  ImageRecord node = ControlNode(context, control);
  if (node && ModelNodeIsHidden(context, node, control->control_id)) return nullptr;
  if (ControlEvalDisabled(context, page, control) == 1) return nullptr;
  return item;
}

// What the page's settings are: the page's own answer, or the settings its modules name.
PageDefaultsQuery AskPage(DriverContext* context, UiPage* page) {
  PageDefaultsQuery query{page, 0, {}, {}};
  ModuleBroadcastEvent(context, kEventPageShowsDefaults, &query);
  return query;
}

template <class Visit>
void ForEachRestorable(DriverContext* context, UiPage* page, const PageDefaultsQuery& query, Visit visit) {
  // Radio buttons and a field with its spin or slider share one item: it is visited once.
  std::vector<const ModelItem*> seen;
  auto once = [&](ModelItem* item) {
    if (!item || std::ranges::find(seen, item) != seen.end()) return true;
    seen.push_back(item);
    return visit(item);
  };
  for (int i = 0; i < page->control_count; ++i) {
    UiControl* control = &page->controls[i];
    // A control that shows a view of settings kept elsewhere is put right by its module once
    // those settings are back.
    if (std::ranges::find(query.views, control->control_id) != query.views.end()) continue;
    if (!once(RestorableItem(context, page, control))) return;
  }
  for (int id : query.settings)
    if (!once(ItemFind(context, id))) return;
}

// The settings a new devmode starts from, built once for the context: the model's default of
// every item, then the fallbacks of the items the model does not describe. They are built in an
// image of their own, and the change marks the writes leave on the items are put back as they were.
std::uint8_t* ModelDefaults(DriverContext* context) {
  UiWork* work = context->work;
  if (!work || !context->items) return nullptr;
  if (work->model_default_devmode) return work->model_default_devmode;
  auto* image = static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetWorkSize()));
  if (!image) return nullptr;
  std::vector<std::uint64_t> states(static_cast<size_t>(context->items->count));
  for (size_t i = 0; i < states.size(); ++i) states[i] = context->items->rows[i].state;
  const std::uint32_t flags = ItemGetChangeFlags(context);
  const auto changed = work->changed;
  DevmodeStampAreaOffsets(image);
  std::uint8_t* working = context->working_devmode;
  context->working_devmode = image;
  DevmodeInitDefaults(context);
  context->working_devmode = working;
  for (size_t i = 0; i < states.size(); ++i) context->items->rows[i].state = states[i];
  ItemForgetChangedRows(context);
  ItemClearChangeFlags(context, ItemGetChangeFlags(context));
  ItemRaiseChangeFlags(context, flags);
  work->changed = changed;
  work->model_default_devmode = image;
  return image;
}

bool AtDefault(DriverContext* context, std::uint8_t* defaults, const ModelItem* item) {
  return ItemDescGetValue(context, item) == ItemDescGetValueIn(defaults, item);
}

}  // namespace

bool PageIsRestoreDefaultsButton(DriverContext* context, const UiControl* control) {
  // A button given a block of steps moves values while it is held; it restores nothing.
  if (!context || !control || control->type != kPushButton || ControlGetParams(control, 5)) return false;
  const ModelSymbol* symbol = ModelFindSymbol(control->symbol);
  if (!symbol || !std::string_view(symbol->name()).ends_with(kRestoreSuffix)) return false;
  // A model transaction of the button's own says what it restores.
  ImageRecord node = ControlNode(context, control);
  ImageRecord rule = node ? node.Follow(image_node::kRule) : ImageRecord{};
  return !rule || !rule.Follow(image_rule::kTransacts);
}

bool PageShowsDefaults(DriverContext* context, UiPage* page) {
  if (!context || !page) return true;
  const PageDefaultsQuery query = AskPage(context, page);
  if (query.answer) return query.answer == kPageAtDefaults;
  std::uint8_t* defaults = ModelDefaults(context);
  if (!defaults) return true;
  bool at_defaults = true;
  ForEachRestorable(context, page, query,
                    [&](ModelItem* item) { return at_defaults = AtDefault(context, defaults, item); });
  return at_defaults;
}

void PageRestoreDefaults(DriverContext* context, UiPage* page) {
  std::uint8_t* defaults = context && page ? ModelDefaults(context) : nullptr;
  if (!defaults) return;
  // A default may bring a setting of the page back into view or into use (the kind of a layout
  // once its on/off box is back, a tray once its option is back): passes go on until one finds
  // nothing left to put back, each asking the page afresh what its settings are.
  constexpr int kPasses = 4;
  for (int pass = 0; pass < kPasses; ++pass) {
    bool wrote = false;
    ForEachRestorable(context, page, AskPage(context, page), [&](ModelItem* item) {
      if (!AtDefault(context, defaults, item)) {
        ItemDescSetValue(context, item, ItemDescGetValueIn(defaults, item));
        wrote = true;
      }
      return true;
    });
    if (!wrote) return;
  }
}

}  // namespace zema::ui
