// Check boxes and radio buttons. A check box shows whether its item's value is non-zero and a
// click writes the negation; a radio button's control id is the option it stands for, so it is
// checked exactly when the item holds that option, and it cannot clear itself. An item's value
// is shown as its first option that carries it; a dialog whose own buttons offer the same values
// under other ids (the device sheet's rotation beside the rotation of the layout) shows the value
// on the button that carries it there.
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "items/item_access.h"

namespace zema::ui {

INT_PTR ControlCheckRefresh(DriverContext* context, UiPage* page, UiControl* control) {
  if (!page || !page->window) return 0;
  const std::int32_t value = ItemGetUiValueOfControl(context, control);
  CheckDlgButton(page->window, control->control_id, value ? BST_CHECKED : BST_UNCHECKED);
  return 0;
}

INT_PTR ControlCheckCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM, LPARAM) {
  if (!page || !page->window || !control->item) return 0;
  const bool checked = IsDlgButtonChecked(page->window, control->control_id) == BST_CHECKED;
  const std::int32_t value = ItemGetUiValueOfControl(context, control);
  if (checked == (value != 0)) return 0;
  ControlSetValue(context, page, control, checked ? 1 : 0);
  return 1;
}

int ControlCheckClick(DriverContext* context, UiPage* page, UiControl* control, UINT, WPARAM, LPARAM) {
  if (!control->item) return 0;
  ControlSetValue(context, page, control, ItemGetUiValueOfControl(context, control) ? 0 : 1);
  return 1;
}

namespace {

// Whether the radio button's item holds the option it stands for: the option the item's value is
// shown as, or, when no button of the page stands for that option, the same value.
bool RadioHolds(DriverContext* context, UiPage* page, const UiControl* control) {
  const auto shown = static_cast<std::uint16_t>(ItemGetUiValueOfControl(context, control));
  if (shown == control->control_id) return true;
  if (!control->item || ControlFindOnPage(page, shown)) return false;
  const auto value = static_cast<std::int32_t>(ItemDescGetValue(context, control->item));
  return value == ItemUiToValue(context, control->item, control->control_id);
}

}  // namespace

INT_PTR ControlRadioRefresh(DriverContext* context, UiPage* page, UiControl* control) {
  if (!page || !page->window) return 0;
  CheckDlgButton(page->window, control->control_id, RadioHolds(context, page, control) ? BST_CHECKED : BST_UNCHECKED);
  return 0;
}

INT_PTR ControlRadioCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM, LPARAM) {
  if (!page || !page->window || !control->item) return 0;
  const bool checked = IsDlgButtonChecked(page->window, control->control_id) == BST_CHECKED;
  const bool holds = RadioHolds(context, page, control);
  if (checked == holds) return 0;
  ControlSetValue(context, page, control, control->control_id);
  return 1;
}

int ControlRadioClick(DriverContext* context, UiPage* page, UiControl* control, UINT, WPARAM, LPARAM) {
  if (!control->item) return 0;
  ControlSetValue(context, page, control, control->control_id);
  return 1;
}

}  // namespace zema::ui
