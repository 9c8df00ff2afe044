// The page dialog procedure (see page_dialog.h).
#include "pages/page_dialog.h"

#include "context/driver_context.h"
#include "tables/model_tables.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/module_registry.h"
#include "modules/undo.h"
#include "pages/page_refresh.h"

namespace zema::ui {
namespace {

constexpr int kCloseButton = 8;

constexpr int kHandCursor = 8000, kPressedHandCursor = 8001;

UiControl* ControlOfWindow(UiPage* page, HWND window) {
  for (int i = 0; window && i < page->control_count; ++i)
    if (page->controls[i].window == window) return &page->controls[i];
  return nullptr;
}

void LoadCursors(DriverContext* context) {
  UiWork* work = context->work;
  const auto library = reinterpret_cast<HINSTANCE>(context->language_library);
  if (!work->hand_cursor && library) work->hand_cursor = LoadCursorW(library, MAKEINTRESOURCEW(kHandCursor));
  if (!work->pressed_cursor && library)
    work->pressed_cursor = LoadCursorW(library, MAKEINTRESOURCEW(kPressedHandCursor));
}

BOOL Start(HWND page_window, const PROPSHEETPAGEW* sheet_page) {
  auto* context = sheet_page ? reinterpret_cast<DriverContext*>(sheet_page->lParam) : nullptr;
  SetWindowLongPtrW(page_window, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
  if (!context || !context->work) return TRUE;
  UiPage* page = PageFind(context, LOWORD(reinterpret_cast<ULONG_PTR>(sheet_page->pszTemplate)));
  if (!page) return TRUE;
  page->window = page_window;
  context->current_page = static_cast<std::int16_t>(page->page_id);
  LoadCursors(context);
  // No layout pass runs until the page is whole: the deferred fit runs the first one.
  context->work->page_initialising = 1;
  for (int i = 0; i < page->control_count; ++i) {
    PageBindControl(context, page, &page->controls[i]);
    if (page->controls[i].window) ControlInit(context, page, &page->controls[i]);
  }
  // The page as a whole is offered to the modules once its controls are filled.
  ModuleDispatchControlMessage(context, page->page_id, 0, WM_INITDIALOG, 0, 0);
  PostMessageW(page_window, kMsgPageFit, 0, 0);
  return TRUE;
}

// A numeric edit's alert waited until the edit had let the focus go: shown now, with the
// focus given back to the edit.
void ShowDeferredAlert(DriverContext* context, UiPage* page, WPARAM control_id, LPARAM alert_at) {
  ImageRecord alert{context->image, static_cast<std::uint32_t>(alert_at)};
  ControlShowConflict(context, alert, page->window);
  if (UiControl* control = ControlFindOnPage(page, static_cast<int>(control_id)); control && control->window)
    SetFocus(control->window);
}

// The messages a page hands to its controls: each control with a window (for drawing and
// measuring, the one whose id the message names) until one answers; a colour answer is the
// brush the handler left as the dialog result.
INT_PTR ToControls(DriverContext* context, UiPage* page, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool by_id = message == WM_DRAWITEM || message == WM_MEASUREITEM;
  for (int i = 0; i < page->control_count; ++i) {
    UiControl* control = &page->controls[i];
    if (!control->window || (by_id && control->control_id != LOWORD(wparam))) continue;
    if (ControlOnMessage(context, page, control, message, wparam, lparam) != 1) continue;
    if (message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORSCROLLBAR)
      return GetWindowLongPtrW(page->window, DWLP_MSGRESULT);
    return TRUE;
  }
  return FALSE;
}

void Forget(UiPage* page) {
  page->window = nullptr;
  for (int i = 0; i < page->control_count; ++i) {
    page->controls[i].window = nullptr;
    page->controls[i].saved_procedure = nullptr;
  }
}

}  // namespace

void PageBindControl(DriverContext* context, UiPage* page, UiControl* control) {
  control->alternate_id = control->control_id;
  control->window = page->window ? GetDlgItem(page->window, control->control_id) : nullptr;
  if (control->symbol == 0) return;
  if (!control->item) control->item = ItemFindBySymbol(context, control->symbol);
  if (!control->node) control->node = ModelNodeAddress(ModelFindNodeBySymbol(control->symbol, context));
  // A page's own symbol for a setting may have no node of its own in the model: the control then
  // follows the rules of its item's node, as every other control of that setting does.
  if (!control->node && control->item) control->node = ModelNodeAddress(ModelGetItemNode(control->item->id, context));
}

void PageEndFollowUp(DriverContext* context) {
  if (!context || !context->work) return;
  context->work->follow_up_open = 0;
  context->work->follow_up_node = nullptr;
}

INT_PTR PageOpenSubDialog(DriverContext* context, int, int page_id, HWND owner) {
  if (!context || !context->work) return 0;
  UiPage* page = PageFind(context, page_id);
  if (!page || page->window) return 0;
  PROPSHEETPAGEW sheet_page{};
  sheet_page.dwSize = sizeof sheet_page;
  sheet_page.pszTemplate = MAKEINTRESOURCEW(page_id);
  sheet_page.lParam = reinterpret_cast<LPARAM>(context);
  page->modal = 1;
  // The dialog is the context's current page while it shows (the size fields' limits are those
  // of the page they are on); the page it was opened from is current again afterwards.
  const std::int16_t opened_from = context->current_page;
  context->current_page = static_cast<std::int16_t>(page_id);
  // What the dialog changes is kept only when it closes with a button other than Cancel or No.
  DevmodePushUndo(context);
  const INT_PTR answer = DialogBoxParamW(reinterpret_cast<HINSTANCE>(context->language_library),
                                         MAKEINTRESOURCEW(page_id), owner, PageSheetDialogProc,
                                         reinterpret_cast<LPARAM>(&sheet_page));
  const bool keep = answer > 0 && answer != IDCANCEL && answer != IDNO;
  DevmodePopUndo(context, !keep);
  context->work->sub_dialog_ok = keep ? 1 : 0;
  page->modal = 0;
  context->current_page = opened_from;
  PageEndFollowUp(context);
  return answer < 0 ? 0 : answer;
}

INT_PTR PageSheetDialogProc(HWND page_window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return Start(page_window, reinterpret_cast<const PROPSHEETPAGEW*>(lparam));
  auto* context = reinterpret_cast<DriverContext*>(GetWindowLongPtrW(page_window, DWLP_USER));
  if (!context || !context->work) return FALSE;
  UiPage* page = PageFindByWindow(context, page_window);
  if (!page) return FALSE;
  switch (message) {
    case kMsgPageFit:
      context->work->page_initialising = 0;
      PageRefresh(context, page, 1);
      return TRUE;
    case WM_PAINT:
    case WM_ERASEBKGND:
      PageRefresh(context, page, 0);
      return FALSE;
    case WM_COMMAND: {
      // A module that refuses the dialog's OK (a name it cannot take) keeps the dialog open.
      if (page->modal && LOWORD(wparam) == IDOK) {
        if (ModuleDispatchControlMessage(context, page->page_id, IDOK, message, wparam, lparam)) return TRUE;
        EndDialog(page_window, IDOK);
        return TRUE;
      }
      UiControl* control = ControlFindOnPage(page, LOWORD(wparam));
      if (control) ControlOnCommand(context, page, control, wparam, lparam);
      // A modal page closes with OK, Cancel or its own close button (kept like OK).
      if (page->modal && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == kCloseButton)) {
        EndDialog(page_window, LOWORD(wparam));
        return TRUE;
      }
      return control ? TRUE : FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
      UiControl* control = ControlOfWindow(page, reinterpret_cast<HWND>(lparam));
      if (control) ControlOnMessage(context, page, control, message, wparam, lparam);
      return control ? TRUE : FALSE;
    }
    case kMsgNumberAlert: ShowDeferredAlert(context, page, wparam, lparam); return TRUE;
    case WM_DRAWITEM: {
      // An owner-drawn control is drawn by its page: the modules and then its control type.
      UiControl* control = ControlFindOnPage(page, static_cast<int>(wparam));
      return control && ControlOnMessage(context, page, control, message, wparam, lparam) ? TRUE : FALSE;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lparam);
      if (header && header->code == static_cast<UINT>(PSN_SETACTIVE)) {
        context->current_page = static_cast<std::int16_t>(page->page_id);
        PageRefresh(context, page, 1);
        return FALSE;
      }
      if (!header || header->code != static_cast<UINT>(PSN_APPLY)) return ToControls(context, page, message, wparam, lparam);
      context->work->sheet_accepted = 1;
      SetWindowLongPtrW(page_window, DWLP_MSGRESULT, PSNRET_NOERROR);
      return TRUE;
    }
    case WM_DESTROY: Forget(page); return FALSE;
    case WM_MEASUREITEM:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR: return ToControls(context, page, message, wparam, lparam);
    default:
      // The private messages of the pages (a duplicate name, a focus request) go to the modules.
      if (message >= WM_APP && message <= 0xBFFF)
        return ModuleDispatchControlMessage(context, page->page_id, 0, message, wparam, lparam) ? TRUE : FALSE;
      return FALSE;
  }
}

}  // namespace zema::ui
