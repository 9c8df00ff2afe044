// The hint pop-up: when the pointer rests on a control with a hint text, on an entry of a combo
// box or on a cell of the preset icon list, a small light-yellow box with the hint shows one
// second later beside it. The box is made hidden when the pointer arrives, shown by the page's
// timer while the pointer is still there, and goes as soon as the pointer moves elsewhere or a
// command, notification or value change arrives. A context has at most one hint.
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// Replaces the current hint by the one of `control` at (x, y) of the page's client area (for a
// combo box, of list entry `entry`, -1 = its selection). Without a control only removes the
// current hint, and a hint still waiting for its timer stays.
void PageShowHint(DriverContext* context, UiControl* control, HWND page_window, int x, int y, int entry);
inline void PageUpdateHint(DriverContext* context, UiControl* control, HWND page_window, int x, int y) {
  PageShowHint(context, control, page_window, x, y, -1);
}
// Removes the hint whatever its state (its page is going).
void PageRemoveHint(DriverContext* context);
// The page's timer: shows the waiting hint when the pointer is still over its control and the
// keyboard focus is in the same dialog.
void HintOnTimer(DriverContext* context, HWND page_window);
// Paints the shown hint once.
void HintPaint(DriverContext* context);
// The height of the hint's font; passes it on unchanged.
int HintFontHeight(HDC dc, int height);
// Whether the current hint belongs to `control`.
bool HintBelongsTo(DriverContext* context, const UiControl* control);

}  // namespace zema::ui
