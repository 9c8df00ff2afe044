// Until the property sheets are built, every sheet entry answers that it did not handle the call.
#include "sheets/sheet_entries.h"

namespace zema::ui {
namespace {

LONG NotHandled() {
  SetLastError(ERROR_NOT_SUPPORTED);
  return -1;
}

}  // namespace

LONG UiDocumentPropertySheets(PPROPSHEETUI_INFO, LPARAM) { return NotHandled(); }
LONG UiDevicePropertySheets(PPROPSHEETUI_INFO, LPARAM) { return NotHandled(); }
LONG UiDocumentProperties(HWND, HANDLE, PWSTR, PDEVMODEW, PDEVMODEW, DWORD) { return NotHandled(); }
LONG UiAdvancedDocumentProperties(HWND, HANDLE, PWSTR, PDEVMODEW, PDEVMODEW) { return NotHandled(); }
BOOL UiPrinterProperties(HWND, HANDLE) {
  NotHandled();
  return FALSE;
}

}  // namespace zema::ui
