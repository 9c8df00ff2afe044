// The watermark and copy-guard previews of a page picture: drawn into the DC of the picture
// being composed, or into the control's own window when no picture is being composed.
#include "pages/watermark_preview.h"

#include "file_dialogs/preview_pictures.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

template <class Draw>
int OnTarget(UiControl* control, HDC dc, Draw draw) {
  if (dc) return draw(dc);
  if (!control || !control->window) return 0;
  HDC own = GetDC(control->window);
  if (!own) return 0;
  const int drawn = draw(own);
  ReleaseDC(control->window, own);
  return drawn;
}

}  // namespace

int PageDrawWatermarkPreview(DriverContext* context, UiControl* control, int width, int height, const RECT* rectangle,
                             HDC dc) {
  return OnTarget(control, dc,
                  [&](HDC target) { return PreviewDrawWatermark(context, control, target, width, height, rectangle); });
}

void PageDrawCopyGuardPreview(DriverContext* context, UiControl* control, int width, int height, const RECT* rectangle,
                              HDC dc) {
  OnTarget(control, dc,
           [&](HDC target) { return PreviewDrawCopyGuard(context, control, target, width, height, rectangle); });
}

}  // namespace zema::ui
