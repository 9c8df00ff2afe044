// The exports of zemaui.dll. Each keeps its Windows contract and hands the work to its room; no
// exception leaves an export.
#include "library/attach.h"
#include "caps/device_caps.h"
#include "docevents/document_events.h"
#include "forms/form_check.h"
#include "entry/ui_globals.h"
#include "events/printer_events.h"
#include "modules/ui_modules.h"
#include "sheets/sheet_entries.h"
#include "winsim/export.h"
#include "winsim/printer_ui.h"
#include "winsim/stays_loaded.h"
#include "winsim/win32.h"

using namespace zema::ui;

namespace {

// Answers `failed` when the work throws: a fault inside never crosses into the caller.
template <class Result, class Work>
Result Guarded(Result failed, Work&& work) {
  try {
    return work();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failed;
  }
}

}  // namespace

// An application asks DeviceCapabilities for one code at a time, a print dialog some twenty in a
// row, and the spooler loads and frees the library around each. Kept loaded between them, the
// library keeps its model images and warm contexts (each checked against its stored settings when
// used) instead of mapping itself and opening every context cold for every question.
WINSIM_STAYS_LOADED;

extern "C" WINSIM_API BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      UiSetModuleHandle(reinterpret_cast<HMODULE>(module));
      zema::CoreProcessAttach(zema::CoreVariant::Ui);
      UiInstallModuleHooks();
      break;
    case DLL_PROCESS_DETACH:
      zema::CoreProcessDetach();
      UiSetModuleHandle(nullptr);
      break;
    default:
      break;
  }
  return TRUE;
}

extern "C" WINSIM_API LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  return Guarded<LONG>(-1, [&] { return UiDocumentPropertySheets(info, param); });
}

extern "C" WINSIM_API LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM param) {
  return Guarded<LONG>(-1, [&] { return UiDevicePropertySheets(info, param); });
}

extern "C" WINSIM_API LONG WINAPI DrvDocumentProperties(HWND parent, HANDLE printer, PWSTR device_name,
                                                        PDEVMODEW output, PDEVMODEW input, DWORD mode) {
  return Guarded<LONG>(-1, [&] { return UiDocumentProperties(parent, printer, device_name, output, input, mode); });
}

extern "C" WINSIM_API LONG WINAPI DrvAdvancedDocumentProperties(HWND parent, HANDLE printer, PWSTR device_name,
                                                                PDEVMODEW output, PDEVMODEW input) {
  return Guarded<LONG>(-1, [&] { return UiAdvancedDocumentProperties(parent, printer, device_name, output, input); });
}

extern "C" WINSIM_API BOOL WINAPI PrinterProperties(HWND parent, HANDLE printer) {
  return Guarded<BOOL>(FALSE, [&] { return UiPrinterProperties(parent, printer); });
}

extern "C" WINSIM_API BOOL WINAPI DrvConvertDevMode(LPWSTR printer_name, PDEVMODEW input, PDEVMODEW output,
                                                    PLONG size, DWORD mode) {
  return Guarded<BOOL>(FALSE, [&] { return UiConvertDevMode(printer_name, input, output, size, mode); });
}

extern "C" WINSIM_API BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
  return Guarded<BOOL>(FALSE, [&] { return UiUpgradePrinter(level, info); });
}

extern "C" WINSIM_API BOOL WINAPI DrvPrinterEvent(LPWSTR printer_name, INT event, DWORD flags, LPARAM param) {
  return Guarded<BOOL>(FALSE, [&] { return UiPrinterEvent(printer_name, event, flags, param); });
}

extern "C" WINSIM_API DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, PWSTR, WORD code, PVOID output,
                                                         PDEVMODEW devmode) {
  return Guarded<DWORD>(GDI_ERROR, [&] { return UiDeviceCapabilities(printer, code, output, devmode); });
}

extern "C" WINSIM_API BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info) {
  return Guarded<BOOL>(FALSE, [&] { return UiDevQueryPrintEx(info); });
}

extern "C" WINSIM_API INT WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG in_size, PVOID in,
                                                  ULONG out_size, PVOID out) {
  return Guarded<INT>(DOCUMENTEVENT_UNSUPPORTED,
                      [&] { return UiDocumentEvent(printer, dc, event, in_size, in, out_size, out); });
}
