// The sheet-level behaviour of the pages on top of the page dialog procedure: the property-sheet
// page procedure (it places the preset-save buttons beside OK when the preset module asked for
// them), the preset save those buttons run, and the apply: the page's own rule, then the commit
// of the working settings once per apply, on the context's first page.
#include <cstring>

#include "context/devmode_sizes.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_numbers.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "features/presets/preset_list.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/unnamed_items.h"
#include "items/control_lookup.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "pages/page_dialog.h"
#include "pages/page_helpers.h"
#include "pages/page_refresh.h"
#include "pages/preset_lists.h"
#include "pages/preset_save.h"
#include "storage/admin_defaults.h"
#include "storage/admin_locks.h"
#include "storage/preset_entries.h"
#include "storage/printer_data.h"
#include "storage/user_list_presets.h"
#include "system/services.h"
#include "tables/fixed_tables.h"
#include "texts/messages.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

// Bits of the context's change flags. PlaceSaveButtons uses up the two asking bits and raises
// kSaveButtons, which makes SheetApply save a preset before it applies. kSaving is raised for a
// new save before the page's rule runs.
constexpr std::uint32_t kAskSaveNew = 0x80000000, kAskSaveOver = 0x40000000, kSaveButtons = 0x800000,
                        kSaving = 0x10000000;
// These serve both as command numbers and as control ids of the buttons, so SheetApply can tell
// which save is offered by looking for a button with the id.
constexpr int kSaveNew = 11111, kSaveOver = 22222;
constexpr unsigned kSaveNewCaption = 372, kSaveOverCaption = 373;
constexpr UINT kMsgChangeRefusedId = 32775;
constexpr int kPresetNameField = 2145;
constexpr std::uint16_t kDocumentPage = 0x1, kDevicePage = 0x2, kBothSheets = 0x10;
constexpr int kEventDocumentCommitted = 28, kEventLockChanged = 60, kEventLockCommitted = 59,
              kEventDefaultsLocked = 61, kEventDefaultsFree = 62;
constexpr int kActionCommitDocument = 326;

// Maps both corners from screen coordinates to the client area of `parent`, the coordinates in
// which child windows are moved and created.
RECT ClientRectOf(HWND child, HWND parent) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The preset-save buttons: OK widened, a second button to its left when both saves were asked.
void PlaceSaveButtons(DriverContext* context, HWND sheet) {
  HWND ok = GetDlgItem(sheet, IDOK);
  if (!ok) return;
  RECT place = ClientRectOf(ok, sheet);
  // OK grows by a third to the left while its right edge stays: a button from 210 to 300 is 90
  // wide, becomes 120 wide and then runs from 180 to 300.
  const int width = (place.right - place.left) * 4 / 3, height = place.bottom - place.top;
  MoveWindow(ok, place.right - width, place.top, width, height, TRUE);
  // With both saves asked, the new button takes save-new and its bit is cleared, so the code
  // further down turns OK into save-over. With one asked, OK itself takes that one.
  if ((ItemGetChangeFlags(context) & (kAskSaveNew | kAskSaveOver)) == (kAskSaveNew | kAskSaveOver)) {
    RECT cancel = place;
    if (HWND cancel_button = GetDlgItem(sheet, IDCANCEL)) cancel = ClientRectOf(cancel_button, sheet);
    // Repeats the gap between OK and Cancel. With OK now from 180 to 300 and Cancel at 306, x is 2
    // * 180 - 306 = 54; the new button ends at 174, again 6 short of its neighbour.
    const int x = 2 * (place.right - width) - cancel.left;
    // The default-button style is dropped from the copy so that the sheet does not get two default
    // buttons.
    const LONG style = GetWindowLongW(ok, GWL_STYLE) & ~static_cast<LONG>(BS_DEFPUSHBUTTON);
    const std::u16string caption = ResText(context, kSaveNewCaption);
    HWND second = CreateWindowExW(static_cast<DWORD>(GetWindowLongW(ok, GWL_EXSTYLE)), u"BUTTON", caption.c_str(),
                                  static_cast<DWORD>(style), x, cancel.top, width, height, sheet,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSaveNew)), nullptr, nullptr);
    if (second) {
      SetWindowLongPtrW(second, GWLP_USERDATA, GetWindowLongPtrW(ok, GWLP_USERDATA));
      SendMessageW(second, WM_SETFONT, SendMessageW(ok, WM_GETFONT, 0, 0), FALSE);
    }
    ItemClearChangeFlags(context, kAskSaveNew);
  }
  // Read again because the block above may have cleared the save-new bit.
  const std::uint32_t asked = ItemGetChangeFlags(context);
  if (asked & kAskSaveNew) {
    SetWindowTextW(ok, ResText(context, kSaveNewCaption).c_str());
    // With the new id, GetDlgItem no longer finds this button as IDOK, so pages created later do
    // not place the buttons a second time.
    SetWindowLongPtrW(ok, GWLP_ID, kSaveNew);
    ItemClearChangeFlags(context, kAskSaveNew);
  } else if (asked & kAskSaveOver) {
    SetWindowTextW(ok, ResText(context, kSaveOverCaption).c_str());
    SetWindowLongPtrW(ok, GWLP_ID, kSaveOver);
    ItemClearChangeFlags(context, kAskSaveOver);
  }
  ItemRaiseChangeFlags(context, kSaveButtons);
}

