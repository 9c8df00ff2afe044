// What this printer family's pages decide in code rather than in the model data: fixed texts a
// page shows when it opens, the one-time corrections of a context's item and page tables, the
// lists rebuilt after certain changes, the tray status lines, the control under the pointer, and the windows a page
// forgets when it closes.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"

namespace zema::ui {

// A page and one of its controls (the argument of the modules' page events).
struct PageControlPair {
  UiPage* page;
  UiControl* control;
};

// The fixed captions and texts of a page, set when it opens.
void PageSetFixedTexts(DriverContext* context, UiPage* page);
// Shows the billing code in `field`, or that none is given.
void PageShowBillingCode(DriverContext* context, HWND field);
// The pages' built-in hook: on a page's own WM_INITDIALOG it sets the page's fixed texts.
void PageBuiltinUiHook(DriverContext* context, int page, int control, UINT message);
// The one-time corrections of the context's item and page tables (change categories, measurement
// marks, control flags, shared items); run once when the pages of a context are bound.
void PageFixupModel(DriverContext* context);

// Each list's controls are filled again where their page is open.
void PageRefreshTrayLists(DriverContext* context);
void PageRefreshPaperLists(DriverContext* context);
void PageRefreshOutputTrayLists(DriverContext* context);
void PageRefreshFinishLists(DriverContext* context);
// Rebuilds the watermark list while a watermark is printed.
void PageReinitWatermarkList(DriverContext* context);

// The last control of the page (in table order) whose window exists, is not hidden and contains
// the screen point (left and top inclusive, right and bottom exclusive); null when none.
UiControl* ControlHitTest(UiPage* page, int screen_x, int screen_y);

// The tray status lines: mode 0 caption, paper with orientation picture and "/" media; 1 caption
// and paper with picture; 2 caption only. 1 when the message was handled.
INT_PTR PageDrawTrayLine(DriverContext* context, UiPage* page, UiControl* control, UINT message, int tray, int mode);
// The paint handler of the tray status controls of the table (each in the full form); a null
// control with WM_ERASEBKGND paints the first visible line of the page.
INT_PTR PageDrawTrayLines(DriverContext* context, UiPage* page, UiControl* control, UINT message);

// Where a host known to subclass dialog controls is running, every child of the dialog gets its
// class's own window procedure back, so that the page's subclassing comes on top of the system's
// and not of the host's; with no such host nothing is touched.
void PageRestoreHostWndProcs(DriverContext* context, HWND dialog);
// Hooks that do nothing: the place of the host measure when no such host runs, and the page's
// last step of WM_INITDIALOG.
void SysEmptyHook(DriverContext* context, std::uintptr_t value);
void PageHookNoOp(DriverContext* context);

// The page and its controls no longer have windows.
void PageForgetWindows(UiPage* page);

}  // namespace zema::ui
