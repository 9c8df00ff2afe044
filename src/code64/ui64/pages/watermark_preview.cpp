// The watermark preview: the control's own device context, a white page, and the watermark's
// text (or file name) in grey, as it will lie over the printed page.
#include "pages/watermark_preview.h"

#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

constexpr COLORREF kPage = RGB(255, 255, 255), kMark = RGB(128, 128, 128);

}  // namespace

void PageDrawWatermarkPreview(DriverContext* context, UiControl* control, int, int, const RECT* rectangle) {
  if (!context || !control || !control->window || !rectangle) return;
  HDC dc = GetDC(control->window);
  if (!dc) return;
  RECT area = *rectangle;
  if (HBRUSH white = CreateSolidBrush(kPage)) {
    FillRect(dc, &area, white);
    DeleteObject(white);
  }
  if (ItemGetValue(context, item::zdmFuncSelectWaterMark, nullptr) != 0) {
    const int kind = static_cast<int>(ItemGetUiValue(context, item::zdmWmKind, nullptr));
    char16_t text[256] = {};
    const int item = kind == 1 ? item::wdmWmChar : kind == 2 || kind == 3 ? item::wdmWmImage : 0;
    if (const ModelItem* found = item ? ItemFind(context, item) : nullptr) ItemDescGetString(context, found, text, 256);
    if (text[0]) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, kMark);
      DrawTextW(dc, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  ReleaseDC(control->window, dc);
}

void PageDrawCopyGuardPreview(DriverContext*, UiControl*, int, int, const RECT*) {}

}  // namespace zema::ui
