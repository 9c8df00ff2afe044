// The preview pictures of the watermark and copy-guard settings, drawn when a page picture of
// paper asks the modules for its picture (module event 7).
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// Argument of event 7: the control, the size of its page picture, the rectangle to draw into,
// the DC of the picture being composed (null: the control's own window) and the row of the
// picture-part table whose picture the sheet is (0 when none).
struct PreviewDrawEvent {
  UiControl* control;
  int width;
  int height;
  RECT rectangle;
  HDC dc;
  int picture_row = 0;
};

// The watermark as it lies on the printed page; 0 when nothing was drawn.
int PageDrawWatermarkPreview(DriverContext* context, UiControl* control, int width, int height, const RECT* rectangle,
                             HDC dc);
// The copy-guard pattern on the printed-page and copied-page previews; other controls draw nothing.
void PageDrawCopyGuardPreview(DriverContext* context, UiControl* control, int width, int height, const RECT* rectangle,
                              HDC dc);

}  // namespace zema::ui
