// Push buttons. A button's caption comes from the button-caption table (a row of 0xFFFF: no
// caption) or, for a two-part button, from its kind-9 block. Pressing a button bound to a rule
// checks that rule (its alert shows) and, when no alert stopped it, runs the node's actions,
// which may open a sub-dialog; a Restore Defaults button puts the page's settings back; the
// printer's web-page buttons open the printer's own web page.
// An owner-drawn button draws its face, its caption and the pictures of its node's options. A
// step button moves the controls its block names by their deltas while it is held. The
// buttons' own subclass procedure hands every message on to the common one.
#include <algorithm>

#include "controls/control_drawing.h"
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "clients/bidi_client.h"
#include "items/item_access.h"
#include "modules/build_features.h"
#include "pages/page_defaults.h"
#include "pages/page_helpers.h"
#include "pages/picture_drawing.h"
#include "pages/preset_lists.h"
#include "texts/messages.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr std::uint16_t kNoCaption = 0xFFFF;
constexpr int kWebPageButtons[] = {3304, 3305};
constexpr unsigned kMsgNoWebPage = 7020;

// The caption of the button-caption table: empty for a row of 0xFFFF, "..." without a row.
std::u16string TableCaption(DriverContext* context, const UiControl* control, bool* has_row) {
  const int id = ControlSelectButtonCaption(context, control->control_id);
  ControlClearButtonCaption(context);
  *has_row = id != 0;
  if (id == 0) return u"...";
  if (id == kNoCaption) return u"";
  char16_t text[kTextChars] = {};
  ResLoadString(context, static_cast<unsigned>(id), text, kTextChars);
  return text;
}



// The two-part caption of a kind-9 block: the first text, and below it the second, with a
// separator line between them when the block asks for one.
void DrawTwoPartCaption(DriverContext* context, const UiControl* control, const std::uint16_t* block,
                        const DRAWITEMSTRUCT* item, bool enabled) {
  RECT place = item->rcItem;
  place.left += place.bottom - place.top;
  place.top += 8;
  place.bottom -= 8;
  place.right -= 8;
  const std::u16string first = ResText(context, block[1]), second = ResText(context, block[2]);
  HDC dc = item->hDC;
  HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control->window, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  auto draw = [&](int shift, COLORREF colour) {
    RECT top = place;
    OffsetRect(&top, shift, shift);
    SetTextColor(dc, colour);
    const int height = DrawTextW(dc, first.c_str(), -1, &top, DT_WORDBREAK | DT_NOPREFIX);
    RECT below = top;
    below.top += height + 7;
    DrawTextW(dc, second.c_str(), -1, &below, DT_WORDBREAK | DT_NOPREFIX);
    if (block[4]) {
      HPEN pen = CreatePen(PS_SOLID, 1, colour);
      HGDIOBJ old_pen = SelectObject(dc, pen);
      MoveToEx(dc, below.left, below.top - 4, nullptr);
      LineTo(dc, below.right, below.top - 4);
      SelectObject(dc, old_pen);
      DeleteObject(pen);
    }
  };
  if (enabled) {
    draw(0, GetSysColor(COLOR_BTNTEXT));
  } else {
    draw(1, 0xFFFFFF);
    draw(0, GetSysColor(COLOR_GRAYTEXT));
  }
  if (old_font) SelectObject(dc, old_font);
}

INT_PTR DrawButton(DriverContext* context, UiControl* control, const DRAWITEMSTRUCT* item) {
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT | ODA_FOCUS))) return 1;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const bool focus = (item->itemAction & ODA_FOCUS) || (item->itemState & ODS_FOCUS);
  const bool enabled = !(item->itemState & ODS_DISABLED) && !ControlIsDisabled(control);
  const std::uint16_t* block = ControlGetParams(control, 9);
  const int width = item->rcItem.right - item->rcItem.left, height = item->rcItem.bottom - item->rcItem.top;
  std::u16string caption;
  if (block) {
    ControlDrawButtonFace(item->hDC, item->rcItem, pressed, focus, nullptr, !enabled);
    DrawTwoPartCaption(context, control, block, item, enabled);
  } else {
    bool has_row = false;
    caption = TableCaption(context, control, &has_row);
    ControlDrawButtonFace(item->hDC, item->rcItem, pressed, focus, caption.c_str(), !enabled);
  }
  ImageRecord node = ControlNode(context, control);
  if (!node) return 1;
  SIZE extent{};
  if (!caption.empty()) GetTextExtentPoint32W(item->hDC, caption.c_str(), static_cast<int>(caption.size()), &extent);
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord) {
    if (block) {
      ResDrawResourcePicture(context, item->hDC, item->rcItem.left + height / 2, item->rcItem.top + height / 2, id,
                             kPicturePlain | kPictureCentreX | kPictureMiddleY, GetSysColor(COLOR_BTNFACE));
    } else {
      const int x = caption.empty() ? width / 2 - height / 2 : width / 2 - extent.cx / 2 - height;
      ResDrawResourcePicture(context, item->hDC, item->rcItem.left + x, item->rcItem.top + 2, id, kPicturePlain,
                             GetSysColor(COLOR_BTNFACE));
    }
  });
  return 1;
}

}  // namespace

