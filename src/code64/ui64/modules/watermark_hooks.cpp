// The watermark module's hooks in the property sheets: the watermark list of the detailed page
// (filled from the stored entries, picked, deleted), the buttons that make a new text, picture or
// overlay entry or edit the selected one in its dialog, the dialogs' titles and kinds, the text
// watermark's font list, the enabled state of the delete and new buttons, and the preview pictures.
#include "controls/control_numbers.h"
#include "modules/ui_modules.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "features/settings_folders.h"
#include "features/watermarks/watermark_action.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/undo.h"
#include "pages/page_dialog.h"
#include "pages/page_refresh.h"
#include "pages/watermark_preview.h"
#include "modules/watermark_fonts.h"
#include "texts/messages.h"
#include "texts/strings.h"
#include "storage/user_lists.h"
#include "tables/model_tables.h"

namespace zema::ui {
namespace {

constexpr int kMarginPage = 1024, kCopyGuardPage = 4017;
constexpr int kDetailedPage = 1003, kTextDialog = 1022, kPictureDialog = 1023, kOverlayDialog = 1037;
constexpr int kOnOff = 2088, kWatermarkList = 2089, kEdit = 2090, kNewText = 2091, kNewPicture = 2092,
              kNewOverlay = 2407, kWatermarkDelete = 2406, kDefault = 2093;
constexpr int kFontList = 2314, kFontDefault = 2330;
constexpr int kTextName = 2310, kText = 2312, kPictureName = 2339, kOverlayName = 2584;
constexpr unsigned kMsgBuiltIn = 10041, kMsgConfirm = 10029, kMsgConfirmNoOverlay = 10063;
constexpr std::uint32_t kCategoryNewWatermark = 0x20000000, kCategoryTitle = 0x02000000;

struct Kind {
  int kind;
  int dialog;
  int name_field;
  unsigned title;
};
constexpr Kind kWatermarkKinds[] = {{1, kTextDialog, kTextName, 5005}, {2, kPictureDialog, kPictureName, 5006},
                           {3, kOverlayDialog, kOverlayName, 5007}};

const Kind* KindOf(int kind) {
  for (const Kind& k : kWatermarkKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

int Rows(HWND list) { return list ? static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0)) : 0; }

void Renumber(HWND list) {
  const int n = Rows(list);
  for (int i = 0; i < n; ++i) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(i), i);
}

// The entry name of the watermark items by kind, "read error" for a kind the list does not know.
void EntryName(DriverContext* context, char16_t* name, int capacity) {
  const int kind = static_cast<int>(ItemGetUiValue(context, item::zdmWmKind, nullptr));
  const int item = kind == 1 ? item::wdmWmCharName : kind == 2 || kind == 3 ? item::wdmWmImageName : 0;
  name[0] = u'\0';
  if (const ModelItem* found = item ? ItemFind(context, item) : nullptr)
    ItemDescGetString(context, found, name, capacity);
  else
    lstrcpynW(name, u"read error", capacity);
}

// The list holds every stored entry; loading each into the items is undone afterwards, so
// filling the list changes no setting.
void FillList(DriverContext* context, HWND list) {
  DevmodePushUndo(context);
  const int count = UserListGetStampCount(context);
  for (int i = 0; i < count && i < kWatermarkEntries; ++i) {
    UserListLoadStamp(context, i);
    char16_t name[256] = {};
    EntryName(context, name, 256);
    const LRESULT row = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    if (row >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(row), row);
  }
  DevmodePopUndo(context, true);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(ItemGetUiValue(context, item::zdmWmID, nullptr)), 0);
}

void SelectEntry(DriverContext* context, HWND list, int row) {
  UserListLoadStamp(context, row);
  ItemSetUiValue(context, item::zdmWmID, row);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

INT_PTR DeleteEntry(DriverContext* context, UiPage* page, HWND list) {
  int r = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  if (r < kWatermarkBuiltIn) {
    ResMessageBoxButtons(context, page->window, kMsgBuiltIn, MB_OK);
    return 1;
  }
  HWND overlay = GetDlgItem(page->window, kNewOverlay);
  const unsigned ask = overlay && !IsWindowVisible(overlay) ? kMsgConfirmNoOverlay : kMsgConfirm;
  if (ResMessageBoxButtons(context, page->window, ask, MB_OKCANCEL) != IDOK) return 1;
  if (!UserListDeleteStamp(context, r)) return 1;  // the stored list stays as it was, and so does the row
  SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(r), 0);
  Renumber(list);
  r = static_cast<int>(ItemGetUiValue(context, item::zdmWmID, nullptr));
  if (r < 0 || r >= Rows(list)) r = 0;
  SelectEntry(context, list, r);
  InvalidateRect(list, nullptr, TRUE);
  ItemSetValue(context, item::zdmFuncSelectWaterMark, 0);
  return 1;
}

