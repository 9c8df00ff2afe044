// The layout pass of a page: every write of an item leaves a changed marker, every control
// names the change categories that concern it, and one pass over a page turns the markers into
// the controls' state: lists re-filled, hidden and disabled conditions of the rules applied to
// the windows, information icons beside disabled or locked controls, values shown again, and
// the markers cleared.
#pragma once

#include "controls/ui_records.h"


namespace zema::ui {

// all = 1 marks every item changed first, so every control is evaluated and shown again.
void PageRefresh(DriverContext* context, UiPage* page, int all);
// 1 when any item carries a changed marker.
int PageAnyItemChanged(DriverContext* context);
// Clears every changed marker; answers the item count.
int ItemClearChangedMarks(DriverContext* context);

// The information icon of a control: created beside it, found, removed.
HWND PageFindInfoIcon(UiPage* page, const UiControl* control);
void PageShowInfoIcon(DriverContext* context, UiPage* page, UiControl* control);
void PageRemoveInfoIcon(UiPage* page, const UiControl* control);
LRESULT CALLBACK ControlInfoIconProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace zema::ui
