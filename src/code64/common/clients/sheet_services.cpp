/*
 * Reaches the open property sheet through the context's work record, either by calling the sheet's
 * service with its handle or by setting a control's window text, and does nothing when a needed
 * pointer is null.
 */
#include "clients/sheet_services.h"

#include "context/driver_context.h"
#include "items/control_lookup.h"
#include "pages/page_ids.h"
#include "winsim/win32.h"

namespace zema {
bool SheetHasResultCallback(DriverContext* context) {
  return context && context->work && context->work->sheet_service && context->work->sheet_handle;
}

void SheetSetResultOk(DriverContext* context) {
  if (!SheetHasResultCallback(context)) return;
  context->work->sheet_service(context->work->sheet_handle, CPSFUNC_SET_RESULT, 0, CPSUI_OK);
}

void SheetClearNetworkKeyControl(DriverContext* context) {
  if (!context || !context->work) return;
  UiPage* page = PageFind(context, page::ZPD_IDD_ADVANCED);
  if (!page) return;
  UiControl* control = ControlFind(context, page, control::ZPD_IDC_ADVANCED_EDIT_NETWORK_KEY);
  // The control ends up empty only when text_buffer is empty.
  if (control && control->window) SetWindowTextW(control->window, context->work->text_buffer);
}

}  // namespace zema
