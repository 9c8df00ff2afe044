// The previews a page picture of paper shows: the watermark as it lies on the printed page, and
// the copy-guard pattern on the printed and on the copied page. Each draws into the DC of the
// picture being composed, centred on the page picture's rectangle.
#pragma once

#include <cstdint>

#include "controls/ui_records.h"

namespace zema::ui {

// The items a watermark preview reads (a picture control's parameter block of kind 8, words 1
// to 13); 0 names no item.
struct WatermarkPreviewItems {
  int text, face, style, decoration, colour, density, angle, points, image, scale, position, repeat, opaque;
};
// The parameter block of kind 8 of a control, as items; false when the control has none.
bool PreviewItemsOf(const UiControl* control, WatermarkPreviewItems* items);

// sin and cos of a whole degree, times 100 and rounded half away from zero.
int PreviewSine(int degrees);
int PreviewCosine(int degrees);

// The font height of a preview: points scaled to a page whose shorter side is 50 pixels, with
// the least height that still shows (3 when turned, else 2).
int PreviewFontHeight(int points, int shorter_side_dots, int dots_per_inch, int angle);

// Draws the watermark into `dc` over a page picture of width × height centred on `rectangle`;
// 0 when there is nothing to draw (no kind-8 block, watermark printing off, nothing to show).
int PreviewDrawWatermark(DriverContext* context, const UiControl* control, HDC dc, int width, int height,
                         const RECT* rectangle);
// Draws the copy-guard pattern for the printed-page (2931) or copied-page (2943) control; 0 for
// any other control or with the copy guard off.
int PreviewDrawCopyGuard(DriverContext* context, const UiControl* control, HDC dc, int width, int height,
                         const RECT* rectangle);

}  // namespace zema::ui
