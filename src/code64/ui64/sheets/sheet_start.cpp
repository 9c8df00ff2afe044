// The exports that start a sheet themselves: document properties with or without a prompt, the
// advanced document properties, and the printer's own properties. The common property-sheet
// component is loaded from the system folder by its full path for the one call.
#include "sheets/sheet_start.h"

#include "context/devmode_sizes.h"
#include "sheets/sheet_entries.h"
#include "storage/paths.h"
#include "storage/printer_data.h"

namespace zema::ui {
namespace {

using CommonUiFn = LONG(WINAPI*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

constexpr DWORD kAdvancedMode = DM_ADVANCED | DM_PROMPT | DM_COPY;

// The result of DrvDocumentProperties: IDOK for a positive result, IDCANCEL for 0, a failure as
// it is.
LONG DialogAnswer(LONG result) { return result > 0 ? IDOK : result == 0 ? IDCANCEL : result; }

// Document properties through the entry frame; `mode` as the caller asked.
LONG RunDocumentProperties(HWND parent, HANDLE printer, PWSTR device_name, PDEVMODEW output, PDEVMODEW input,
                           DWORD mode) {
  UiEntryInfo records;
  UiEntryBegin(printer, &records);
  UiEntryUserSetup(printer, kUserSetupNormal, false, records);  // the sheet works on whatever is there
  const LONG result = DocPropsRun(parent, printer, device_name, output, input, mode, records);
  UiEntryEnd(printer, &records);
  return result;
}

}  // namespace

LONG SheetRunCommonUi(HWND parent, PFNPROPSHEETUI callback, LPARAM header, DWORD* result) {
  char16_t path[MAX_PATH + 1] = {};
  if (!PathJoinSystemDir(path, MAX_PATH, u"compstui.dll") || !path[0]) return -1;
  HMODULE library = LoadLibraryW(path);
  if (!library) return -1;
  auto run = reinterpret_cast<CommonUiFn>(reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")));
  const LONG answer = run ? run(parent, callback, header, result) : -1;
  FreeLibrary(library);
  return answer;
}

LONG DocPropsRun(HWND parent, HANDLE printer, PWSTR device_name, PDEVMODEW output, PDEVMODEW input, DWORD fmode,
                 const UiEntryInfo& records) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  header.pszPrinterName = device_name;
  header.pdmIn = input;
  header.pdmOut = output;
  // These exports carry no buffer size: the caller's output buffer is the driver's devmode size
  // that a call with mode 0 answered.
  header.cbOut = DevmodeGetSize();
  header.fMode = fmode;
  if (!(fmode & DM_PROMPT)) return DocPropsNoUi(&header, &records, true);
  DWORD result = CPSUI_CANCEL;
  if (SheetRunCommonUi(parent, UiDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result) < 0) return -1;
  return static_cast<LONG>(result);
}

LONG UiDocumentProperties(HWND parent, HANDLE printer, PWSTR device_name, PDEVMODEW output, PDEVMODEW input,
                          DWORD mode) {
  if (mode == 0 || !output) return static_cast<LONG>(DevmodeGetSize());
  // Without DM_IN_BUFFER the caller's input devmode is no input at all: it may be left over,
  // another driver's or not readable, and it is never looked at.
  if (!(mode & DM_IN_BUFFER)) input = nullptr;
  return DialogAnswer(RunDocumentProperties(parent, printer, device_name, output, input, mode));
}

LONG UiAdvancedDocumentProperties(HWND parent, HANDLE printer, PWSTR device_name, PDEVMODEW output,
                                  PDEVMODEW input) {
  if (!output) return static_cast<LONG>(DevmodeGetSize());
  return RunDocumentProperties(parent, printer, device_name, output, input, kAdvancedMode) > 0 ? 1 : 0;
}

BOOL UiPrinterProperties(HWND parent, HANDLE printer) {
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof header;
  header.hPrinter = printer;
  // Writing a printer-data value is the test of whether this user may change the printer.
  const DWORD one = 1;
  if (!PrnDataWritePermission(printer, &one, sizeof one)) header.Flags |= DPS_NOPERMISSION;
  DWORD result = 1;
  SheetRunCommonUi(parent, UiDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result);
  return result != 0 ? TRUE : FALSE;
}

}  // namespace zema::ui
