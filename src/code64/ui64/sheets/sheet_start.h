// Starting a sheet from zemaui itself, and the document path that shows none: the common
// property-sheet component loaded from the system folder and run with one of the sheet
// callbacks, and the no-sheet merge of a caller's devmode into the result devmode.
#pragma once

#include "entry/entry_frame.h"
#include "winsim/win32.h"

namespace zema::ui {

// The component's CommonPropertySheetUIW with the four arguments; -1 when the component or its
// export cannot be had.
LONG SheetRunCommonUi(HWND parent, PFNPROPSHEETUI callback, LPARAM header, DWORD* result);

// Document properties with a prompt through the document sheet (the sheet's result, -1 when it
// cannot run), without one through the no-sheet path.
LONG DocPropsRun(HWND parent, HANDLE printer, PWSTR device_name, PDEVMODEW output, PDEVMODEW input, DWORD fmode,
                 const UiEntryInfo& records);

// The no-sheet path: the devmode size, 1, or -1 (with ERROR_INSUFFICIENT_BUFFER when the
// caller's output buffer is smaller than the driver's devmode).
LONG DocPropsNoUi(DOCUMENTPROPERTYHEADER* header, const UiEntryInfo* records, bool name_changed);

}  // namespace zema::ui
