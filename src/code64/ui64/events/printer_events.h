// The exports the spooler calls when a printer's life changes: devmode conversion (and the first
// default devmode, which initialises the printer's stored settings), the driver upgrade and the
// printer events. Each works on a printer name, opens the printer itself and releases everything
// it opened before it returns.
#pragma once

#include "winsim/printer_ui.h"
#include "winsim/win32.h"

namespace zema::ui {

BOOL UiConvertDevMode(LPWSTR printer_name, PDEVMODEW input, PDEVMODEW output, PLONG size, DWORD mode);
BOOL UiUpgradePrinter(DWORD level, LPBYTE info);
BOOL UiPrinterEvent(LPWSTR printer_name, INT event, DWORD flags, LPARAM param);

// A local printer whose set-up was cut short (no "BatchInstallDone" in its data) or that never
// got its default devmode is finished as adding it would have: the initialisation event's work,
// then the default devmode stored as the printer's. `printer` is the caller's handle and `info`
// the printer's record as fetched through it; true when anything was done, so the caller fetches
// the record again.
bool UiFinishPrinterSetUp(HANDLE printer, const PRINTER_INFO_2W* info);

}  // namespace zema::ui
