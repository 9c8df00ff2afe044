// The property-sheet side of the user-interface library's exports: each takes the arguments of
// its export and answers its result (the exports in entry/exports.cpp only forward).
#pragma once

#include "winsim/compstui.h"
#include "winsim/printer_ui.h"
#include "winsim/win32.h"

namespace zema::ui {

LONG UiDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM param);
LONG UiDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM param);
LONG UiDocumentProperties(HWND parent, HANDLE printer, PWSTR device_name, PDEVMODEW output, PDEVMODEW input,
                          DWORD mode);
LONG UiAdvancedDocumentProperties(HWND parent, HANDLE printer, PWSTR device_name, PDEVMODEW output,
                                  PDEVMODEW input);
BOOL UiPrinterProperties(HWND parent, HANDLE printer);

}  // namespace zema::ui
