// Preset lists: every control bound to the selected preset, its name or the manager's list is
// initialised again (its module fills it) and shows its value.
#include "pages/preset_lists.h"

#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "storage/user_list_presets.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

constexpr int kPages[] = {1001, 1002, 1003, 1004, 1005, 1007, 1042, 4016, 4030, 4036};

bool IsPresetControl(const UiControl& control) {
  if (!control.item) return false;
  const int id = control.item->id;
  return id == item::zdmPresetNo || id == item::wdmPresetName || id == kManagerListItem;
}

}  // namespace

void PageDropPreset(DriverContext* context) {
  if (!context || !context->work) return;
  const std::int32_t selected = ItemGetUiValue(context, item::zdmPresetNo, nullptr);
  if (selected < kFirstPreset || selected > kLastPreset) return;
  ItemSetUiValue(context, item::zdmPresetNo, kNoPreset);
  PresetApply(context, -1);
}

void PageRefreshPresetLists(DriverContext* context) {
  if (!context || !ContextPages(context)) return;
  for (int page_id : kPages) {
    UiPage* page = PageFind(context, page_id);
    if (!page || !page->window) continue;
    for (int i = 0; i < page->control_count; ++i) {
      UiControl* control = &page->controls[i];
      if (!control->window || !IsPresetControl(*control)) continue;
      ControlInit(context, page, control);
      ControlRefresh(context, page, control);
    }
  }
}

}  // namespace zema::ui
