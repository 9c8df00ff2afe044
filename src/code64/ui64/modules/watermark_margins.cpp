// The watermark module's hooks of the header/footer and margin dialog and of the copy-guard
// dialog: the margin fields that relayout their page as they change, the header/footer and
// copy-guard font lists, and the default buttons that put their face back (the administrator's
// face where the defaults are locked).
#include "modules/ui_modules.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "items/item_ids.h"
#include "modules/build_features.h"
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

// The edge-and-corner, crop-mark and creep group, which this build does not offer.
constexpr int kFinishingGroup[] = {3181, 3182, 3183, 3184, 3185, 3186, 3187, 3188, 3189,
                                   3190, 3191, 3192, 3193, 3194, 3195, 3198, 3209};
constexpr int kLayoutAnchor = 3199, kUnitButton = 2505, kUnitRow = 2664, kHelpButton = 9;

RECT ScreenRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// The dialog without the group: the group's controls shrink to a point at the anchor, the buttons
// move up to the anchor's row, and the dialog loses the height below it.
void CompactLayout(HWND dialog) {
  HWND anchor = GetDlgItem(dialog, kLayoutAnchor);
  HWND ok = GetDlgItem(dialog, IDOK);
  if (!anchor || !ok) return;
  RECT a = ScreenRect(anchor);
  const LONG anchor_bottom = a.bottom;
  WatermarkScreenToClientRect(dialog, &a);
  for (int id : kFinishingGroup)
    if (HWND control = GetDlgItem(dialog, id)) MoveWindow(control, a.left, a.top, 1, 1, TRUE);
  const RECT ok_rect = ScreenRect(ok);
  const LONG buttons_top = ok_rect.top, button_height = ok_rect.bottom - ok_rect.top;
  auto move_to_row = [&](HWND button, LONG top) {
    if (!button) return;
    RECT r = ScreenRect(button);
    WatermarkScreenToClientRect(dialog, &r);
    MoveWindow(button, r.left, top, r.right - r.left, r.bottom - r.top, TRUE);
  };
  for (int id : {IDOK, IDCANCEL, kHelpButton, kMarginDefault}) move_to_row(GetDlgItem(dialog, id), a.top);
  if (HWND row = GetDlgItem(dialog, kUnitRow)) {
    RECT r = ScreenRect(row);
    WatermarkScreenToClientRect(dialog, &r);
    move_to_row(GetDlgItem(dialog, kUnitButton), r.top);
  }
  RECT frame = ScreenRect(dialog);
  RECT parent{};
  if (HWND owner = GetParent(dialog)) GetWindowRect(owner, &parent);
  MoveWindow(dialog, parent.left, parent.top + button_height, frame.right - frame.left,
             (frame.bottom - frame.top) - (buttons_top - anchor_bottom), TRUE);
}

}  // namespace

void WatermarkScreenToClientRect(HWND window, RECT* rect) {
  if (!window || !rect) return;
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  ScreenToClient(window, &corners[0]);
  ScreenToClient(window, &corners[1]);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

INT_PTR WatermarkMarginHook(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  if (control_id == 0 && message == WM_INITDIALOG && page && page->page_id == 1024 && page->window &&
      !SysIsBuildFeatureOn(6)) {
    CompactLayout(page->window);
    return 0;
  }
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