// The name of the save-over command: false (with its message shown) when it cannot be saved under.
bool NameAccepted(DriverContext* context, UiPage* page, HWND window) {
  char16_t name[kPresetValueChars] = {};
  // A missing page, field or item leaves the name empty, which is then refused like a name the
  // user left blank.
  UiPage* manager = PageFind(context, 1007);
  UiControl* field = manager ? ControlFindOnPage(manager, kPresetNameField) : nullptr;
  if (field && field->item) ItemDescGetString(context, field->item, name, kPresetValueChars);
  if (!name[0]) {
    ResMessageBoxButtons(context, window, kMsgNameEmpty, MB_OK);
    return false;
  }
  const std::int32_t selected = ItemGetUiValue(context, item::zdmPresetNo, nullptr);
  const int found = PresetFindByName(context, name, selected - kFirstPreset);
  // Index 0 is refused in every case, a higher one only when it is not writable. A negative result
  // means no preset has the name, and it passes both this test and the next.
  if (found == 0 || (found > 0 && !PresetIsWritableAt(context, found))) {
    ResMessageBoxButtons(context, window, kMsgReadOnly, MB_OK);
    return false;
  }
  // The name belongs to a preset other than the selected one. After a Yes the selection moves
  // there, so that the save goes to the preset the user agreed to replace.
  if (found > 0 && found != selected - kFirstPreset) {
    if (ResMessageBoxButtons(context, window, kMsgOverwrite, MB_YESNO) != IDYES) return false;
    ItemSetUiValue(context, item::zdmPresetNo, found + kFirstPreset);
  }
  (void)page;
  return true;
}

