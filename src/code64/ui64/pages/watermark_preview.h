// The preview pictures of the watermark and copy-guard settings, drawn when a preview control
// asks the modules for its picture (module event 7).
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// Argument of event 7: the control, the size of its picture and the rectangle to draw into.
struct PreviewDrawEvent {
  UiControl* control;
  int width;
  int height;
  RECT rectangle;
};

// With watermark printing on, a text watermark's text in its face, centred in the rectangle
// over a white page, and a picture or overlay watermark's file name; off, the page stays white.
void PageDrawWatermarkPreview(DriverContext* context, UiControl* control, int width, int height, const RECT* rectangle);
// The copy-guard pattern is drawn by its own module; without it there is nothing to add.
void PageDrawCopyGuardPreview(DriverContext* context, UiControl* control, int width, int height, const RECT* rectangle);

}  // namespace zema::ui
