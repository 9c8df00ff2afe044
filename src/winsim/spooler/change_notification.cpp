// Change notifications of printers, over the machine's store change count (see
// sync/store_change_notice.h): a write to the spooler's store (a printer's record, data or
// default devmode, a driver, a form), by any process, signals every printer's notification.
#include "internal/faults.h"
#include "spooler/handle.h"
#include "sync/store_change_notice.h"
#include "winsim/change_notifications.h"
#include "winsim/errors.h"
#include "winsim/handles.h"

namespace {

constexpr DWORD kPrinterChangeFilters = PRINTER_CHANGE_PRINTER | PRINTER_CHANGE_FORM | PRINTER_CHANGE_PRINTER_DRIVER;

}  // namespace

WINSIM_API HANDLE WINAPI FindFirstPrinterChangeNotification(HANDLE hPrinter, DWORD fdwFilter, DWORD /*fdwOptions*/,
                                                            LPVOID pPrinterNotifyOptions) {
  if (!winsim::spooler::GetPrinterHandle(hPrinter)) return INVALID_HANDLE_VALUE;
  if (pPrinterNotifyOptions) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  // Only the changes a write to the store makes are told: jobs and ports are not among them.
  if (fdwFilter == 0 || (fdwFilter & ~kPrinterChangeFilters) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (winsim::internal::FailNow("FindFirstPrinterChangeNotification")) return INVALID_HANDLE_VALUE;
  return winsim::internal::InsertHandle(winsim::internal::MakeStoreChangeNotice(fdwFilter));
}

WINSIM_API BOOL WINAPI FindNextPrinterChangeNotification(HANDLE hChange, PDWORD pdwChange, LPVOID /*pvReserved*/,
                                                         LPVOID* ppPrinterNotifyInfo) {
  if (ppPrinterNotifyInfo) *ppPrinterNotifyInfo = nullptr;
  DWORD changed = 0;
  if (!winsim::internal::RearmStoreChangeNotice(hChange, &changed)) return FALSE;
  if (pdwChange) *pdwChange = changed;
  return TRUE;
}

WINSIM_API BOOL WINAPI FindClosePrinterChangeNotification(HANDLE hChange) {
  if (!winsim::internal::IsStoreChangeNotice(hChange)) return FALSE;
  return CloseHandle(hChange);
}
