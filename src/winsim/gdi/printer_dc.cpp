// The document calls and the creation, reset and deletion of printer DCs.
#include <string>

#include "gdi/dc.h"
#include "gdi/printer_device.h"
#include "winsim/errors.h"
#include "winsim/text.h"
#include "winsim/window.h"

namespace winsim::gdi {
namespace {

// Turns a DC handle into the PrinterDevice behind it and passes document, page, reset and escape
// calls on to that device, which keeps the document and page state and refuses calls out of order.
// A DC of another kind yields null, which the callers turn into their failure value.
PrinterDevice* PrinterOf(HDC hdc) {
  auto dc = FindDc(hdc);
  auto* printer = dc ? dynamic_cast<PrinterDevice*>(&dc->device()) : nullptr;
  if (dc && !printer) SetLastError(ERROR_INVALID_PARAMETER);
  return printer;
}

}  // namespace
}  // namespace winsim::gdi

using namespace winsim::gdi;

WINSIM_API HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
  // The display driver with no device names the whole screen: its DC is the screen's.
  const bool no_device = !pwszDevice || !*pwszDevice;
  if (no_device && pwszDriver && lstrcmpiW(pwszDriver, u"DISPLAY") == 0) return GetDC(nullptr);
  if (no_device) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto device = PrinterDevice::Create(pwszDevice, pdm);
  if (!device) return nullptr;
  // Taken before the move below empties the unique_ptr; the DC owns the device from then on.
  PrinterDevice* printer = device.get();
  HDC hdc = InsertDc(std::make_shared<DeviceContext>(std::move(device)));
  if (!hdc) return nullptr;
  // Must come before the event: DocumentEvent passes the attached handle for every event except
  // CREATEDCPRE, which Create sent before a handle existed.
  printer->Attach(hdc);
  printer->DocumentEvent(DOCUMENTEVENT_CREATEDCPOST);
  return hdc;
}

WINSIM_API HDC WINAPI CreateICW(LPCWSTR pszDriver, LPCWSTR pszDevice, LPCWSTR pszPort, const DEVMODEW* pdm) {
  return CreateDCW(pszDriver, pszDevice, pszPort, pdm);
}

WINSIM_API HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  PrinterDevice* printer = PrinterOf(hdc);
  // The handle stays the same on success, because Reset swaps the PDEV inside the device; it
  // refuses while a page is open.
  return printer && printer->Reset(lpdm) ? hdc : nullptr;
}

WINSIM_API BOOL WINAPI DeleteDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  // Sent while the DC is still registered. If a document is open, the device's destructor aborts
  // it later, so ABORTDOC follows this event.
  if (auto* printer = dynamic_cast<PrinterDevice*>(&dc->device())) printer->DocumentEvent(DOCUMENTEVENT_DELETEDC);
  dc.reset();
  return RemoveDc(hdc) ? TRUE : FALSE;  // the device goes with the last reference to the DC
}

WINSIM_API int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  PrinterDevice* printer = PrinterOf(hdc);
  if (!printer || !lpdi) return SP_ERROR;
  return printer->StartDoc(*lpdi);
}

WINSIM_API int WINAPI EndDoc(HDC hdc) {
  PrinterDevice* printer = PrinterOf(hdc);
  return printer ? printer->EndDoc(false) : SP_ERROR;
}

WINSIM_API int WINAPI AbortDoc(HDC hdc) {
  PrinterDevice* printer = PrinterOf(hdc);
  // Passing true discards an open page, where EndDoc would first try to finish it.
  return printer ? printer->EndDoc(true) : SP_ERROR;
}

WINSIM_API int WINAPI StartPage(HDC hdc) {
  PrinterDevice* printer = PrinterOf(hdc);
  return printer ? printer->StartPage() : SP_ERROR;
}

WINSIM_API int WINAPI EndPage(HDC hdc) {
  PrinterDevice* printer = PrinterOf(hdc);
  return printer ? printer->EndPage() : SP_ERROR;
}

WINSIM_API int WINAPI ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData) {
  PrinterDevice* printer = PrinterOf(hdc);
  // Failure is 0 here, not SP_ERROR, matching Escape's own answer for negative sizes or a driver
  // without DrvEscape.
  return printer ? printer->Escape(iEscape, cjInput, lpInData, cjOutput, lpOutData) : 0;
}
