// The page dialog procedure of the property sheets in its initial form: it binds each control of
// the page to its setting item and shows the item's current value (lists and combo boxes filled
// with the option texts and the current option selected, check boxes and radio buttons checked
// from the value, edits with the value's text, captions formatted with the value), and when the
// sheet applies it marks the sheet accepted, leaving the context's values as they were changed.
// The table-driven control handling (value changes, rules, layout, feature modules) replaces
// this form.
#pragma once

#include "winsim/win32.h"

namespace zema {
struct DriverContext;
struct UiControl;
struct UiPage;
}  // namespace zema

namespace zema::ui {

// The procedure of every sheet page; the page's lParam is the context.
INT_PTR PageSheetDialogProc(HWND page_window, UINT message, WPARAM wparam, LPARAM lparam);

// Binds a control record to its item and option node (by the control's model symbol) and shows
// the item's current value in the control's window.
void PageShowControl(DriverContext* context, UiPage* page, UiControl* control);

}  // namespace zema::ui
