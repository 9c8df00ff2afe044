// The user quality sets on the print-quality page: the check box that switches them on, the list
// of sets (each drawn by its name, which is read without changing a setting), picking a set, and
// the button that saves the current settings as a set through the save dialog.
#include "modules/colour_ui.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/list_entries.h"
#include "controls/value_change.h"
#include "features/colour/colour_module.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "modules/undo.h"
#include "pages/page_dialog.h"
#include "pages/picture_drawing.h"
#include "storage/preset_entries.h"
#include "storage/settings_file.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

constexpr int kUseSets = 2133, kSetList = 2134, kSaveButton = 2136, kSaveDialog = 1033;
constexpr int kStandardRadio = 2122;
constexpr int kModeRadios[] = {2126, 2127, 2128};
constexpr int kUserSets = 8;
// The save dialog's set types are options 6137-6144; the list's options 135-142.
constexpr std::int32_t kFirstSetType = 6137, kFirstSetOption = 135;
// The pictures of the list's sets, one per place, and their greyed forms.
constexpr unsigned kFirstPicture = 6137, kFirstGreyPicture = 6152;
constexpr int kSetNameChars = 260;
// The name shown for a place that holds no set.
constexpr unsigned kNothingSaved = 7009;

int SelectedRow(UiPage* page) {
  HWND list = ControlFindWindow(page, kSetList);
  return list ? static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)) : -1;
}

// The name of set `row`, read by loading the set between an undo level and its revert; a place
// where nothing was saved says so rather than showing its picture alone.
void SetName(DriverContext* context, int row, char16_t* name) {
  name[0] = u'\0';
  DevmodePushUndo(context);
  if (UserListApplyQuality(context, row))
    if (const ModelItem* item = ItemFind(context, item::wdmUserSetName)) ItemDescGetString(context, item, name, kSetNameChars);
  DevmodePopUndo(context, true);
  if (!name[0]) ResLoadString(context, kNothingSaved, name, kSetNameChars);
}

}  // namespace

