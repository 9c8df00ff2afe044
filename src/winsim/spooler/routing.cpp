// Application calls that the spooler answers through the printer's driver: document properties,
// the printer's property sheets and device capabilities go to the configuration library's
// exports; the sheets are shown through the common property-sheet component.
#include <atomic>
#include <vector>

#include "internal/faults.h"
#include "spooler/config_library.h"
#include "spooler/handle.h"
#include "winsim/compstui.h"
#include "winsim/errors.h"
#include "winsim/printer_ui.h"
#include "winsim/user_script.h"

namespace winsim::spooler {
namespace {

// A printer handle for the call: the caller's, or one opened by name and closed at the end.
class CallPrinter {
 public:
  CallPrinter(HANDLE given, LPCWSTR name) : handle_(given) {
    if (!handle_ && name) {
      if (OpenPrinterW(const_cast<LPWSTR>(name), &handle_, nullptr)) owned_ = true;
    }
  }
  ~CallPrinter() {
    if (owned_) ClosePrinter(handle_);
  }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
  bool owned_ = false;
};

// The driver and full name of the printer behind a handle; false with the last error set.
bool DriverOf(HANDLE printer, DriverTarget& target) {
  auto handle = GetPrinterHandle(printer);
  if (!handle) return false;
  StateSnapshot state;
  const PrinterRecord* record = ReadHandlePrinter(*handle, state);
  if (!record) return false;
  auto found = TargetOf(*record, *state);
  if (!found) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  target = std::move(*found);
  return true;
}

// The sheet answer as DocumentProperties gives it: IDOK unless the person cancelled, -1 when
// the sheet could not be shown.
LONG SheetAnswer(LONG shown, DWORD result) {
  if (shown < 0) return -1;
  return shown == CPSUI_CANCEL || result == CPSUI_CANCEL ? IDCANCEL : IDOK;
}

// Runs the configuration library's DrvDocumentPropertySheets. Without DM_IN_PROMPT it is called
// directly and answers the devmode size (mode 0) or IDOK; with it, it heads a sheet of the common
// property-sheet component (the header its start-up parameter, as the spooler does), and the
// answer is IDOK or IDCANCEL. -1 with the last error set when it cannot be run.
LONG DocumentPropertiesOfDriver(HWND owner, HANDLE hPrinter, PDEVMODEW out, PDEVMODEW in, DWORD mode) {
  DriverTarget target;
  if (!DriverOf(hPrinter, target)) return -1;
  ConfigLibrary library(target.driver);
  auto sheets = library.Export<PFN_DrvDocumentPropertySheets>("DrvDocumentPropertySheets");
  if (!sheets) {
    SetLastError(library.loaded() ? ERROR_PROC_NOT_FOUND : GetLastError());
    return -1;
  }
  const bool prompt = (mode & DM_IN_PROMPT) != 0;
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = hPrinter;
  header.pszPrinterName = target.printer.data();
  header.pdmIn = in;
  header.pdmOut = out;
  // The sheets see only the modes that concern them.
  header.fMode = prompt ? mode & (DM_IN_PROMPT | DM_OUT_BUFFER | DM_ADVANCED | DM_NOPERMISSION) : mode;
  if (out) {
    // The size of the caller's output buffer is the driver's own devmode size.
    DOCUMENTPROPERTYHEADER size_query = header;
    size_query.fMode = 0;
    size_query.pdmIn = size_query.pdmOut = nullptr;
    if (sheets(nullptr, reinterpret_cast<LPARAM>(&size_query)) <= 0) return -1;
    header.cbOut = size_query.cbOut;
  }
  if (prompt) {
    DWORD result = CPSUI_CANCEL;
    const LONG shown = CommonPropertySheetUIW(owner, sheets, reinterpret_cast<LPARAM>(&header), &result);
    return SheetAnswer(shown, result);
  }
  LONG result = sheets(nullptr, reinterpret_cast<LPARAM>(&header));
  if (result <= 0) return -1;
  return mode == 0 ? static_cast<LONG>(header.cbOut) : IDOK;
}

}  // namespace
}  // namespace winsim::spooler

