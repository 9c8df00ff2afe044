// Spin bars, scroll bars, sliders and trackbars: each takes its range from the item's numeric
// record and shows the item's value as its position. A spin bar beside a numeric edit stores
// what it is moved to without running the rules (the edit runs them when it lets the focus go)
// and has the edit show the value; a scroll bar or slider stores its position through the
// value change, so the rules run at once; a trackbar stores its thumb's position. A slider
// may run backwards when a feature module says so, and is painted by the driver.
#include "controls/control_drawing.h"
#include "controls/control_kinds.h"
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "items/item_access.h"
#include "items/item_units.h"
#include "modules/module_registry.h"
#include "pages/page_helpers.h"
#include "pages/page_refresh.h"
#include "pages/picture_theme.h"

namespace zema::ui {
namespace {

constexpr int kEventSpinPosition = 43, kEventSpinRange = 46, kEventSliderReversed = 58;

// A spin beside a size edit steps the size in the unit the edit shows: its position and range
// are user units, not the stored value.
bool SpinIsMeasure(UiPage* page, const UiControl* control) {
  if (ControlIsMeasure(control)) return true;
  const UiControl* edit = page && control->linked_control ? ControlFindOnPage(page, control->linked_control) : nullptr;
  return edit && ControlIsMeasure(edit);
}

struct SpinRangeEvent {
  UiControl* control;
  std::int32_t maximum, minimum;
  std::int32_t answered;
};
struct SpinPositionEvent {
  UiControl* control;
  std::int32_t position;
};
struct ReversedEvent {
  const UiControl* control;
  std::int32_t reversed;
};

// The record's range, in the user's unit for a size field; `fallback` without a record.
void RecordRange(DriverContext* context, const UiControl* control, bool measure, std::int32_t fallback_low,
                 std::int32_t fallback_high, std::int32_t* low, std::int32_t* high) {
  if (measure ? ItemGetControlRange(context, control, low, high)
                         : ControlNumberLimits(context, control, low, high))
    return;
  *low = fallback_low;
  *high = fallback_high;
}

void DisableIfOff(const UiControl* control) {
  if (ControlIsDisabled(control) && control->window && IsWindowEnabled(control->window)) EnableWindow(control->window, FALSE);
}

// Line and page steps: the parameter block's when it names a picture, else the kind's defaults.
void Steps(const UiControl* control, int default_page, int* line, int* page) {
  const std::uint16_t* block = ControlGetParams(control, 3);
  const bool own = block && block[3] != 0;
  *line = own ? block[1] : 1;
  *page = own ? block[2] : default_page;
}

bool IsFromControl(UINT message, UINT expected, LPARAM lparam, const UiControl* control) {
  return message == expected && control->window && reinterpret_cast<HWND>(lparam) == control->window;
}

std::int32_t Clamp(std::int32_t value, std::int32_t low, std::int32_t high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

bool ControlSliderReversed(DriverContext* context, const UiControl* control) {
  ReversedEvent event{control, 0};
  ModuleBroadcastEvent(context, kEventSliderReversed, &event);
  return event.reversed != 0;
}

INT_PTR ControlSpinInit(DriverContext* context, UiPage* page, UiControl* control) {
  if (!control->window) return 0;
  std::int32_t low = 0, high = 0;
  RecordRange(context, control, SpinIsMeasure(page, control), -100, 100, &low, &high);
  SpinRangeEvent event{control, high, low, 0};
  ModuleBroadcastEvent(context, kEventSpinRange, &event);
  if (event.answered == 1) low = event.minimum, high = event.maximum;
  SendMessageW(control->window, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
  ControlRefresh(context, page, control);
  return 0;
}

INT_PTR ControlSpinRefresh(DriverContext* context, UiPage* page, UiControl* control) {
  if (!control->window || !control->item) return 0;
  DisableIfOff(control);
  // While a person types into the edit beside it, the bar waits until the edit lets the focus go.
  if (GetFocus() && GetFocus() == reinterpret_cast<HWND>(SendMessageW(control->window, UDM_GETBUDDY, 0, 0))) return 0;
  std::int32_t position = ItemGetUiValueOfControl(context, control);
  if (SpinIsMeasure(page, control)) {
    std::int32_t low = 0, high = 0, shown_low = 0, shown_high = 0;
    RecordRange(context, control, true, -100, 100, &low, &high);
    SendMessageW(control->window, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&shown_low), reinterpret_cast<LPARAM>(&shown_high));
    if (low != shown_low || high != shown_high) SendMessageW(control->window, UDM_SETRANGE32, static_cast<WPARAM>(low), high);
    position = ItemGetUserUnits(context, 0, position);
  }
  if (SendMessageW(control->window, UDM_GETPOS32, 0, 0) != position) SendMessageW(control->window, UDM_SETPOS32, 0, position);
  return 0;
}

INT_PTR ControlSpinMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                           LPARAM lparam) {
  if (!IsFromControl(message, WM_VSCROLL, lparam, control) || !control->item || ControlIsDisabled(control)) return 0;
  int line = 1, step = 0;
  Steps(control, 0, &line, &step);
  std::int32_t position = static_cast<std::int32_t>(SendMessageW(control->window, UDM_GETPOS32, 0, 0));
  switch (LOWORD(wparam)) {
    case SB_LINEUP: position += line; break;
    case SB_LINEDOWN: position -= line; break;
    case SB_PAGEUP: position += step; break;
    case SB_PAGEDOWN: position -= step; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = static_cast<std::int16_t>(HIWORD(wparam)); break;
    default: break;
  }
  std::int32_t low = 0, high = 0;
  SendMessageW(control->window, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  position = Clamp(position, std::min(low, high), std::max(low, high));
  std::int32_t value = position;
  if (SpinIsMeasure(page, control)) {
    SpinPositionEvent event{control, position};
    ModuleBroadcastEvent(context, kEventSpinPosition, &event);
    value = ItemSetUserUnits(context, 0, position);
  }
  ItemDescSetUiValue(context, control->item, value);
  if (UiControl* edit = ControlFindOnPage(page, control->linked_control); edit && edit->window)
    PostMessageW(edit->window, WM_PAINT, 0, 0);
  PageMarkChanged(page);
  return 1;
}

INT_PTR ControlScrollInit(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window) return 0;
  std::int32_t low = 0, high = 0;
  RecordRange(context, control, ControlIsMeasure(control), 0, 200, &low, &high);
  SCROLLINFO info{sizeof info, SIF_RANGE, low, high, 0, 0, 0};
  SendMessageW(control->window, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&info));
  SendMessageW(control->window, SBM_ENABLE_ARROWS, ESB_ENABLE_BOTH, 0);
  if (control->type == kSlider) ResSwitchThemeOff(control->window);
  return 1;
}

INT_PTR ControlScrollRefresh(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !control->item) return 0;
  SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(ItemGetUiValueOfControl(context, control)), TRUE);
  DisableIfOff(control);
  return 0;
}

