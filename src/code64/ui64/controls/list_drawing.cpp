// The owner-drawn lists: picture lists, owner-drawn drop-down lists and the check list draw
// their entries themselves. An entry shows the option's picture where it has one, the
// disabled-option picture and grey text for an option the rules disable (when the control's
// kind-4 block asks for it), and the colours of a selected or disabled list. A check-list entry
// is a box and the option's text; a space or a click toggles the item of the selected entry.
#include "controls/control_kinds.h"
#include "controls/control_values.h"
#include "controls/list_entries.h"
#include "items/item_access.h"
#include "modules/build_features.h"
#include "pages/page_helpers.h"
#include "pages/picture_drawing.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr std::uint32_t kDrawsPictures = 0x8000000;
constexpr unsigned kUnchecked = 7001, kUncheckedDisabled = 7002, kChecked = 7003, kCheckedDisabled = 7004;


bool DrawsEntry(const DRAWITEMSTRUCT* item) {
  return item && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) != 0;
}

void FocusIfAsked(const DRAWITEMSTRUCT* item) {
  if ((item->itemAction & ODA_FOCUS) || (item->itemState & ODS_FOCUS)) DrawFocusRect(item->hDC, &item->rcItem);
}

int EntryColour(const UiControl* control, const DRAWITEMSTRUCT* item) {
  return ControlEntryBackground(ControlIsDisabled(control), item->itemState & ODS_SELECTED,
                                item->itemState & ODS_COMBOBOXEDIT);
}

COLORREF TextColour(const UiControl* control, const DRAWITEMSTRUCT* item) {
  return GetSysColor(ControlEntryTextColour(ControlIsDisabled(control), item->itemState & ODS_SELECTED,
                                            item->itemState & ODS_COMBOBOXEDIT));
}

// The disabled-option picture of a kind-4 block that shows why an option is disabled; 0 when the
// option is usable or the block does not ask for it.
unsigned DisabledPicture(DriverContext* context, const UiControl* control, ULONG_PTR option) {
  const std::uint16_t* block = ControlGetParams(control, 4);
  if (!block || !block[2] || !block[4]) return 0;
  ImageRecord node = ControlOptionNode(context, control);
  return node && RuleIsOptionDisabled(node, static_cast<int>(option), context) ? block[4] : 0;
}

std::u16string EntryText(HWND window, UINT get_text, UINT index) {
  char16_t text[kTextChars + 1] = {};
  if (SendMessageW(window, get_text == LB_GETTEXT ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, index, 0) <= kTextChars)
    SendMessageW(window, get_text, index, reinterpret_cast<LPARAM>(text));
  return text;
}

// A colour answer of a list: the disabled-list brush for a disabled control, else white.
INT_PTR ListBrush(DriverContext* context, UiPage* page, UiControl* control) {
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  if (ControlIsDisabled(control))
    brush = context->work->brushes[0] ? static_cast<HBRUSH>(context->work->brushes[0]) : GetSysColorBrush(COLOR_BTNFACE);
  if (page && page->window) SetWindowLongPtrW(page->window, DWLP_MSGRESULT, reinterpret_cast<LONG_PTR>(brush));
  return 1;
}

bool IsColourOf(UINT message, LPARAM lparam, const UiControl* control) {
  return message == WM_CTLCOLORLISTBOX && reinterpret_cast<HWND>(lparam) == control->window;
}

constexpr int kMostCheckItems = 64;

}  // namespace

int ControlEntryBackground(bool disabled, bool selected, bool field) {
  if (disabled) return selected && !field ? COLOR_BTNSHADOW : COLOR_BTNFACE;
  return selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
}

int ControlEntryTextColour(bool disabled, bool selected, bool field) {
  if (disabled) return selected && !field ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT;
  return selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
}

int ControlCheckListCount(const UiControl* control) {
  const auto* items = static_cast<const std::uint16_t*>(control ? control->params : nullptr);
  int count = 0;
  while (items && count < kMostCheckItems && items[count] != 0) ++count;
  return count;
}

void ControlDrawEntry(DriverContext* context, HDC dc, const RECT& box, const char16_t* text, COLORREF text_colour,
                      COLORREF background, unsigned picture) {
  HBRUSH fill = CreateSolidBrush(background);
  FillRect(dc, &box, fill);
  DeleteObject(fill);
  const int height = box.bottom - box.top;
  RECT place = box;
  // A picture the resource libraries do not hold leaves the text where it would be without one.
  if (picture && ResDrawResourcePicture(context, dc, box.left + height / 2, box.top + height / 2, picture,
                                        kPicturePlain | kPictureCentreX | kPictureMiddleY, background)) {
    place.left += height;
  } else {
    place.left += 2;
  }
  const COLORREF old_text = SetTextColor(dc, text_colour);
  const COLORREF old_back = SetBkColor(dc, background);
  // Kept inside the entry: a closed drop-down list's field ends at its drop arrow.
  DrawTextW(dc, text, -1, &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_back);
}