void Commit(DriverContext* context, UiPage* page, HWND window) {
  UiWork* work = context->work;
  const bool document = page->flags & kDocumentPage;
  const bool device = page->flags & kDevicePage;
  if (document && IsFeatureLevel(2)) ModuleBroadcastAction(context, kActionCommitDocument);
  // Worked out once up front, because the storing and refreshing steps lie between its two uses
  // and `lock_page_changed` is cleared at the end.
  const bool lock_changed = device && IsFeatureLevel(2) && !ItemIsLockOn(context) && work->lock_page_changed;
  if (lock_changed) {
    if (!ItemIsTrayLocked(context)) {
      // When bit value 2 is set, the small-tray lock keeps its present value.
      ItemSetValue(context, item::zdmLockInfoLockSmallPaperTray, 0);
    } else if (!(ItemGetValue(context, item::zdmLock000InfoBitDefault, nullptr) & 2)) {
      const auto locked_tray = ItemGetValue(context, item::wdmLock001Info, nullptr);
      // The table ends at a row whose value is 0. The first row that names the locked tray and
      // whose enabling item is nonzero sets the lock; without such a row the value stays as it
      // was.
      for (const TrayAliasRow* row = ModelGetTrayAliasTable(); row && row->value; ++row)
        if (row->value == locked_tray && ItemGetValue(context, row->enabling_item, nullptr)) {
          ItemSetValue(context, item::zdmLockInfoLockSmallPaperTray, 1);
          break;
        }
    }
  }
  // Only per-user mode stores the device settings here and marks the sheet as committed.
  // wdmUIStart is 0 while they are stored and 1 again afterwards; in the other mode it stays 0.
  if (SysIsPerUserMode()) {
    SendMessageW(GetParent(window), PSM_UNCHANGED, reinterpret_cast<WPARAM>(window), 0);
    ItemSetValue(context, item::wdmUIStart, 0);
    PrnDataCommitDeviceSettings(context);
    work->sheet_committed = 1;
    ItemSetValue(context, item::wdmUIStart, 1);
  } else {
    ItemSetValue(context, item::wdmUIStart, 0);
  }
  ItemClearChangedMarks(context);
  PageRefresh(context, page, 1);
  if (document) ModuleBroadcastEvent(context, kEventDocumentCommitted, page);
  if (device && IsFeatureLevel(2)) {
    // Listeners hear of the changed lock before the defaults are copied and written, and of locked
    // defaults only after both, so a listener to that last event finds them stored.
    if (lock_changed) {
      ModuleBroadcastEvent(context, kEventLockChanged, page);
      ModuleBroadcastEvent(context, kEventLockCommitted, page);
      if (ItemIsDefaultLocked(context)) {
        // The buffer must hold at least DevmodeGetWorkSize() bytes, as that many are copied
        // without a further check.
        if (work->lock_default_devmode)
          std::memcpy(work->lock_default_devmode, context->working_devmode, DevmodeGetWorkSize());
        PrnDataWriteLockDefaultData(context->printer, context);
        SettingsFileWriteDefaultSection(context);
        ModuleBroadcastEvent(context, kEventDefaultsLocked, page);
      } else {
        ModuleBroadcastEvent(context, kEventDefaultsFree, page);
      }
      if (!SysIsConnection(context)) PrnDataWriteLocks(context->printer, context);
    }
    work->lock_page_changed = 0;
  }
}

}  // namespace

// The page's own rule (the node of its symbol) with the dialog counted as accepted; true when it
// refused or a follow-up page it opened was cancelled.
bool PageRuleRefuses(DriverContext* context, UiPage* page) {
  // The rule is run through a temporary control with id 0 that carries only the page's node. A
  // page without a symbol or node has no rule to refuse with.
  UiControl carrier{};
  carrier.control_id = 0;
  if (page->symbol) carrier.node = ModelNodeAddress(ModelFindNodeBySymbol(page->symbol, context));
  UiWork* work = context->work;
  // Set to 1 for the run so that a 0 afterwards can only come from a cancelled follow-up page. The
  // earlier value is then put back, since the rule alone must not count as the user's OK.
  const std::uint32_t accepted = work->sheet_accepted;
  work->sheet_accepted = 1;
  const bool refused = carrier.node && ControlChangeValue(context, page, &carrier, 0, 0) == 1;
  const bool cancelled = work->sheet_accepted == 0;
  work->sheet_accepted = accepted;
  return refused || cancelled;
}

