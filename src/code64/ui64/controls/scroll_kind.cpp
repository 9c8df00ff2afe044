// Spin bars, scroll bars, sliders and trackbars: each takes its range from the item's numeric
// record, shows the item's value as its position, and writes the position it is moved to. A
// spin bar of type 23 drives the item of the numeric edit beside it, which is its own item too.
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "items/item_access.h"

namespace zema::ui {
namespace {

// The range of a control without a numeric record: what an up-down control offers by default.
constexpr std::int32_t kDefaultMinimum = 0, kDefaultMaximum = 100;

void Range(DriverContext* context, const UiControl* control, std::int32_t* minimum, std::int32_t* maximum) {
  if (!ControlNumberLimits(context, control, minimum, maximum)) {
    *minimum = kDefaultMinimum;
    *maximum = kDefaultMaximum;
  }
}

// Line and page steps of a kind-3 parameter block, else 1 and 10.
void Steps(const UiControl* control, int* line, int* page) {
  const std::uint16_t* block = ControlGetParams(control, 3);
  *line = block && block[1] ? block[1] : 1;
  *page = block && block[2] ? block[2] : 10;
}

bool IsScroll(UINT message) { return message == WM_VSCROLL || message == WM_HSCROLL; }

INT_PTR Move(DriverContext* context, UiPage* page, UiControl* control, std::int32_t position) {
  std::int32_t minimum = 0, maximum = 0;
  Range(context, control, &minimum, &maximum);
  position = position < minimum ? minimum : position > maximum ? maximum : position;
  if (position == ItemGetUiValueOfControl(context, control)) return 0;
  ControlSetValue(context, page, control, position);
  return 1;
}

// The three kinds of bar differ only in their messages: range, position read and position set
// (whether the new position goes in wParam or lParam).
struct BarMessages {
  UINT set_range, get_position, set_position;
  bool position_in_lparam;
};
constexpr BarMessages kSpinBar{UDM_SETRANGE32, UDM_GETPOS32, UDM_SETPOS32, true};
constexpr BarMessages kScrollBar{SBM_SETRANGE, SBM_GETPOS, SBM_SETPOS, false};

INT_PTR InitBar(DriverContext* context, UiControl* control, const BarMessages& m) {
  if (!control->window) return 0;
  std::int32_t minimum = 0, maximum = 0;
  Range(context, control, &minimum, &maximum);
  SendMessageW(control->window, m.set_range, static_cast<WPARAM>(minimum), maximum);
  return 0;
}

INT_PTR ShowBar(DriverContext* context, UiControl* control, const BarMessages& m) {
  if (!control->window || !control->item) return 0;
  const std::int32_t value = ItemGetUiValueOfControl(context, control);
  if (SendMessageW(control->window, m.get_position, 0, 0) == value) return 0;
  if (m.position_in_lparam)
    SendMessageW(control->window, m.set_position, 0, value);
  else
    SendMessageW(control->window, m.set_position, static_cast<WPARAM>(value), TRUE);
  return 0;
}

}  // namespace

INT_PTR ControlSpinInit(DriverContext* context, UiPage*, UiControl* control) {
  return InitBar(context, control, kSpinBar);
}

INT_PTR ControlSpinRefresh(DriverContext* context, UiPage*, UiControl* control) {
  // A spin bar writes its position into the edit beside it: while a person types there, the bar
  // waits until the edit lets the focus go.
  if (control->window && GetFocus() &&
      GetFocus() == reinterpret_cast<HWND>(SendMessageW(control->window, UDM_GETBUDDY, 0, 0)))
    return 0;
  return ShowBar(context, control, kSpinBar);
}

INT_PTR ControlSpinMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                           LPARAM lparam) {
  if (!IsScroll(message) || !control->item || !ControlIsMessageFrom(wparam, lparam, control->window)) return 0;
  if (LOWORD(wparam) == SB_ENDSCROLL) return 0;
  return Move(context, page, control, static_cast<std::int32_t>(SendMessageW(control->window, UDM_GETPOS32, 0, 0)));
}

INT_PTR ControlScrollInit(DriverContext* context, UiPage*, UiControl* control) {
  return InitBar(context, control, kScrollBar);
}

INT_PTR ControlScrollRefresh(DriverContext* context, UiPage*, UiControl* control) {
  return ShowBar(context, control, kScrollBar);
}

INT_PTR ControlSliderRefresh(DriverContext* context, UiPage* page, UiControl* control) {
  ControlScrollRefresh(context, page, control);
  if (control->window) InvalidateRect(control->window, nullptr, FALSE);
  return 0;
}

INT_PTR ControlScrollMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                             LPARAM lparam) {
  if (!IsScroll(message) || !control->item || !ControlIsMessageFrom(wparam, lparam, control->window)) return 0;
  int line = 1, step = 10;
  Steps(control, &line, &step);
  std::int32_t position = ItemGetUiValueOfControl(context, control);
  switch (LOWORD(wparam)) {
    case SB_LINELEFT: position -= line; break;
    case SB_LINERIGHT: position += line; break;
    case SB_PAGELEFT: position -= step; break;
    case SB_PAGERIGHT: position += step; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = static_cast<std::int16_t>(HIWORD(wparam)); break;
    case SB_LEFT: position = INT32_MIN; break;
    case SB_RIGHT: position = INT32_MAX; break;
    default: return 0;
  }
  return Move(context, page, control, position);
}

INT_PTR ControlTrackbarInit(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window) return 0;
  std::int32_t minimum = 0, maximum = 0;
  Range(context, control, &minimum, &maximum);
  SendMessageW(control->window, TBM_SETRANGEMIN, FALSE, minimum);
  SendMessageW(control->window, TBM_SETRANGEMAX, TRUE, maximum);
  return 0;
}

INT_PTR ControlTrackbarRefresh(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !control->item) return 0;
  const std::int32_t value = ItemGetUiValueOfControl(context, control);
  if (SendMessageW(control->window, TBM_GETPOS, 0, 0) != value) SendMessageW(control->window, TBM_SETPOS, TRUE, value);
  return 0;
}

INT_PTR ControlTrackbarMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                               WPARAM wparam, LPARAM lparam) {
  if (!IsScroll(message) || !control->item || !ControlIsMessageFrom(wparam, lparam, control->window)) return 0;
  if (LOWORD(wparam) == SB_ENDSCROLL) return 0;
  return Move(context, page, control, static_cast<std::int32_t>(SendMessageW(control->window, TBM_GETPOS, 0, 0)));
}

}  // namespace zema::ui
