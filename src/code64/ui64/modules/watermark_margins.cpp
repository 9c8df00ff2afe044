// The watermark module's hooks of the header/footer and margin dialog and of the copy-guard
// dialog: the margin fields that relayout their page as they change, the header/footer and
// copy-guard font lists, and the default buttons that put their face back (the administrator's
// face where the defaults are locked).
#include "modules/ui_modules.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "items/item_ids.h"
#include "modules/watermark_fonts.h"
#include "pages/page_refresh.h"

namespace zema::ui {
namespace {

constexpr int kMarginFields[] = {2352, 2355, 2396, 2605, 3273, 3275, 3278, 3280, 3282, 3284, 3287, 3382};
constexpr int kMarginDefault = 2357, kHeaderFooterFonts = 2647;
constexpr int kCopyGuardFonts = 2948, kCopyGuardDefault = 2973;

bool IsMarginField(int id) {
  for (int field : kMarginFields)
    if (field == id) return true;
  return false;
}

}  // namespace

INT_PTR WatermarkMarginHook(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  UiControl* control = page && control_id ? ControlFindOnPage(page, control_id) : nullptr;
  if (!context || !control) return 0;
  if (message == WM_COMMAND && LOWORD(wparam) != control_id) return 0;
  if (IsMarginField(control_id)) {
    if (message != WM_COMMAND || (HIWORD(wparam) != EN_KILLFOCUS && HIWORD(wparam) != EN_CHANGE)) return 0;
    ControlCommand(context, page, control, wparam, lparam);
    PageRefresh(context, page, 1);
    return 1;
  }
  return WatermarkFontListMessage(context, page, control, message, wparam, kHeaderFooterFonts, kMarginDefault,
                         item::zdmHFFontName);
}

INT_PTR WatermarkCopyGuardHook(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                               LPARAM) {
  UiControl* control = page && control_id ? ControlFindOnPage(page, control_id) : nullptr;
  if (!context || !control) return 0;
  if (message == WM_COMMAND && LOWORD(wparam) != control_id) return 0;
  return WatermarkFontListMessage(context, page, control, message, wparam, kCopyGuardFonts, kCopyGuardDefault,
                         item::zdmCopyProtectFontName);
}

}  // namespace zema::ui
