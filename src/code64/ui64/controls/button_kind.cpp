// Push buttons. A button bound to a rule checks that rule when it is pressed (its alert shows,
// and the alert's action may open a follow-up page); its caption is formatted like a caption's.
// A step button moves the controls its block names by their deltas while it is held. The
// buttons' own subclass procedure hands every message on to the common one.
#include <algorithm>

#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "items/item_access.h"

namespace zema::ui {

INT_PTR ControlButtonInit(DriverContext*, UiPage*, UiControl*) { return 0; }
INT_PTR ControlTwoLineButtonInit(DriverContext*, UiPage*, UiControl*) { return 0; }

INT_PTR ControlButtonCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM) {
  if (HIWORD(wparam) != BN_CLICKED) return 0;
  ImageRecord node = ControlNode(context, control);
  if (!node) return 0;
  ControlResolveNode(context, page, control->node);
  return 1;
}

INT_PTR ControlButtonMessage(DriverContext*, UiPage*, UiControl*, UINT, WPARAM, LPARAM) { return 0; }

int ControlApplyStepDeltas(DriverContext* context, UiPage* page, UiControl* button) {
  const auto* block = reinterpret_cast<const ControlStepBlock*>(ControlGetParams(button, 5));
  if (!block || !block->entries) return 1;
  for (int i = 0; i < block->count; ++i) {
    UiControl* target = ControlFindOnPage(page, block->entries[i].control_id);
    std::int32_t minimum = 0, maximum = 0;
    if (!target || !target->item || !ControlNumberLimits(context, target, &minimum, &maximum)) continue;
    const std::int64_t value = static_cast<std::int64_t>(ItemGetUiValueOfControl(context, target)) + block->entries[i].delta;
    ItemSetUiValueOfControl(context, target, static_cast<std::int32_t>(std::clamp<std::int64_t>(value, minimum, maximum)));
  }
  return 1;
}

LRESULT CALLBACK ControlButtonWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ControlSubclassProc(window, message, wparam, lparam);
}

}  // namespace zema::ui