using namespace winsim::spooler;

WINSIM_API LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                           PDEVMODEW pDevModeInput, DWORD fMode) {
  if (winsim::internal::FailNow("DocumentPropertiesW")) return -1;
  CallPrinter printer(hPrinter, pDeviceName);
  if (!printer.get()) return -1;
  if (fMode != 0 && (fMode & DM_OUT_BUFFER) && !pDevModeOutput) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  PDEVMODEW input = (fMode & DM_IN_BUFFER) ? pDevModeInput : nullptr;
  // Without a devmode of the caller's the driver starts from the current user's printing
  // preferences when the user stored some (else from the printer's own settings, as it does when
  // given none). A size query asks for no devmode at all.
  std::vector<BYTE> preferences;
  if (!input && fMode != 0) {
    preferences = UserDevmodeOfHandle(printer.get());
    if (!preferences.empty()) {
      input = reinterpret_cast<PDEVMODEW>(preferences.data());
      fMode |= DM_IN_BUFFER;
    }
  }
  return DocumentPropertiesOfDriver(hWnd, printer.get(), (fMode & DM_OUT_BUFFER) ? pDevModeOutput : nullptr, input,
                                    fMode);
}

WINSIM_API LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                   PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput) {
  // Without an output buffer the call only asks for the size of the driver's devmode.
  if (!pDevModeOutput) return DocumentPropertiesW(hWnd, hPrinter, pDeviceName, nullptr, nullptr, 0);
  // Otherwise it is document properties with a prompt, the input and the output buffer, and it
  // answers only whether that succeeded (the person confirmed the sheet).
  const LONG answer = DocumentPropertiesW(hWnd, hPrinter, pDeviceName, pDevModeOutput, pDevModeInput,
                                          DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER);
  return answer == IDOK ? 1 : 0;
}

WINSIM_API INT WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                                          const DEVMODEW* pDevMode) {
  (void)pPort;
  CallPrinter printer(nullptr, pDevice);
  DriverTarget target;
  if (!printer.get() || !DriverOf(printer.get(), target)) return -1;
  ConfigLibrary library(target.driver);
  auto capabilities = library.Export<PFN_DrvDeviceCapabilities>("DrvDeviceCapabilities");
  if (!capabilities) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return -1;
  }
  DWORD answer = capabilities(printer.get(), target.printer.data(), fwCapability, pOutput, const_cast<PDEVMODEW>(pDevMode));
  return static_cast<INT>(answer);
}

// The printer's own sheets: the configuration library's DrvDevicePropertySheets heads the
// sheet through the common property-sheet component; a handle without the right to administer
// the printer shows them read-only (DPS_NOPERMISSION).
namespace {
std::atomic<DWORD> last_printer_sheet_result{CPSUI_CANCEL};
}  // namespace

WINSIM_API BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  auto handle = GetPrinterHandle(hPrinter);
  if (!handle) return FALSE;
  DriverTarget target;
  if (!DriverOf(hPrinter, target)) return FALSE;
  ConfigLibrary library(target.driver);
  if (!library.loaded()) return FALSE;
  auto sheets = library.Export<PFN_DrvDevicePropertySheets>("DrvDevicePropertySheets");
  if (!sheets) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return FALSE;
  }
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.Flags = (handle->access & PRINTER_ACCESS_ADMINISTER) == PRINTER_ACCESS_ADMINISTER ? 0 : DPS_NOPERMISSION;
  header.hPrinter = hPrinter;
  header.pszPrinterName = target.printer.data();
  DWORD result = CPSUI_CANCEL;
  const LONG shown = CommonPropertySheetUIW(hWnd, sheets, reinterpret_cast<LPARAM>(&header), &result);
  last_printer_sheet_result.store(result);
  return shown >= 0 ? TRUE : FALSE;
}

namespace winsim::testing {
DWORD LastPrinterSheetResult() { return last_printer_sheet_result.load(); }
}  // namespace winsim::testing