INT_PTR ControlPictureListMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                                  WPARAM, LPARAM lparam) {
  if (IsColourOf(message, lparam, control)) return ListBrush(context, page, control);
  if (message != WM_DRAWITEM) return 0;
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
  if (!DrawsEntry(item) || item->itemData == 0) return 0;
  const COLORREF background = GetSysColor(EntryColour(control, item));
  const int key = static_cast<int>(item->itemData);
  const std::u16string text = EntryText(control->window, LB_GETTEXT, item->itemID);
  if (const unsigned disabled = DisabledPicture(context, control, item->itemData)) {
    ControlDrawEntry(context, item->hDC, item->rcItem, text.c_str(), GetSysColor(COLOR_GRAYTEXT), background, disabled);
  } else if (control->flags & kDrawsPictures) {
    // An option is its own picture unless the control names another for it (the copy-guard
    // colours). The option's name stays beside its picture: a swatch or a tile alone does not say
    // which choice it is to everyone who reads the list.
    const int named = ControlGetOptionPicture(control, key);
    ControlDrawEntry(context, item->hDC, item->rcItem, text.c_str(), TextColour(control, item), background,
                     static_cast<unsigned>(named ? named : key));
  } else {
    ControlDrawEntry(context, item->hDC, item->rcItem, text.c_str(), TextColour(control, item), background, 0);
  }
  FocusIfAsked(item);
  return 1;
}

INT_PTR ControlOwnerComboMessage(DriverContext* context, UiPage*, UiControl* control, UINT message, WPARAM,
                                 LPARAM lparam) {
  if (message != WM_DRAWITEM) return 0;
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
  if (!DrawsEntry(item) || item->itemID == static_cast<UINT>(-1)) return 0;
  const COLORREF background = GetSysColor(EntryColour(control, item));
  const std::u16string text = EntryText(control->window, CB_GETLBTEXT, item->itemID);
  if (const unsigned disabled = DisabledPicture(context, control, item->itemData)) {
    ControlDrawEntry(context, item->hDC, item->rcItem, text.c_str(), GetSysColor(COLOR_GRAYTEXT), background, disabled);
  } else {
    const int picture = ControlGetOptionPicture(control, static_cast<int>(item->itemData));
    ControlDrawEntry(context, item->hDC, item->rcItem, text.c_str(), TextColour(control, item), background,
                     static_cast<unsigned>(picture));
  }
  SetTextColor(item->hDC, GetSysColor(COLOR_MENUTEXT));
  FocusIfAsked(item);
  return 1;
}

// The check list's parameter block is a plain array of item ids, one per entry.
INT_PTR ControlCheckListMessage(DriverContext* context, UiPage* page, UiControl* control, UINT message,
                                WPARAM wparam, LPARAM lparam) {
  const auto* items = static_cast<const std::uint16_t*>(control->params);
  if (IsColourOf(message, lparam, control)) return ListBrush(context, page, control);
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (!DrawsEntry(item) || item->itemData == 0 || item->CtlID != control->control_id) return 0;
    if (static_cast<int>(item->itemID) >= ControlCheckListCount(control)) return 0;
    const bool checked = ItemGetUiValue(context, items[item->itemID], nullptr) != 0;
    ImageRecord node = ControlOptionNode(context, control);
    const bool off = ControlIsDisabled(control) ||
                     (node && RuleIsOptionDisabled(node, static_cast<int>(item->itemData), context));
    const COLORREF background = GetSysColor(off ? COLOR_BTNFACE : COLOR_WINDOW);
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(item->hDC, &item->rcItem, fill);
    DeleteObject(fill);
    char16_t text[kTextChars] = {};
    ResLoadString(context, static_cast<unsigned>(item->itemData), text, kTextChars);
    TEXTMETRICW metrics{};
    GetTextMetricsW(item->hDC, &metrics);
    RECT place = item->rcItem;
    place.left += 2 * metrics.tmHeight;
    const COLORREF old_text = SetTextColor(item->hDC, GetSysColor(off ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
    SetBkMode(item->hDC, TRANSPARENT);
    DrawTextW(item->hDC, text, -1, &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SetTextColor(item->hDC, old_text);
    const unsigned picture = checked ? (off ? kCheckedDisabled : kChecked) : (off ? kUncheckedDisabled : kUnchecked);
    ResDrawResourcePicture(context, item->hDC, item->rcItem.left, item->rcItem.top, picture, kPicturePlain, background);
    FocusIfAsked(item);
    return 1;
  }
  if ((message == WM_CHAR && wparam == VK_SPACE) || message == WM_LBUTTONUP) {
    const LRESULT selected = control->window ? SendMessageW(control->window, LB_GETCURSEL, 0, 0) : -1;
    if (selected >= 0 && selected < ControlCheckListCount(control) && !ControlIsDisabled(control)) {
      const int id = items[selected];
      ItemSetUiValue(context, id, ItemGetUiValue(context, id, nullptr) ? 0 : 1);
      InvalidateRect(control->window, nullptr, FALSE);
    }
    // Even a disabled list marks the sheet changed: the sheet's Apply follows the person's act.
    PageMarkChanged(page);
  }
  return 0;
}

}  // namespace zema::ui