INT_PTR ControlSliderRefresh(DriverContext* context, UiPage* page, UiControl* control) {
  if (!control->window || !control->item) return 0;
  std::int32_t position = ItemGetUiValueOfControl(context, control);
  const bool reversed = ControlSliderReversed(context, control);
  if (reversed) {
    int low = 0, high = 0;
    SendMessageW(control->window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    position = Clamp(high - position, low, high);
  }
  SendMessageW(control->window, SBM_SETPOS, static_cast<WPARAM>(position), TRUE);
  DisableIfOff(control);
  ControlPaintSlider(context, page, control, reversed ? 1 : 0);
  return 0;
}

INT_PTR ControlScrollMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                             LPARAM lparam) {
  if (message == WM_CTLCOLORSCROLLBAR) {
    const std::uint16_t* block = ControlGetParams(control, 3);
    if (control->type != kSlider || !block || !block[3] || reinterpret_cast<HWND>(lparam) != control->window) return 0;
    if (page && page->window)
      SetWindowLongPtrW(page->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(GetStockObject(NULL_BRUSH)));
    return 1;
  }
  if (!IsFromControl(message, WM_HSCROLL, lparam, control) || !control->item || ControlIsDisabled(control)) return 0;
  int line = 1, step = 10;
  Steps(control, 10, &line, &step);
  std::int32_t position = static_cast<std::int32_t>(SendMessageW(control->window, SBM_GETPOS, 0, 0));
  switch (LOWORD(wparam)) {
    case SB_LINELEFT: position -= line; break;
    case SB_LINERIGHT: position += line; break;
    case SB_PAGELEFT: position -= step; break;
    case SB_PAGERIGHT: position += step; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = static_cast<std::int16_t>(HIWORD(wparam)); break;
    // Home and End move a bar by one, not to the end of its range.
    case SB_LEFT: position -= 1; break;
    case SB_RIGHT: position += 1; break;
    default: break;
  }
  int low = 0, high = 0;
  SendMessageW(control->window, SBM_GETRANGE, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  position = Clamp(position, low, high);
  const std::int32_t value =
      control->type == kSlider && ControlSliderReversed(context, control) ? high - position : position;
  ControlSetValue(context, page, control, value);
  PageRefresh(context, page, 0);
  return 1;
}

INT_PTR ControlTrackbarInit(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window) return 0;
  std::int32_t low = 0, high = 0;
  RecordRange(context, control, ControlIsMeasure(control), 0, 200, &low, &high);
  SendMessageW(control->window, TBM_SETRANGE, FALSE, MAKELONG(static_cast<WORD>(low), static_cast<WORD>(high)));
  if (control->item)
    SendMessageW(control->window, TBM_SETPOS, TRUE, ItemGetUiValueOfControl(context, control));
  return 1;
}

INT_PTR ControlTrackbarRefresh(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window || !control->item) return 0;
  SendMessageW(control->window, TBM_SETPOS, TRUE, ItemGetUiValueOfControl(context, control));
  return 0;
}

INT_PTR ControlTrackbarMessage(DriverContext* context, UiPage*, UiControl* control, UINT message, WPARAM,
                               LPARAM lparam) {
  if (!IsFromControl(message, WM_HSCROLL, lparam, control) || !control->item) return 0;
  ItemDescSetUiValue(context, control->item, static_cast<std::int32_t>(SendMessageW(control->window, TBM_GETPOS, 0, 0)));
  return 1;
}

}  // namespace zema::ui
