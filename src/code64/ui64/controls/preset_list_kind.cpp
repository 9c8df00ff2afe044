// The preset icon list: one entry per stored preset, never more than the preset list holds,
// each entry's item data the option id, 119 + the number of the preset's entry. A pick applies
// that entry, as a pick in the pages' preset lists does, and runs the list's rule; a preset the
// rules refuse is taken back with a beep and the first preset takes its place. Drawing an entry
// applies its preset only for the drawing and puts the working settings back afterwards: the
// entry shows the linked picture (the printer picture) for the preset's settings above the
// preset's name.
#include "controls/control_kinds.h"
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "controls/list_entries.h"
#include "controls/value_change.h"
#include "features/presets/preset_list.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/undo.h"
#include "pages/option_picture.h"
#include "pages/page_refresh.h"
#include "pages/preset_lists.h"
#include "storage/user_list_presets.h"

namespace zema::ui {
namespace {

// Applies the preset of list row `index` by the entry its option id names and stores the option
// id; false when the preset's file was refused (damaged), the settings and the selection then as
// they were.
bool ApplyEntry(DriverContext* context, UiControl* control, WPARAM index) {
  const LRESULT option = SendMessageW(control->window, LB_GETITEMDATA, index, 0);
  if (PresetApply(context, option == LB_ERR ? -1 : static_cast<int>(option) - kFirstPreset) == kPresetRefused)
    return false;
  if (control->item && option != LB_ERR) ItemDescSetUiValue(context, control->item, static_cast<std::int32_t>(option));
  return true;
}

// The tray, media and colour choices that a selected entry shows as they are now.
constexpr int kKeptItems[] = {item::dmDefaultSource, item::zdmMediaType, item::zdmOutputTrayID, item::dmColor,
                              item::zdmColor};

}  // namespace

INT_PTR ControlPresetListInit(DriverContext* context, UiPage* page, UiControl* control) {
  const INT_PTR filled = ControlFillList(context, control, kListMessages, PresetGetCount(context));
  // The rows carry the model's names of the options ("Preset 1"); each takes its preset's own
  // name, which the entry shows and what the page's other preset lists say.
  const LRESULT rows = control->window ? SendMessageW(control->window, LB_GETCOUNT, 0, 0) : 0;
  for (LRESULT row = 0; row < rows; ++row) {
    const LRESULT option = SendMessageW(control->window, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    if (option == LB_ERR || option < kFirstPreset) continue;
    char16_t name[kPresetValueChars] = {};
    PresetReadListEntry(context, static_cast<int>(option) - kFirstPreset, kPresetPartName, name);
    SendMessageW(control->window, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    SendMessageW(control->window, LB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(name));
    SendMessageW(control->window, LB_SETITEMDATA, static_cast<WPARAM>(row), option);
  }
  ControlSyncListSelection(context, page, control);
  return filled;
}

INT_PTR ControlPresetListCommand(DriverContext* context, UiPage* page, UiControl* control, WPARAM wparam, LPARAM) {
  if (HIWORD(wparam) != kSelectionChanged || !control->window) return 0;
  const LRESULT index = SendMessageW(control->window, LB_GETCURSEL, 0, 0);
  if (index < 0) return 0;
  PresetCacheValues(context, nullptr, kPresetCacheFree);
  DevmodePushUndo(context);
  if (!ApplyEntry(context, control, static_cast<WPARAM>(index))) {
    DevmodePopUndo(context, true);
    ControlSyncListSelection(context, page, control);
    PageRefreshPresetLists(context);
    return 1;
  }
  if (ControlChangeValue(context, page, control, 0, 0) != 0) {
    DevmodePopUndo(context, true);
    MessageBeep(static_cast<UINT>(-1));
    PresetCacheValues(context, nullptr, kPresetCacheFree);
    ApplyEntry(context, control, 0);
    if (ItemGetUiValue(context, item::zdmHiddenFunc13, nullptr) || ItemGetUiValue(context, item::zdmHiddenFunc14, nullptr))
      ControlApplyNode(context, page, control->node, control->action);
    ControlSyncListSelection(context, page, control);
  } else {
    DevmodePopUndo(context, false);
  }
  PageRefresh(context, page, 1);
  return 1;
}

INT_PTR ControlPresetListMessage(DriverContext* context, UiPage*, UiControl* control, UINT message, WPARAM,
                                 LPARAM lparam) {
  if (message != WM_DRAWITEM) return 0;
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
  if (!item || !(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || item->itemID == static_cast<UINT>(-1)) return 0;
  DevmodePushUndo(context);
  std::int32_t kept[std::size(kKeptItems)] = {};
  for (std::size_t i = 0; i < std::size(kKeptItems); ++i) kept[i] = ItemGetUiValue(context, kKeptItems[i], nullptr);
  PresetApply(context, static_cast<int>(item->itemData) - kFirstPreset);
  if (!(item->itemAction & ODA_SELECT) && (item->itemState & ODS_SELECTED))
    for (std::size_t i = 0; i < std::size(kKeptItems); ++i) ItemSetUiValue(context, kKeptItems[i], kept[i]);
  if (item->itemData != 0) {
    const bool disabled = ControlIsDisabled(control);
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF background = disabled ? GetSysColor(COLOR_BTNFACE) : selected ? GetSysColor(COLOR_HIGHLIGHT) : 0xFFFFFF;
    const COLORREF text = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : disabled ? GetSysColor(COLOR_GRAYTEXT) : 0;
    char16_t name[kPresetValueChars] = {};
    const int row = static_cast<int>(item->itemData) - kFirstPreset;
    if (row >= 0) PresetReadListEntry(context, row, kPresetPartName, name);
    TEXTMETRICW metrics{};
    GetTextMetricsW(item->hDC, &metrics);
    HBRUSH fill = CreateSolidBrush(background);
    FillRect(item->hDC, &item->rcItem, fill);
    DeleteObject(fill);
    RECT band = item->rcItem;
    band.top = band.bottom - (metrics.tmHeight + 4);
    const COLORREF old = SetTextColor(item->hDC, text);
    SetBkMode(item->hDC, TRANSPARENT);
    DrawTextW(item->hDC, name, -1, &band, DT_END_ELLIPSIS | DT_NOPREFIX | DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    SetTextColor(item->hDC, old);
    // Above the name, the linked picture as the preset's settings make it, on the entry's colour.
    if (UiControl* picture = control->linked_control ? ControlFind(context, nullptr, control->linked_control) : nullptr) {
      UiWork* work = context->work;
      const COLORREF kept_background = work->picture_background;
      work->picture_background = background;
      RECT above = item->rcItem;
      above.bottom = band.top;
      PageDrawOptionPicture(context, nullptr, picture, item->hDC, &above);
      work->picture_background = kept_background;
    }
  }
  DevmodePopUndo(context, true);
  if ((item->itemAction & ODA_FOCUS) || (item->itemState & ODS_FOCUS)) DrawFocusRect(item->hDC, &item->rcItem);
  return 1;
}

}  // namespace zema::ui
