// The dialog procedure of every page and sub-dialog: it binds the page record to its window and
// the control records to their items and option nodes once per context, fills and subclasses the
// controls through the control-type table, turns commands, notifications and mouse messages into
// control dispatches, runs the layout pass after every change, and ends a sub-dialog with its
// page's end actions. The opener of sub-dialogs shows a page as a modal dialog or a property
// sheet of grouped pages, keeps or rolls back what it changed, and relayouts the page it was
// opened from.
#pragma once

#include "controls/ui_records.h"


namespace zema::ui {

// The procedure of pages shown as modal dialogs; at WM_INITDIALOG lParam is the context.
INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The procedure of property-sheet pages (defined with the sheet's apply); at WM_INITDIALOG
// lParam is the PROPSHEETPAGEW, whose lParam is the context.
INT_PTR CALLBACK PageSheetDialogProc(HWND page_window, UINT message, WPARAM wparam, LPARAM lparam);

// Binds a control record to its item and option node (by the control's model symbol; a spin bar
// by the symbol of the edit it steps) and to its window on the page.
void PageBindControl(DriverContext* context, UiPage* page, UiControl* control);
// Binds every control of every page once per context (null page: the first page is tested) and
// reads the state the pages start from; answers how many controls it bound (0 when already bound).
int PageBindControls(DriverContext* context, UiPage* page);
// The deferred fit: the page's children scaled into its client area, labels shown, the page
// enabled and given its first full layout pass.
void PageFitToDialog(DriverContext* context, HWND window);

// Opens a page of the page table over `owner`: a modal dialog (mode 4), or a property sheet of
// the pages sharing a flag with the mode's bits 0xF0 (or of the grouped user pages for a page of
// flag 0x20). The dialog's result; 0 when the page is not in the table; -1 without the UI
// resource library. What the dialog changed is kept only when it was accepted.
INT_PTR PageOpenSubDialog(DriverContext* context, int mode, int page_id, HWND owner);
// Clears the follow-up guard when the message ends a dialog (OK, Cancel, Yes, No, Close, a sheet's
// apply or reset), or always with `force`.
void PageEndFollowUp(DriverContext* context, UINT message, WPARAM wparam, LPARAM lparam, int force);
inline void PageEndFollowUp(DriverContext* context) { PageEndFollowUp(context, 0, 0, 0, 1); }

// The page's end actions for an end command (1, 2, 6, 7 or 8) and the dialog's end; the answer of
// the dialog procedure.
INT_PTR PageEndDialog(DriverContext* context, UiPage* page, HWND window, int command);
// Help for one control (WM_HELP, WM_CONTEXTMENU), and the page's own help topic.
void PageShowContextHelp(DriverContext* context, HWND page_window, HWND control_window, UINT message);
void PageShowHelp(DriverContext* context, UiPage* page, HWND window);

// The sheet-level steps the page procedure hands on: the preset save of commands 11111 and 22222
// and the apply of PSN_APPLY (both answer the dialog procedure's result).
INT_PTR SheetSavePreset(DriverContext* context, UiPage* page, HWND window, int command);
INT_PTR SheetApply(DriverContext* context, UiPage* page, HWND window);
// The page's own rule (the node of its symbol) run with the dialog counted as accepted; true when
// it refused or a follow-up page it opened was cancelled.
bool PageRuleRefuses(DriverContext* context, UiPage* page);

}  // namespace zema::ui
