// The picture of a picture control: the pictures of its node's visible options laid over each
// other in an off-screen buffer, the first the base and the rest over it (a one-of-many setting
// without a link shows only its current option's). Where one of them is a sheet of paper, the
// feature modules draw their previews into it (the watermark, the copy guard).
#pragma once

#include "controls/ui_records.h"

namespace zema::ui {

// The size a sheet-of-paper picture is drawn in: 50 × 69 standing, 68 × 50 lying; 0 × 0 for a
// picture that shows no sheet.
struct PagePictureSize {
  int width;
  int height;
};
PagePictureSize PagePictureSizeOf(unsigned picture_id);

// Draws the control's picture into its window (no DC: the control's own DC, or `dc` when it is
// the DC of the control's paint) or into `dc` at `rectangle` (an entry of a list that shows the
// picture for its own settings). `own_window` tells which of the two the caller means.
void PageDrawOptionPicture(DriverContext* context, UiPage* page, UiControl* control, HDC dc, const RECT* rectangle,
                           bool own_window = false);

}  // namespace zema::ui