// A new entry of `kind`, or (kind 0) the selected entry edited, in its dialog.
INT_PTR EditEntry(DriverContext* context, UiPage* page, HWND list, int kind) {
  int r = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
  int n = Rows(list);
  const bool create = kind != 0;
  UiWork* work = context->work;
  work->sub_dialog_ok = 0;
  // The dialog edits the selected entry: its items are loaded first, as picking the row loads
  // them, so a sheet opened on settings that never loaded an entry still opens the entry's own
  // dialog and OK cannot store other settings over it.
  if (!create && r >= 0 && r < n) {
    UserListLoadStamp(context, r);
    ItemSetUiValue(context, item::zdmWmID, r);
  }
  const Kind* k = KindOf(create ? kind : static_cast<int>(ItemGetUiValue(context, item::zdmWmKind, nullptr)));
  if (create) {
    ItemSetValue(context, item::wdmWorkFuncValidDefaultStamp, 0);
    ItemRaiseChangeFlags(context, kCategoryNewWatermark);
  } else if (n > 0 && k) {
    ItemSetValue(context, item::wdmWorkFuncValidDefaultStamp, 1);
    ItemRaiseChangeFlags(context, kCategoryTitle);
  }
  if (k && (create || n > 0)) work->sub_dialog_ok = PageOpenSubDialog(context, 4, k->dialog, page->window) == IDOK;
  // The title and new-entry categories belong to the dialog that was to open.
  ItemClearChangeFlags(context, kCategoryNewWatermark | kCategoryTitle);
  if (work->sub_dialog_ok && k) {
    char16_t name[256] = {};
    const int item = k->kind == 1 ? item::wdmWmCharName : item::wdmWmImageName;
    if (const ModelItem* found = ItemFind(context, item)) ItemDescGetString(context, found, name, 256);
    if (create) {
      ItemSetUiValue(context, item::zdmWmKind, k->kind);
      r = static_cast<int>(SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name)));
      ++n;
    } else {
      SendMessageW(list, CB_INSERTSTRING, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(name));
      SendMessageW(list, CB_DELETESTRING, static_cast<WPARAM>(r + 1), 0);
    }
    if (n > 0 && r >= 0) {
      ItemSetUiValue(context, item::zdmWmID, r);
      SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(r), 0);
      FeatureEnsureSettingsFolders(context);
      UserListSaveStamp(context, r);
      Renumber(list);
    }
  }
  for (int id : {kEdit, kNewText, kNewPicture, kNewOverlay})
    if (HWND button = GetDlgItem(page->window, id)) InvalidateRect(button, nullptr, TRUE);
  PageRefresh(context, page, 1);
  return 1;
}

// The page-level start of a watermark dialog: a new entry starts empty, an edited one shows
// its title, and the dialog's kind becomes the entry's kind.
void StartDialog(DriverContext* context, UiPage* page) {
  const std::uint32_t raised = ItemGetChangeFlags(context);
  if (raised & kCategoryNewWatermark) {
    ItemClearChangeFlags(context, kCategoryNewWatermark);
    for (int id : {kTextName, kPictureName, kOverlayName, kText, kPictureFile, kOverlayFile}) {
      SetDlgItemTextW(page->window, id, u"");
      if (UiControl* field = ControlFindOnPage(page, id); field && field->item)
        ItemDescSetString(context, field->item, u"");
    }
    // Its numbers (density, size, angle) start at the model's defaults too: what an entry loaded
    // or a preset applied before left in them (a preset without watermark numbers leaves 0, a
    // size the job cannot take) is not the new entry's.
    for (int i = 0; i < page->control_count; ++i) {
      const UiControl& field = page->controls[i];
      std::int32_t low = 0, high = 0;
      if (field.item && ControlNumberLimits(context, &field, &low, &high))
        ItemSetValue(context, field.item->id, ModelGetItemDefault(field.item->id, context));
    }
  }
  if (raised & kCategoryTitle) {
    ItemClearChangeFlags(context, kCategoryTitle);
    char16_t title[256] = {};
    const Kind* shown = KindOf(page->page_id == kTextDialog ? 1 : page->page_id == kPictureDialog ? 2 : 3);
    if (shown && ResLoadString(context, shown->title, title, 256) > 0) SetWindowTextW(page->window, title);
  }
  const int kind = page->page_id == kTextDialog ? 1 : page->page_id == kPictureDialog ? 2 : 3;
  ItemSetUiValue(context, item::zdmWmKind, kind);
}

