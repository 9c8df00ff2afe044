// The dispatch operations of the control-type table: each offers its event to the feature
// modules (the built-in page hook, then the modules in order) and, when none handled it, calls
// the handler of the control's type. A handled command or message makes the page relayout.
#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "modules/module_registry.h"

namespace zema::ui {
namespace {

// Events arrive at two levels. ControlOnCommand and ControlOnMessage are the outer one, with the
// offer to the modules and the layout request; ControlCommand, ControlMessage and ControlClick go
// straight to the row of the control's type and do neither. ControlInit ties a window to its
// record and puts the type's window procedure in place. A missing control, row or handler answers
// 0, which means not handled. The lookups by id return pointers into the page's own control array,
// so they last only as long as that array.
INT_PTR OfferToModules(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                       LPARAM lparam) {
  return ModuleDispatchControlMessage(context, page ? page->page_id : 0, control->control_id, message, wparam, lparam);
}

// The message is posted, not sent, so the layout does not run inside the handler that asked for
// it.
void RequestLayout(UiPage* page) {
  if (page && page->window) PostMessageW(page->window, WM_PAINT, 0, 0);
}

// Only the value 1 in the low two bits counts as hidden: a state of 5 is hidden, a state of 3 is
// not.
bool IsHidden(const UiControl* control) { return (control->state & 3) == 1; }

}  // namespace

INT_PTR ControlInit(DriverContext* context, UiPage* page, UiControl* control) {
  if (!control) return 0;
  // A module that answers 1 takes over the whole start: the window then keeps its own procedure
  // and the type's init is not called.
  if (OfferToModules(context, page, control, WM_INITDIALOG, 0, 0) == 1) return 0;
  const ControlTypeEntry* row = ControlFindType(control->type);
  if (!row) return 0;
  // The test of saved_procedure keeps a second start from recording the driver's own procedure as
  // the one it replaced.
  if (row->window_procedure && !control->saved_procedure && control->window) {
    // The record goes in first: the new procedure finds it on the first message it gets.
    SetWindowLongPtrW(control->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
    control->saved_procedure = reinterpret_cast<void*>(
        SetWindowLongPtrW(control->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(row->window_procedure)));
  }
  return row->init ? row->init(context, page, control) : 0;
}

INT_PTR ControlRefresh(DriverContext* context, UiPage* page, UiControl* control) {
  if (!control) return 0;
  const INT_PTR answer = OfferToModules(context, page, control, WM_PAINT, 0, 0);
  // Only an answer of exactly 1 ends the refresh here; for commands and messages any non-zero
  // answer from the modules does.
  if (answer == 1) return answer;
  const ControlTypeEntry* row = ControlFindType(control->type);
  return row && row->refresh ? row->refresh(context, page, control) : 0;
}

INT_PTR ControlCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam) {
  const ControlTypeEntry* row = control ? ControlFindType(control->type) : nullptr;
  return row && row->command ? row->command(context, page, control, wparam, lparam) : 0;
}

INT_PTR ControlOnCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM lparam) {
  if (!control) return 0;
  INT_PTR result = OfferToModules(context, page, control, WM_COMMAND, wparam, lparam);
  // The modules see the command whatever its id, but the type's handler gets it only when the low
  // word names this control.
  if (!result && LOWORD(wparam) == control->control_id) result = ControlCommand(context, page, control, wparam, lparam);
  if (result) RequestLayout(page);
  return result;
}

INT_PTR ControlMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                       LPARAM lparam) {
  const ControlTypeEntry* row = control ? ControlFindType(control->type) : nullptr;
  if (!row || !row->message) return 0;
  // The subclass procedure handles a press on an owner-painted slider itself.
  if (message == WM_LBUTTONDOWN && row->type == kSlider) return 0;
  return row->message(context, page, control, message, wparam, lparam);
}

INT_PTR ControlOnMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                         LPARAM lparam) {
  if (!control) return 0;
  // This test and the next stand before the offer, so the modules do not hear of a right press on
  // the preset list or of messages to a hidden control either.
  if (message == WM_RBUTTONDOWN && control->control_id == kPresetListId) return 0;
  if (IsHidden(control)) return 0;
  INT_PTR result = OfferToModules(context, page, control, message, wparam, lparam);
  if (!result) result = ControlMessage(context, page, control, message, wparam, lparam);
  // Drawing and colour answers must not start a layout: the layout draws.
  if (result && message != WM_DRAWITEM && message != WM_CTLCOLORLISTBOX && message != WM_CTLCOLORSCROLLBAR)
    RequestLayout(page);
  return result;
}

int ControlClick(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                 LPARAM lparam) {
  const ControlTypeEntry* row = control ? ControlFindType(control->type) : nullptr;
  return row && row->click ? row->click(context, page, control, message, wparam, lparam) : 0;
}

// With a repeated id the first control in the array wins.
UiControl* ControlFindOnPage(UiPage* page, int control_id) {
  if (!page || !page->controls) return nullptr;
  for (int i = 0; i < page->control_count; ++i)
    if (page->controls[i].control_id == control_id) return &page->controls[i];
  return nullptr;
}

HWND ControlGetWindow(UiPage* page, UiControl* control) {
  // The window is looked up on first need and kept in the record. A failed lookup leaves it null,
  // so the next call tries again.
  if (control && !control->window && page && page->window)
    control->window = GetDlgItem(page->window, control->control_id);
  return control ? control->window : nullptr;
}

HWND ControlFindWindow(UiPage* page, int control_id) {
  return ControlGetWindow(page, ControlFindOnPage(page, control_id));
}

INT_PTR ControlSelectByData(DriverContext* context, UiPage* page, int control_id, LPARAM data) {
  UiControl* control = ControlFindOnPage(page, control_id);
  if (!control || !control->window) return 0;
  const LRESULT count = SendMessageW(control->window, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (SendMessageW(control->window, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) != data) continue;
    SendMessageW(control->window, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    // CB_SETCURSEL sends no notification, so the handler is called by hand. 0x10000 has
    // CBN_SELCHANGE (1) in its high word and 0 in its low word; ControlOnCommand would compare
    // that 0 with the control's id, so the call goes to ControlCommand, without modules or layout
    // request.
    return ControlCommand(context, page, control, 0x10000, 0);
  }
  // Without a match the answer is the number of entries, so a list of five gives 5 and the
  // selection stays; an error count of -1 gives 0.
  return count < 0 ? 0 : count;
}

const std::uint16_t* ControlGetParams(const UiControl* control, int kind) {
  if (!control || !control->params) return nullptr;
  const auto* block = static_cast<const std::uint16_t*>(control->params);
  // The first word of a block is its kind. A block of another kind gives null, so a caller reads
  // only the fields of the layout it asked for.
  return block[0] == kind ? block : nullptr;
}

int ControlGetNotifyCode(WPARAM wparam, LPARAM) { return HIWORD(wparam); }

bool ControlIsMessageFrom(WPARAM, LPARAM lparam, HWND window) { return reinterpret_cast<HWND>(lparam) == window; }

}  // namespace zema::ui
