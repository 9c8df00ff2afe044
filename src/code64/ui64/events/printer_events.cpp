#include "events/printer_events.h"

#include "devmode/devmode_convert.h"

namespace zema::ui {

BOOL UiConvertDevMode(LPWSTR printer_name, PDEVMODEW input, PDEVMODEW output, PLONG size, DWORD mode) {
  DWORD bytes = size && *size > 0 ? static_cast<DWORD>(*size) : 0;
  const int a = DevmodeConvertCore(printer_name, reinterpret_cast<const std::uint8_t*>(input),
                                   reinterpret_cast<std::uint8_t*>(output), size ? &bytes : nullptr, mode);
  if (size) *size = static_cast<LONG>(bytes);
  return a == 1;
}

BOOL UiUpgradePrinter(DWORD, LPBYTE) { return TRUE; }
BOOL UiPrinterEvent(LPWSTR, INT, DWORD, LPARAM) { return TRUE; }

}  // namespace zema::ui