INT_PTR ColorDrawUserSet(DriverContext* context, UiPage* page, int list_id, LPARAM lparam) {
  auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
  if (!draw || !(draw->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || !draw->itemData) return 0;
  HWND list = ControlFindWindow(page, list_id);
  const bool disabled = list && !IsWindowEnabled(list);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  const int background = ControlEntryBackground(disabled, selected);
  FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(background));
  // Each set's own picture in a square at the left, in its greyed form while the list is off.
  const int square = (draw->rcItem.bottom - draw->rcItem.top) + 10;
  const unsigned picture = (disabled ? kFirstGreyPicture : kFirstPicture) + draw->itemID;
  if (draw->itemID < static_cast<UINT>(kUserSets))
    ResDrawResourcePicture(context, draw->hDC, draw->rcItem.left + square / 2,
                           (draw->rcItem.top + draw->rcItem.bottom) / 2, picture,
                           kPicturePlain | kPictureCentreX | kPictureMiddleY, GetSysColor(background));
  char16_t name[kSetNameChars] = {};
  SetName(context, static_cast<int>(draw->itemID), name);
  RECT text = draw->rcItem;
  text.left += square;
  SetBkMode(draw->hDC, TRANSPARENT);
  SetTextColor(draw->hDC, GetSysColor(ControlEntryTextColour(disabled, selected)));
  DrawTextW(draw->hDC, name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if ((draw->itemAction & ODA_FOCUS) || (draw->itemState & ODS_FOCUS)) DrawFocusRect(draw->hDC, &draw->rcItem);
  return 1;
}

namespace {

// The check box: switched on, the selected set applies; switched off, the chosen print mode's
// own settings come back.
INT_PTR SwitchSets(DriverContext* context, UiPage* page, UiControl* box, WPARAM wparam, LPARAM lparam) {
  HWND window = ControlFindWindow(page, kUseSets);
  if (!window || !box->item) return 0;
  const bool checked = SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (checked == (ItemDescGetValue(context, box->item) != 0)) return 0;
  if (checked) {
    UserListApplyQuality(context, SelectedRow(page));
  } else {
    UiControl* radio = ControlFindOnPage(page, kStandardRadio);
    for (int id : kModeRadios)
      if (HWND r = ControlFindWindow(page, id); r && SendMessageW(r, BM_GETCHECK, 0, 0) == BST_CHECKED)
        radio = ControlFindOnPage(page, id);
    if (radio && radio->node) ControlApplyNode(context, page, radio->node, 0);
  }
  ControlCommand(context, page, box, wparam, lparam);
  ModuleBroadcastEvent(context, kEventProfilesChanged, nullptr);
  return 1;
}

INT_PTR PickSet(DriverContext* context, UiPage* page, UiControl* list) {
  const int row = SelectedRow(page);
  if (row < 0) return 1;
  UserListApplyQuality(context, row);
  HWND window = ControlFindWindow(page, kSetList);
  const auto option = static_cast<std::int32_t>(SendMessageW(window, LB_GETITEMDATA, static_cast<WPARAM>(row), 0));
  if (list->item) ItemSetUiValueOfControl(context, list, option ? option : kFirstSetOption + row);
  ControlChangeValue(context, page, list, ItemGetUiValueOfControl(context, list), 0);
  if (list->node) ControlApplyNode(context, page, list->node, 0);
  ModuleBroadcastEvent(context, kEventProfilesChanged, nullptr);
  return 1;
}

// The save button: the selected set's settings are the starting point; the dialog names the set
// and picks its place, and the current settings are saved there.
INT_PTR SaveSet(DriverContext* context, UiPage* page, UiControl* button, WPARAM wparam, LPARAM lparam) {
  const int row = SelectedRow(page);
  if (row < 0) return 1;
  UserListApplyQuality(context, row);
  if (!ColorOpenButtonDialog(context, page, button, kSaveDialog, wparam, lparam)) return 1;
  ControlRunAction(context, 1);
  const std::int32_t type = ItemGetUiValue(context, item::wdmUserSetType, nullptr);
  const int slot = type >= kFirstSetType && type < kFirstSetType + kUserSets ? type - kFirstSetType : row;
  const int saved = ColorSaveUserSet(context, slot);
  UiControl* list = ControlFindOnPage(page, kSetList);
  if (saved >= 0 && list && list->item) ItemSetUiValueOfControl(context, list, kFirstSetOption + saved);
  if (HWND window = ControlFindWindow(page, kSetList)) InvalidateRect(window, nullptr, TRUE);
  return 1;
}

}  // namespace

int ColorSaveUserSet(DriverContext* context, int slot) {
  if (!context || !context->work || slot < 0 || slot >= kUserSets) return -1;
  const int count = UserListGetQualityCount(context);
  if (slot < count) return UserListSaveQuality(context, slot) ? slot : -1;
  if (count >= kUserSets) return -1;
  // A new set goes to the list's next place, in a file of its own written before it is listed.
  char16_t file[MAX_PATH] = {};
  if (!PresetMakeFileName(context, file)) return -1;
  char16_t name[kSetNameChars] = {};
  if (const ModelItem* item = ItemFind(context, item::wdmUserSetName)) ItemDescGetString(context, item, name, kSetNameChars);
  if (!SettingsFileSave(context->printer, file, kZstQuality, context) || !UserListAppendQuality(context, file, name)) {
    DeleteFileW(file);
    return -1;
  }
  return count;
}

INT_PTR ColorQualityPageHook(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                             LPARAM lparam) {
  UiControl* control = control_id ? ControlFindOnPage(page, control_id) : nullptr;
  if (!control) return 0;
  if (control_id == kUseSets && message == WM_COMMAND && LOWORD(wparam) == kUseSets)
    return SwitchSets(context, page, control, wparam, lparam);
  if (control_id == kSetList && message == WM_DRAWITEM) return ColorDrawUserSet(context, page, kSetList, lparam);
  if (control_id == kSetList && message == WM_COMMAND && LOWORD(wparam) == kSetList && HIWORD(wparam) == LBN_SELCHANGE)
    return PickSet(context, page, control);
  if (control_id == kSaveButton && message == WM_COMMAND && LOWORD(wparam) == kSaveButton)
    return SaveSet(context, page, control, wparam, lparam);
  return 0;
}

}  // namespace zema::ui