INT_PTR PageHook(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam) {
  if (control_id == 0) {
    if (message == WM_INITDIALOG && page->page_id != kDetailedPage) StartDialog(context, page);
    return 0;
  }
  UiControl* control = ControlFindOnPage(page, control_id);
  if (!control) return 0;
  const bool command = message == WM_COMMAND && LOWORD(wparam) == control_id;
  HWND list = ControlFindWindow(page, kWatermarkList);
  switch (control_id) {
    case kWatermarkList:
      if (message == WM_INITDIALOG) {
        if (control->window && Rows(control->window) == 0) FillList(context, control->window);
        return 1;
      }
      if (command && HIWORD(wparam) == kSelectionChanged && list) {
        const int r = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        if (r >= 0) SelectEntry(context, list, r);
        ControlCommand(context, page, control, wparam, 0);
        return 1;
      }
      return 0;
    case kOnOff: {
      if (!command || !control->window) return 0;
      const bool checked = SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
      const bool on = ItemGetValue(context, item::zdmFuncSelectWaterMark, nullptr) != 0;
      if (checked == on) return 0;
      if (checked && list) {
        const int r = static_cast<int>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        if (r >= 0) {
          UserListLoadStamp(context, r);
          ItemSetUiValue(context, item::zdmWmID, r);
        }
      }
      ControlCommand(context, page, control, wparam, 0);
      return 1;
    }
    case kDefault:
      if (!command) return 0;
      ControlCommand(context, page, control, wparam, 0);
      UserListLoadStamp(context, static_cast<int>(ItemGetUiValue(context, item::zdmWmID, nullptr)));
      return 1;
    case kFontList:
    case kFontDefault:
      return WatermarkFontListMessage(context, page, control, message, wparam, kFontList, kFontDefault,
                                      item::wdmWmFontName);
    case kWatermarkDelete:
      return command && list ? DeleteEntry(context, page, list) : 0;
    case kNewText: return command && list ? EditEntry(context, page, list, 1) : 0;
    case kNewPicture: return command && list ? EditEntry(context, page, list, 2) : 0;
    case kNewOverlay: return command && list ? EditEntry(context, page, list, 3) : 0;
    case kEdit: return command && list ? EditEntry(context, page, list, 0) : 0;
    default: return 0;
  }
}

}  // namespace

INT_PTR WatermarkControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam,
                             LPARAM lparam, void*) {
  if (!context || !context->work) return 0;
  if (page_id == kMarginPage || page_id == kCopyGuardPage) {
    UiPage* page = PageFind(context, page_id);
    if (!page || !page->window) return 0;
    return page_id == kMarginPage ? WatermarkMarginHook(context, page, control_id, message, wparam, lparam)
                                  : WatermarkCopyGuardHook(context, page, control_id, message, wparam, lparam);
  }
  if (page_id != kDetailedPage && page_id != kTextDialog && page_id != kPictureDialog && page_id != kOverlayDialog)
    return 0;
  UiPage* page = PageFind(context, page_id);
  if (!page || !page->window) return 0;
  return PageHook(context, page, control_id, message, wparam);
}

int WatermarkEventHook(DriverContext* context, int event, void* argument, void*) {
  if (!context || !argument) return 0;
  if (event == kEventControlDisabled) {
    auto* query = static_cast<ControlDisabledQuery*>(argument);
    if (!query->control || !query->page) return 0;
    const int id = query->control->control_id;
    if (id != kWatermarkDelete && id != kNewText && id != kNewPicture && id != kNewOverlay) return 0;
    HWND list = query->page->window ? GetDlgItem(query->page->window, kWatermarkList) : nullptr;
    bool disabled = false;
    if (id == kWatermarkDelete)
      disabled = list && SendMessageW(list, CB_GETCURSEL, 0, 0) < kWatermarkBuiltIn;
    else
      disabled = list && Rows(list) >= kWatermarkEntries;
    if (!disabled) {
      // The control's own rule decides; without one it is enabled again.
      query->control->state = static_cast<std::uint16_t>(query->control->state & ~0xC);
      return 1;
    }
    query->control->state = static_cast<std::uint16_t>((query->control->state & ~0xC) | 4);
    query->answer = 1;
    return 1;
  }
  if (event == kEventDrawPreview) {
    auto* draw = static_cast<PreviewDrawEvent*>(argument);
    PageDrawWatermarkPreview(context, draw->control, draw->width, draw->height, &draw->rectangle, draw->dc);
    PageDrawCopyGuardPreview(context, draw->control, draw->width, draw->height, &draw->rectangle, draw->dc);
    return 1;
  }
  return 0;
}

}  // namespace zema::ui
