// Push buttons. A button bound to a rule checks that rule when it is pressed (its alert shows,
// and the alert's action may open a follow-up page); its caption is formatted like a caption's.
// The buttons' own subclass procedure hands every message on to the common one.
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/value_change.h"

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

LRESULT CALLBACK ControlButtonWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  return ControlSubclassProc(window, message, wparam, lparam);
}

}  // namespace zema::ui