INT_PTR CALLBACK PageSheetDialogProc(HWND page_window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Only the creation message needs work here, because its `lparam` is the PROPSHEETPAGEW that
  // SheetAddPages filled in; PageDialogProc is given the context in its place.
  if (message != WM_INITDIALOG) return PageDialogProc(page_window, message, wparam, lparam);
  const auto* sheet_page = reinterpret_cast<const PROPSHEETPAGEW*>(lparam);
  auto* context = sheet_page ? reinterpret_cast<DriverContext*>(sheet_page->lParam) : nullptr;
  if (context) {
    // The template is a number stored as a pointer, so its low word is the page number: a template
    // made from 1007 gives 1007.
    context->current_page = static_cast<std::int16_t>(LOWORD(reinterpret_cast<ULONG_PTR>(sheet_page->pszTemplate)));
    HWND sheet = GetParent(page_window);
    if ((ItemGetChangeFlags(context) & (kAskSaveNew | kAskSaveOver)) && sheet && GetDlgItem(sheet, IDOK))
      PlaceSaveButtons(context, sheet);
  }
  // The page shows once it is fitted and every control is evaluated.
  for (HWND child = GetWindow(page_window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    ShowWindow(child, SW_HIDE);
  return PageDialogProc(page_window, message, wparam, reinterpret_cast<LPARAM>(context));
}

INT_PTR SheetSavePreset(DriverContext* context, UiPage* page, HWND window, int command) {
  // Raised before the rule runs so that the rule can see a new save is under way; a refusal takes
  // it back.
  if (command == kSaveNew) ItemRaiseChangeFlags(context, kSaving);
  if (PageRuleRefuses(context, page)) {
    ItemClearChangeFlags(context, kSaving);
    PageRefresh(context, page, 0);
    return FALSE;
  }
  // Save-over checks the name already entered; any other command asks through the save dialog, and
  // leaving that without OK drops the pending save.
  if (command == kSaveOver) {
    if (!NameAccepted(context, page, window)) {
      ModuleDispatchControlMessage(context, page->page_id, 0, kMsgChangeRefusedId, 0, 0);
      return FALSE;
    }
  } else if (PageOpenSubDialog(context, 4, kSavePresetDialog, window) != IDOK) {
    context->work->preset_save_pending = 0;
    return FALSE;
  }
  HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const int saved = PageSaveChosenPreset(context, window);
  // The lists show the preset just saved: it is selected before they are filled again.
  if (saved >= 0) ItemSetUiValue(context, item::zdmPresetNo, saved + kFirstPreset);
  PageRefreshPresetLists(context);
  // With the sheet's own save buttons the sheet's OK follows once the save has finished; a
  // page's save button, and a save that was refused, leave the sheet open.
  if (ItemGetChangeFlags(context) & kSaveButtons) {
    // Cleared before OK is pressed again, or SheetApply would start another save instead of
    // applying. The command is posted, so it is handled after this method has returned.
    ItemClearChangeFlags(context, kSaveButtons);
    if (saved >= 0) PostMessageW(window, WM_COMMAND, kCommandPressOk, 0);
  }
  SetCursor(cursor);
  PageRefresh(context, page, 0);
  return FALSE;
}

INT_PTR SheetApply(DriverContext* context, UiPage* page, HWND window) {
  UiWork* work = context->work;
  // Marks an apply in progress; every return path below sets it back to 0.
  work->apply_check = 1;
  if (ItemGetChangeFlags(context) & kSaveButtons) {
    // The preset is saved first; the save presses OK again when it has finished.
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    HWND sheet = GetParent(window);
    // Save-over wins whenever its button exists, which includes the case with both buttons, where
    // OK carries that id.
    PostMessageW(window, WM_COMMAND, sheet && GetDlgItem(sheet, kSaveOver) ? kSaveOver : kSaveNew, 0);
    work->apply_check = 0;
    return TRUE;
  }
  if (PageRuleRefuses(context, page)) {
    HWND sheet = GetParent(window);
    // The refusing page need not be the one in front, so the visible page is looked up and
    // refreshed to show what the rule changed.
    auto shown = reinterpret_cast<HWND>(sheet ? SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0) : 0);
    if (UiPage* front = shown ? PageFindByWindow(context, shown) : nullptr) PageRefresh(context, front, 1);
    SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_INVALID_NOCHANGEPAGE);
    work->apply_check = 0;
    return TRUE;
  }
  SetWindowLongPtrW(window, DWLP_MSGRESULT, PSNRET_NOERROR);
  work->sheet_accepted = 1;
  // A page with only the 0x10 flag counts as a sheet page unless kPresentUiMode is 1.
  const bool sheet_page = (page->flags & (kDocumentPage | kDevicePage)) ||
                          ((page->flags & kBothSheets) && ItemGetValue(context, item::kPresentUiMode, nullptr) != 1);
  // The sheet sends its apply to each page it has created; testing for the first page keeps the
  // settings from being committed once per page.
  if (sheet_page && page->page_id == work->first_page) Commit(context, page, window);
  work->apply_check = 0;
  return TRUE;
}

}  // namespace zema::ui
