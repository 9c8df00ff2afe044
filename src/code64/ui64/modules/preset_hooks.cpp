// The user presets module's hooks in the property sheets: the preset combos and name fields of
// the document pages, the buttons that open the preset manager, the manager itself (move, delete,
// add from file, refresh, name and comment, its settings summary), the save-preset dialog's
// checks, the change-settings and factory-preset buttons, and the enabled state of the manager's
// buttons.
#include "controls/control_numbers.h"
#include "modules/ui_modules.h"

#include <cstring>
#include <vector>

#include "clients/bidi_client.h"
#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "features/presets/preset_list.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "modules/build_features.h"
#include "modules/summary_hooks.h"
#include "pages/hint_popup.h"
#include "pages/page_dialog.h"
#include "pages/page_helpers.h"
#include "pages/page_refresh.h"
#include "pages/preset_lists.h"
#include "pages/preset_save.h"
#include "texts/messages.h"
#include "storage/paths.h"
#include "storage/package_import.h"
#include "storage/settings_file.h"
#include "context/context_open.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "system/memory.h"
#include "texts/strings.h"
#include "winsim/commdlg.h"

namespace zema::ui {
namespace {

constexpr int kIconList = 2001, kManagerComment = 2146;
constexpr int kManagerDelete = 2140, kRefresh = 2141, kAddFromFile = 2142, kMoveUp = 2143, kMoveDown = 2144,
              kSave = 2705;
constexpr int kManagerSummary = 2148;
constexpr int kFactoryButton = 2034, kSaveDialogName = 2452, kUtilityButton = 3010;
// The icon list's buttons and its context menu (menu 20001 of the language library, first sub-menu:
// position 0 opens the manager, position 1 takes the selected preset).
constexpr int kManageButton = 2002, kChangeButton = 2003;
constexpr int kIconListMenu = 20001, kMenuChange = 20002, kMenuManage = 20003;
constexpr int kManagerPage = 1007;
// The detailed pages (page flag 0x10) the change-settings button opens as one sheet, from the
// Layout page.
constexpr int kDetailedPages = 0x10, kDetailedFirstPage = 1003;
constexpr unsigned kMsgNameTaken = 10052, kMsgFirstPresetFixed = 10054, kProposedNamePrefix = 564;

constexpr int kCombos[] = {2036, 2078, 2095, 2921, 3112, 2109, 2713, 3362};
constexpr int kNameFields[] = {2388, 2389, 2390, 2924, 3113, 2391, 2733, 3365};
constexpr int kManagerButtons[] = {2002, 2037, 2079, 2096, 2922, 3114, 2114, 2714, 3363};
struct FocusRow {
  int page;
  int field;
};
constexpr FocusRow kFocusRows[] = {{1032, 2452}, {1002, 2388}, {1003, 2389}, {1004, 2390}, {1005, 2391},
                                   {1042, 2733}, {4016, 2924}, {4030, 3113}, {4036, 3365}};

std::int32_t Selected(DriverContext* context) { return ItemGetUiValue(context, item::zdmPresetNo, nullptr); }

void SetSelected(DriverContext* context, std::int32_t option) { ItemSetUiValue(context, item::zdmPresetNo, option); }

// The preset icon list's value change on whichever page shows it, so its rule runs.
void ChangeIconList(DriverContext* context) {
  PageTable* pages = ContextPages(context);
  for (int p = 0; pages && p < pages->count; ++p) {
    UiPage* page = &pages->rows[p];
    if (!page->window) continue;
    if (UiControl* list = ControlFindOnPage(page, kIconList)) {
      ControlChangeValue(context, page, list, Selected(context), 0);
      return;
    }
  }
}

// Applies entry `index` and selects it; false when its file was refused (damaged), the settings
// and the selection then as they were.
bool ApplyEntry(DriverContext* context, int index) {
  PresetCacheValues(context, nullptr, kPresetCacheFree);
  if (PresetApply(context, index) == kPresetRefused) return false;
  SetSelected(context, index >= 0 ? index + kFirstPreset : kNoPreset);
  ChangeIconList(context);
  return true;
}

void ShowTexts(DriverContext* context, UiPage* page, int row) {
  char16_t text[kPresetValueChars] = {};
  PresetReadListEntry(context, row, kPresetPartName, text);
  SetDlgItemTextW(page->window, kManagerName, text);
  PresetReadListEntry(context, row, kPresetPartComment, text);
  SetDlgItemTextW(page->window, kManagerComment, text);
}

// The manager list's item holds its selected row (0-based; -1 none).
int ListRow(DriverContext* context, UiPage* page) {
  UiControl* list = ControlFindOnPage(page, kManagerList);
  if (!list || !list->item) return -1;
  return static_cast<int>(ItemGetValue(context, list->item->id, nullptr));
}

void SelectRow(DriverContext* context, UiPage* page, int row) {
  UiControl* list = ControlFindOnPage(page, kManagerList);
  if (!list) return;
  if (list->item) ItemSetValue(context, list->item->id, row);
  if (list->window) SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// Fills a preset combo with the names of the list, the entry's option id as item data.
void FillCombo(DriverContext* context, UiControl* combo) {
  SendMessageW(combo->window, CB_RESETCONTENT, 0, 0);
  const int count = PresetGetCount(context);
  ImageRecord node = ControlOptionNode(context, combo);
  ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord) {
    if (SendMessageW(combo->window, CB_GETCOUNT, 0, 0) >= count) return;
    const int entry = id - kFirstPreset;
    if (entry < 0 || entry >= kPresetEntries) return;
    char16_t name[kPresetValueChars] = {};
    PresetReadListEntry(context, entry, kPresetPartName, name);
    const LRESULT row = SendMessageW(combo->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (row >= 0) SendMessageW(combo->window, CB_SETITEMDATA, static_cast<WPARAM>(row), id);
  });
  // Without option nodes the combo lists the entries in order.
  if (!node)
    for (int i = 0; i < count; ++i) {
      char16_t name[kPresetValueChars] = {};
      PresetReadListEntry(context, i, kPresetPartName, name);
      const LRESULT row = SendMessageW(combo->window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      if (row >= 0) SendMessageW(combo->window, CB_SETITEMDATA, static_cast<WPARAM>(row), i + kFirstPreset);
    }
  const std::int32_t at = Selected(context) - kFirstPreset;
  if (at >= 0) SendMessageW(combo->window, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

// The preset icon list: a double click and the context menu's two commands press the page's buttons;
// a right click first selects the row under the pointer. The list keeps every message.
bool ButtonEnabled(UiPage* page, int id) {
  UiControl* button = ControlFindOnPage(page, id);
  return button && !ControlIsDisabled(button);
}

void ShowIconListMenu(DriverContext* context, UiPage* page, UiControl* list, WPARAM wparam, LPARAM lparam) {
  SendMessageW(list->window, WM_LBUTTONDOWN, wparam, lparam);
  SendMessageW(list->window, WM_LBUTTONUP, wparam, lparam);
  HMENU menu = LoadMenuW(ResGetLanguageModule(context), MAKEINTRESOURCEW(kIconListMenu));
  if (!menu) return;
  if (HMENU popup = GetSubMenu(menu, 0)) {
    if (!ButtonEnabled(page, kManageButton)) EnableMenuItem(popup, 0, MF_BYPOSITION | MF_GRAYED);
    if (!ButtonEnabled(page, kChangeButton)) EnableMenuItem(popup, 1, MF_BYPOSITION | MF_GRAYED);
    POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    ClientToScreen(list->window, &at);
    TrackPopupMenu(popup, TPM_LEFTBUTTON, at.x, at.y, 0, page->window, nullptr);
  }
  DestroyMenu(menu);
}

INT_PTR IconListMessage(DriverContext* context, UiPage* page, UiControl* list, UINT message, WPARAM wparam,
                        LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == kMenuChange) PostMessageW(page->window, WM_COMMAND, kChangeButton, 0);
      if (LOWORD(wparam) == kMenuManage) PostMessageW(page->window, WM_COMMAND, kManageButton, 0);
      break;
    case WM_LBUTTONDBLCLK:
      if (ButtonEnabled(page, kChangeButton)) PostMessageW(page->window, WM_COMMAND, kChangeButton, 0);
      break;
    case WM_RBUTTONDOWN:
      if (list->window && !ControlIsDisabled(list)) ShowIconListMenu(context, page, list, wparam, lparam);
      break;
    default: break;
  }
  return 0;
}

INT_PTR ComboMessage(DriverContext* context, UiPage* page, UiControl* combo, UINT message, WPARAM wparam) {
  if (!combo->window) return 0;
  if (message == WM_INITDIALOG) {
    if (!combo->item) return 0;
    FillCombo(context, combo);
    return 1;
  }
  if (message != WM_COMMAND || LOWORD(wparam) != combo->control_id) return 0;
  if (HIWORD(wparam) != kSelectionChanged) return 1;
  const LRESULT row = SendMessageW(combo->window, CB_GETCURSEL, 0, 0);
  if (row < 0 || row >= kPresetEntries) return 1;
  // A pick always applies the preset, the one already named too: the settings may have left it
  // in ways no change mark shows.
  const bool applied = ApplyEntry(context, static_cast<int>(row));
  PageRefreshPresetLists(context);
  PageRefresh(context, page, 1);
  if (applied) PageMarkChanged(page);
  return 1;
}

// A manager button: the manager opens on the selected preset; when it closes, the kept printer
// options go back and the preset the manager left selected is applied.
INT_PTR OpenManager(DriverContext* context, UiPage* page, UiControl* button) {
  UiPage* manager = PageFind(context, kManagerPage);
  ItemSetValue(context, kManagerListItem, Selected(context) - kFirstPreset);
  PresetApply(context, Selected(context) - kFirstPreset);
  ChangeIconList(context);
  // The button's own transaction opens the manager where the model gives it one.
  if (button->node)
    ControlCommand(context, page, button, MAKEWPARAM(button->control_id, BN_CLICKED), 0);
  else if (manager)
    PageOpenSubDialog(context, 4, kManagerPage, page->window);
  UiWork* work = context->work;
  if (std::int32_t* kept = work->preset_kept_values) {
    for (int i = 0; kept[2 * i] != 0 && i < 4096; ++i) ItemSetUiValue(context, kept[2 * i], kept[2 * i + 1]);
    PresetForgetKeptValues(work);
  }
  int row = static_cast<int>(ItemGetValue(context, kManagerListItem, nullptr));
  if (row >= PresetGetCount(context)) row = 0;
  ApplyEntry(context, row);
  PageRefreshPresetLists(context);
  PageRefresh(context, page, 1);
  return 1;
}

// The change-settings button of the Presets page: the detailed pages open as a sheet of their
// own on the selected preset's settings. Cancelled, a watermark the sheet changed goes back to
// its stored entry; a preset saved there becomes the selection.
INT_PTR ChangeSettings(DriverContext* context, UiPage* page) {
  const int count = PresetGetCount(context);
  const std::int32_t selected = Selected(context);
  if (PresetIsWritableAt(context, selected - kFirstPreset))
    ItemRaiseChangeFlags(context, count == kPresetEntries ? 0x40000000u : 0xC0000000u);
  else
    ItemRaiseChangeFlags(context, 0x80000000u);
  if (selected == kNoPreset)
    if (UiControl* list = ControlFindOnPage(page, kIconList); list && list->node)
      ControlApplyNode(context, page, list->node, list->action);
  const INT_PTR answer = PageOpenSubDialog(context, kDetailedPages, kDetailedFirstPage, page->window);
  if (answer <= 0) {
    const std::int32_t entry = ItemGetValue(context, item::zdmWmID, nullptr);
    const std::int32_t kind = ItemGetValue(context, item::zdmWmKind, nullptr);
    if (ItemGetValue(context, item::zdmFuncSelectWaterMark, nullptr) && entry < UserListGetStampCount(context)) {
      if (kind >= 1 && kind <= 3 && UserListLoadStamp(context, entry)) ItemSetValue(context, item::zdmWmID, entry);
    } else {
      ItemSetValue(context, item::zdmFuncSelectWaterMark, 0);
      ItemSetValue(context, item::zdmWmID, 0);
    }
  }
  if (PresetGetCount(context) == count + 1) {
    PresetApply(context, count);
    SetSelected(context, count + kFirstPreset);
    ChangeIconList(context);
  }
  if (HWND button = GetDlgItem(page->window, kChangeButton)) InvalidateRect(button, nullptr, TRUE);
  return 1;
}

// The save-preset dialog: the name is checked before the dialog may close with OK.
INT_PTR SaveDialogOk(DriverContext* context, UiPage* page) {
  char16_t name[kPresetValueChars] = {};
  GetDlgItemTextW(page->window, kSaveDialogName, name, kPresetValueChars);
  if (ModelItem* item = ItemFind(context, item::wdmPresetName)) ItemDescSetString(context, item, name);
  // A selection past the list's end (a devmode from before the list shrank) names no entry.
  std::int32_t selected = Selected(context);
  if (selected - kFirstPreset >= PresetGetCount(context)) selected = kNoPreset;
  int k = PresetFindByName(context, name, selected - kFirstPreset);
  auto refuse = [&](unsigned message, unsigned buttons) {
    const int answer = ResMessageBoxButtons(context, page->window, message, buttons);
    if (buttons == MB_YESNO && answer == IDYES) return 0;
    if (HWND field = GetDlgItem(page->window, kSaveDialogName)) SetFocus(field);
    return 1;
  };
  if (!name[0]) return refuse(kMsgNameEmpty, MB_OK);
  // The first preset stands for the printer's defaults: its name is refused with that reason, and
  // the dialog stays open for another name, as after a No to the replace question.
  if (k == 0) {
    ResMessageBoxWithText(context, page->window, kMsgFirstPresetFixed, name);
    if (HWND field = GetDlgItem(page->window, kSaveDialogName)) {
      SetFocus(field);
      SendMessageW(field, EM_SETSEL, 0, -1);
    }
    return 1;
  }
  if (selected > kNoPreset) {
    // A new name with the first preset selected is a new entry: the first is never written over.
    if (k < 0 && selected > kFirstPreset) k = selected - kFirstPreset;
    else if (k >= 0 && k != selected - kFirstPreset) return refuse(kMsgNameTaken, MB_OK);
  }
  if (PresetGetCount(context) >= kPresetEntries && k < 0) return refuse(kMsgPresetListFull, MB_OK);
  if (k >= 0 && !PresetIsWritableAt(context, k)) return refuse(kMsgReadOnly, MB_OK);
  if (k > 0 && selected == kNoPreset && refuse(kMsgOverwrite, MB_YESNO)) return 1;
  SetSelected(context, k >= 0 ? k + kFirstPreset : kNoPreset);
  context->work->preset_save_pending = 1;
  return 0;
}

// Opens the save-preset dialog and, on OK, stores the settings: into the entry the dialog chose,
// or as a new last entry.
void SavePreset(DriverContext* context, UiPage* page) {
  if (PageOpenSubDialog(context, 4, kSavePresetDialog, page->window) != IDOK) {
    context->work->preset_save_pending = 0;
    return;
  }
  const int saved = PageSaveChosenPreset(context, page->window);
  if (saved >= 0) {
    SetSelected(context, saved + kFirstPreset);
    ItemSetValue(context, kManagerListItem, saved);
  }
  PageRefreshPresetLists(context);
  PageRefresh(context, page, 1);
}

struct ImportState {
  DriverContext* context;
  int added;
};

void ImportFile(const char16_t* path, void* data) {
  auto* state = static_cast<ImportState*>(data);
  if (PresetImportFile(state->context, path)) ++state->added;
}

INT_PTR AddFromFile(DriverContext* context, UiPage* page) {
  if (PresetGetCount(context) >= kPresetEntries) return 1;
  char16_t* result = PresetGetFileDialogResult(context);
  result[0] = u'\0';
  OPENFILENAMEW open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = page->window;
  open.lpstrFilter = u"Settings files (*.zst)\0*.zst\0\0";
  open.lpstrFile = result;
  open.nMaxFile = kPresetFileResultChars;
  open.Flags = OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetOpenFileNameW(&open)) return 1;
  PresetSetFileNameOffset(open.nFileOffset);
  // Several names follow the folder only when the first name's offset is past the folder's end.
  const int folder_end = lstrlenW(result);
  ContextSetPickedFileCount(context, open.nFileOffset > folder_end ? 2 : 1);
  ImportState state{context, 0};
  PresetForEachPickedFile(result, kPresetFileResultChars, static_cast<int>(ContextGetPickedFileCount(context)), ImportFile,
                          &state);
  const int count = PresetGetCount(context);
  if (state.added > 0) {
    ApplyEntry(context, count - 1);
    SelectRow(context, page, count - 1);
    ShowTexts(context, page, count - 1);
  }
  PageRefreshPresetLists(context);
  PageRefresh(context, page, 1);
  return 1;
}

INT_PTR Move(DriverContext* context, UiPage* page, bool up) {
  const int s = ListRow(context, page), n = PresetGetCount(context);
  int t = s;
  if (up && s > 0) t = s - 1;
  if (!up && s < n - 1) t = s + 1;
  if (t == s || s < 1 || t < 1) return 1;
  if (!PresetSwapEntries(context, s, t)) return 1;
  SetSelected(context, t + kFirstPreset);
  PageRefreshPresetLists(context);
  SelectRow(context, page, t);
  ShowTexts(context, page, t);
  PageRefresh(context, page, 0);
  return 1;
}

INT_PTR Delete(DriverContext* context, UiPage* page, UiControl* button) {
  int s = ListRow(context, page);
  const int n = PresetGetCount(context);
  if (s <= 0 || s >= n) return 0;
  if (button->node && ControlResolveNode(context, page, button->node) > 1) return 1;
  for (int i = s; i < n - 1; ++i)
    if (!PresetSwapEntries(context, i, i + 1)) return 1;  // an entry that cannot move stays put
  PresetRemoveLastEntry(context, n - 1);
  if (s >= n - 1) s = n - 2;
  ApplyEntry(context, s);
  PageRefreshPresetLists(context);
  SelectRow(context, page, s);
  ShowTexts(context, page, s);
  PageRefresh(context, page, 1);
  return 1;
}

// The refresh button: the printer is asked again for its options, the package's presets the model
// allows are taken up again (the user is asked before any entry goes), and the printer-option
// values the sheet holds now are kept until the manager closes, so the update does not change
// what the person chose.
INT_PTR Refresh(DriverContext* context, UiPage* page) {
  // A printer that cannot be asked says so; the presets of the package are still read again.
  if (!BidiUpdateWithProgress(context, page->window)) BidiShowUpdateFailed(context, page->window);
  PageUpdateHint(context, nullptr, page->window, 0, 0);
  UiWork* work = context->work;
  PresetForgetKeptValues(work);
  std::vector<std::int32_t> kept;
  for (int position = 0; context->items && position < context->items->count; ++position) {
    const ModelItem& item = context->items->rows[position];
    const int id = item.id;
    if (id == 0 || (!SettingsFileIsPrinterItem(id) && !SettingsFileIsCustomMediaItem(context, id))) continue;
    // A pair holds a number: a text's value is the address of its bytes, which the update may
    // move, so texts are left as the update makes them.
    const std::uint32_t kind = ItemKind(item);
    if (!(kind >= kKindInt8 && kind <= kKindUInt32) && !ItemIsBitKind(kind)) continue;
    kept.push_back(id);
    kept.push_back(ItemGetUiValue(context, id, nullptr));
  }
  kept.push_back(0);
  kept.push_back(0);
  if (auto* block = static_cast<std::int32_t*>(MemAllocZero(kept.size() * sizeof(std::int32_t)))) {
    std::memcpy(block, kept.data(), kept.size() * sizeof(std::int32_t));
    work->preset_kept_values = block;
  }
  InstallRefreshPackagePresets(context, 1);
  int k = PresetCheckDuplicateName(context, page->window, -1);
  if (k < 0 || k >= PresetGetCount(context)) k = 0;
  PageRefreshPresetLists(context);
  SelectRow(context, page, k);
  ShowTexts(context, page, k);
  if (HWND name = GetDlgItem(page->window, kManagerName)) {
    SetFocus(name);
    SendMessageW(name, EM_SETSEL, 0, -1);
  }
  ApplyEntry(context, k);
  PageRefresh(context, page, 1);
  return 1;
}

INT_PTR TextField(DriverContext* context, UiPage* page, UiControl* field, WPARAM wparam, LPARAM lparam) {
  const int code = HIWORD(wparam);
  if (code != kEnChange && code != kEnKillFocus) return 0;
  ControlCommand(context, page, field, wparam, lparam);
  if (code != kEnKillFocus) return 1;
  const int s = ListRow(context, page);
  if (s <= 0) return 1;
  char16_t name[kPresetNameChars] = {};
  GetDlgItemTextW(page->window, kManagerName, name, kPresetNameChars);
  if (!name[0]) {
    if (GetFocus() == GetDlgItem(page->window, kManagerName)) {
      ResMessageBoxButtons(context, page->window, kMsgNameEmpty, MB_OK);
      SetFocus(GetDlgItem(page->window, kManagerName));
    }
    return 1;
  }
  PresetSave(context, s);
  PageRefreshPresetLists(context);
  return 1;
}

INT_PTR ManagerHook(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam, LPARAM lparam) {
  if (control_id == 0) {
    if (message == kMsgPresetDuplicate) {
      const int row = static_cast<int>(wparam);
      ResMessageBoxButtons(context, page->window, kMsgNameTaken, MB_OK);
      SetFocus(GetDlgItem(page->window, kManagerName));
      ApplyEntry(context, row);
      SelectRow(context, page, row);
      PageRefresh(context, page, 1);
      return 1;
    }
    if (message == WM_INITDIALOG) PresetForgetKeptValues(context->work);
    return 0;
  }
  UiControl* control = ControlFindOnPage(page, control_id);
  // The status line shows the settings of the selected preset as they now stand.
  if (control && control_id == kManagerSummary && message == WM_PAINT) {
    BuildSettingsSummary(context, page, control);
    return 0;
  }
  if (!control || !ControlFindOnPage(page, kManagerList) || message != WM_COMMAND || LOWORD(wparam) != control_id)
    return 0;
  switch (control_id) {
    case kMoveUp: return Move(context, page, true);
    case kMoveDown: return Move(context, page, false);
    case kManagerDelete: return Delete(context, page, control);
    case kRefresh: return Refresh(context, page);
    case kAddFromFile: return AddFromFile(context, page);
    case kSave: SavePreset(context, page); return 1;
    case kManagerName:
    case kManagerComment: return TextField(context, page, control, wparam, lparam);
    default: return 0;
  }
}

}  // namespace

void PresetForgetKeptValues(UiWork* work) {
  if (!work) return;
  MemFree(work->preset_kept_values);
  work->preset_kept_values = nullptr;
}

INT_PTR PresetControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam,
                          LPARAM lparam, void*) {
  if (!context || !context->work) return 0;
  if (message == kMsgFocusRequest) {
    for (const FocusRow& row : kFocusRows) {
      if (row.page != page_id) continue;
      UiPage* page = PageFind(context, page_id);
      if (HWND field = ControlFindWindow(page, row.field)) SetFocus(field);
      return 1;
    }
  }
  if (page_id == 0) return 0;
  UiPage* page = PageFind(context, page_id);
  if (!page || !page->window) return 0;
  UiControl* control = control_id ? ControlFindOnPage(page, control_id) : nullptr;
  if (control && control_id == kIconList) return IconListMessage(context, page, control, message, wparam, lparam);
  if (control && IdIn(kCombos, control_id)) return ComboMessage(context, page, control, message, wparam);
  if (control && IdIn(kNameFields, control_id)) {
    if (message != WM_COMMAND || HIWORD(wparam) != kEnKillFocus) return 0;
    ControlCommand(context, page, control, wparam, lparam);
    PageRefreshPresetLists(context);
    return 1;
  }
  if (control && IdIn(kManagerButtons, control_id) && message == WM_COMMAND && LOWORD(wparam) == control_id)
    return OpenManager(context, page, control);
  if (page_id == kManagerPage) return ManagerHook(context, page, control_id, message, wparam, lparam);
  if (page_id == kSavePresetDialog) {
    if (control_id == 0 && message == WM_INITDIALOG) {
      if (ItemGetChangeFlags(context) & 0x10000000) {
        SetSelected(context, kNoPreset);
        ItemClearChangeFlags(context, 0x10000000);
      }
      char16_t name[kPresetValueChars] = {}, proposed[kPresetValueChars] = {};
      if (const ModelItem* item = ItemFind(context, item::wdmPresetName))
        ItemDescGetString(context, item, name, kPresetValueChars);
      if (PresetFindByName(context, name, Selected(context) - kFirstPreset) >= 0 &&
          ResLoadString(context, kProposedNamePrefix, proposed, kPresetValueChars) > 0) {
        lstrcpynW(proposed + lstrlenW(proposed), name, kPresetValueChars - lstrlenW(proposed));
        SetDlgItemTextW(page->window, kSaveDialogName, proposed);
      } else {
        SetDlgItemTextW(page->window, kSaveDialogName, name);
      }
      return 0;
    }
    if (control_id == IDOK && message == WM_COMMAND && LOWORD(wparam) == IDOK) return SaveDialogOk(context, page);
    return 0;
  }
  if (page_id == 1001 && control_id == kChangeButton && message == WM_COMMAND && LOWORD(wparam) == kChangeButton)
    return ChangeSettings(context, page);
  // The utility button shows the job's notification choices: the printer is asked first whether
  // it can tell the user that a job finished or failed, so the choices follow what it answers.
  if (page_id == 1001 && control_id == kUtilityButton && message == WM_COMMAND && LOWORD(wparam) == kUtilityButton) {
    if (!IsFeatureLevel(1)) return 0;
    BidiGetPrintNotification(context, 1);
    if (control) ControlCommand(context, page, control, wparam, lparam);
    return 1;
  }
  if (page_id == 1001 && control_id == kFactoryButton && message == WM_COMMAND && LOWORD(wparam) == kFactoryButton) {
    // The button's own rule puts the page's settings back to the model's defaults first, so
    // what the first preset's file does not hold (a file of the preset group alone) does not
    // outlive the button either.
    if (control && control->node) ControlCommand(context, page, control, MAKEWPARAM(kFactoryButton, BN_CLICKED), 0);
    ApplyEntry(context, 0);
    PageRefreshPresetLists(context);
    PageRefresh(context, page, 1);
    return 1;
  }
  return 0;
}

int PresetEventHook(DriverContext* context, int event, void* argument, void*) {
  if (event != kEventControlDisabled || !argument) return 0;
  auto* query = static_cast<ControlDisabledQuery*>(argument);
  UiControl* control = query->control;
  UiPage* page = query->page;
  if (!control || !page) return 0;
  const int id = control->control_id;
  if (id != kMoveUp && id != kMoveDown && id != kManagerDelete && id != kAddFromFile && id != kSave) return 0;
  UiControl* list = ControlFindOnPage(page, kManagerList);
  if (!list || !list->item) return 0;
  const int s = static_cast<int>(ItemGetValue(context, list->item->id, nullptr));
  const int n = PresetGetCount(context);
  bool disabled = false;
  switch (id) {
    case kMoveUp: disabled = !(1 < s && s < n); break;
    case kMoveDown: disabled = !(0 < s && s < n - 1); break;
    case kManagerDelete: disabled = !(0 < s && s < n); break;
    case kAddFromFile: disabled = n >= kPresetEntries; break;
    default: disabled = s < 0; break;
  }
  control->state = static_cast<std::uint16_t>((control->state & ~0xC) | (disabled ? 4 : 0));
  query->answer = 1;
  return 1;
}

}  // namespace zema::ui
