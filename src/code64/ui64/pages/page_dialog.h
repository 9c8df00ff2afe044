// The dialog procedure of the property pages and of the pages opened modal over them: it binds
// each control of the page to its setting item, fills it through the control-type table, runs
// the page's layout passes, routes the controls' commands and messages to their handlers, shows
// a numeric edit's deferred rule alert, and when the sheet applies marks it accepted.
#pragma once

#include "controls/ui_records.h"


namespace zema::ui {

// The procedure of every page; the PROPSHEETPAGEW's lParam is the context.
INT_PTR PageSheetDialogProc(HWND page_window, UINT message, WPARAM wparam, LPARAM lparam);

// Binds a control record to its item and option node (by the control's model symbol) and to
// its window on the page.
void PageBindControl(DriverContext* context, UiPage* page, UiControl* control);

// Opens a page of the page table modal over `owner`: 1 OK, 2 cancelled, 0 when the page is
// not in the table or cannot be shown. The follow-up guard is cleared when it ends.
INT_PTR PageOpenSubDialog(DriverContext* context, int mode, int page_id, HWND owner);
void PageEndFollowUp(DriverContext* context);

}  // namespace zema::ui