INT_PTR ControlButtonInit(DriverContext* context, UiPage*, UiControl* control) {
  if (!control->window) return 1;
  bool has_row = false;
  const std::u16string caption = TableCaption(context, control, &has_row);
  // A button without a row keeps the caption of its template, and so does a plain button whose
  // row gives none: only an owner-drawn button has pictures to show in place of its text.
  const bool owner_drawn = (GetWindowLongW(control->window, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
  if (has_row && (!caption.empty() || owner_drawn)) SetWindowTextW(control->window, caption.c_str());
  return 1;
}

INT_PTR ControlTwoLineButtonInit(DriverContext* context, UiPage*, UiControl* control) {
  const std::uint16_t* block = ControlGetParams(control, 9);
  if (!block || !control->window) return 1;
  const std::u16string caption = ResText(context, block[1]) + u" " + ResText(context, block[2]);
  SetWindowTextW(control->window, caption.c_str());
  return 1;
}

INT_PTR ControlButtonCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM) {
  if (HIWORD(wparam) != BN_CLICKED) return 0;
  if (std::find(std::begin(kWebPageButtons), std::end(kWebPageButtons), control->control_id) !=
      std::end(kWebPageButtons)) {
    // The page opens only for a web address of a host; without one the person is told why
    // rather than left with a button that seems to do nothing.
    HWND owner = page ? page->window : nullptr;
    if (!BidiOpenPrinterWebPage(context, owner))
      ResMessageBoxStyled(context, owner, kMsgNoWebPage, MB_ICONINFORMATION, MB_OK);
    return 1;
  }
  if (ControlNode(context, control) && ControlResolveNode(context, page, control->node) == 0)
    ControlApplyNode(context, page, control->node, control->action);
  if (page && PageIsRestoreDefaultsButton(context, control)) {
    PageRestoreDefaults(context, page);
    // The settings went back to the defaults: the preset they were is named no more.
    PageDropPreset(context);
    PageRefreshPresetLists(context);
  }
  return 1;
}

INT_PTR ControlButtonMessage(DriverContext* context, UiPage*, UiControl* control, UINT message, WPARAM,
                             LPARAM lparam) {
  if (message == WM_MEASUREITEM) {
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    RECT client{};
    if (!measure || !control->window || !GetClientRect(control->window, &client)) return 0;
    measure->itemWidth = static_cast<UINT>(client.right);
    measure->itemHeight = static_cast<UINT>(client.bottom);
    return 1;
  }
  if (message != WM_DRAWITEM) return 0;
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
  if (!item || item->CtlID != control->control_id) return 0;
  return DrawButton(context, control, item);
}

int ControlApplyStepDeltas(DriverContext* context, UiPage* page, UiControl* button) {
  const auto* block = reinterpret_cast<const ControlStepBlock*>(ControlGetParams(button, 5));
  if (!block || !block->entries) return 1;
  for (int i = 0; i < block->count; ++i) {
    UiControl* target = ControlFindOnPage(page, block->entries[i].control_id);
    std::int32_t minimum = 0, maximum = 0;
    if (!target || !target->item || !ControlNumberLimits(context, target, &minimum, &maximum)) continue;
    const std::int64_t value = static_cast<std::int64_t>(ItemGetUiValueOfControl(context, target)) + block->entries[i].delta;
    ItemSetUiValueOfControl(context, target, static_cast<std::int32_t>(std::clamp<std::int64_t>(value, minimum, maximum)));
  }
  return 1;
}

// Until the dialog has bound the window to its record, the button answers nothing.
LRESULT CALLBACK ControlButtonWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!GetWindowLongPtrW(window, GWLP_USERDATA)) return 0;
  return ControlSubclassProc(window, message, wparam, lparam);
}

}  // namespace zema::ui
