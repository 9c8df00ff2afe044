// The end of a page dialog (OK, Cancel, Yes, No, Close): the page's own rule and the feature
// modules may keep it open, then the page's end actions run (custom sizes written or dropped,
// trays re-listed, preset names checked, a chosen picture or overlay file checked, the billing
// code shown on the main pages, the modules told), and the dialog ends. Also the follow-up guard
// release and the help of pages and controls.
#include "controls/control_numbers.h"
#include "controls/control_values.h"
#include "pages/page_dialog.h"

#include <string>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "devmode/private_devmode.h"
#include "file_dialogs/file_dialog.h"
#include "features/job_type/help_topics.h"
#include "features/presets/preset_list.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "modules/module_registry.h"
#include "pages/bitmap_reader.h"
#include "pages/hint_popup.h"
#include "pages/page_hooks.h"
#include "pages/page_refresh.h"
#include "storage/folders.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "storage/user_lists.h"
#include "tables/fixed_tables.h"
#include "texts/messages.h"

namespace zema::ui {
namespace {

constexpr UINT kMsgNumberAlertId = kMsgNumberAlert;
constexpr std::uint32_t kEditingCustomSizes = 0x4000000;
constexpr unsigned kMsgFileUnusable = 10043;
constexpr int kEventDialogEnd = 25;
// Pages with end actions, and the controls they read.
constexpr int kCustomSizeInput = 1041, kCustomSizes = 1017, kOptions = 1011, kPresetManager = 1007,
              kPictureStamp = 1023, kOverlay = 1037, kBillingCode = 1019;
constexpr int kPresetBilling = 3240, kBasicBilling = 3238;
constexpr std::uint16_t kFileDialogFlags = 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x8000;

struct DialogEndEvent {
  UiPage* page;
  UiControl* control;
  std::int32_t command;
};

void ItemTextOf(DriverContext* context, UiPage* page, int control_id, char16_t* text) {
  text[0] = u'\0';
  UiControl* control = ControlFindOnPage(page, control_id);
  if (control && control->item) ItemDescGetString(context, control->item, text, kTextChars);
}

bool WarnUnusableFile(DriverContext* context, HWND window) {
  ResMessageBoxButtons(context, window, kMsgFileUnusable, MB_OK);
  context->work->sheet_accepted = 0;
  return false;
}

// A duplicate preset name keeps the manager open on the entry that has it.
bool CheckPresetNames(DriverContext* context, UiPage* page, HWND window) {
  const int duplicate = PresetCheckDuplicateName(context, window, -1);
  if (duplicate < 0) return true;
  UiControl* list = ControlFindOnPage(page, kManagerList);
  if (list && list->window) SendMessageW(list->window, LB_SETCURSEL, static_cast<WPARAM>(duplicate), 0);
  if (HWND name = GetDlgItem(window, kManagerName)) {
    SetFocus(name);
    SendMessageW(name, EM_SETSEL, 0, -1);
  }
  PresetApply(context, duplicate);
  if (list) {
    ItemSetUiValueOfControl(context, list, duplicate + kFirstPreset);
    ControlChangeValue(context, page, list, 0, 0);
  }
  PageRefresh(context, page, 1);
  context->work->sheet_accepted = 0;
  return false;
}

void ShowBillingCode(DriverContext* context) {
  for (auto [page_id, control_id] : {std::pair{kPresetPage, kPresetBilling}, std::pair{kBasicPage, kBasicBilling}}) {
    UiPage* page = PageFind(context, page_id);
    if (page && page->window) PageShowBillingCode(context, GetDlgItem(page->window, control_id));
  }
}

// The page's end actions; false keeps the dialog open.
bool RunEndActions(DriverContext* context, UiPage* page, HWND window, UiControl* record, int command) {
  UiWork* work = context->work;
  const bool ok = command == IDOK;
  const bool bidi_queried = ContextGetEnvFlag(context, EnvFlag::BidiQueried) != 0;
  switch (page->page_id) {
    case kCustomSizeInput:
      if (ok && record) ControlApplyNode(context, page, record->node, record->action);
      return true;
    case kCustomSizes:
      if (ok) {
        if (record) ControlApplyNode(context, page, record->node, record->action);
        UserListSaveFreeSizes(context);
        ControlRunAction(context, 1);
        PageRefreshPaperLists(context);
      } else {
        // The edits are dropped: the stored sizes come back.
        ItemClearChangeFlags(context, kEditingCustomSizes);
        UserListLoadFreeSizes(context);
      }
      return true;
    case kOptions:
      if (ok || bidi_queried) {
        work->sheet_accepted = 1;
        PageRefreshTrayLists(context);
        PageRefreshOutputTrayLists(context);
      }
      return true;
    case kPresetManager:
      return CheckPresetNames(context, page, window);
    case kPictureStamp: {
      if (!ok) return true;
      char16_t path[kTextChars];
      ItemTextOf(context, page, kPictureFile, path);
      int width = 0, height = 0;
      HBITMAP picture = path[0] ? ResLoadBmpFile(path, &width, &height) : nullptr;
      if (!picture) return WarnUnusableFile(context, window);
      DeleteObject(picture);
      return true;
    }
    case kOverlay: {
      if (!ok) return true;
      char16_t path[kTextChars];
      ItemTextOf(context, page, kOverlayFile, path);
      // An overlay is a file of the overlay kind that can be read: any other file the name
      // points at (a settings INI, a folder) would be sent with the job as if it were one.
      const std::size_t length = std::char_traits<char16_t>::length(path);
      const char16_t* tail = path + (length >= 4 ? length - 4 : 0);
      if (!path[0] || !PathCanRead(path) || !FileDialogHasDefaultExtension(page, tail))
        return WarnUnusableFile(context, window);
      return true;
    }
    case kBillingCode:
      if (ok) ShowBillingCode(context);
      return true;
    default: {
      DialogEndEvent event{page, record, command};
      ModuleBroadcastEvent(context, kEventDialogEnd, &event);
      return true;
    }
  }
}

}  // namespace

INT_PTR PageEndDialog(DriverContext* context, UiPage* page, HWND window, int command) {
  UiWork* work = context->work;
  const bool bidi_queried = ContextGetEnvFlag(context, EnvFlag::BidiQueried) != 0;
  UiControl* record = ControlFindOnPage(page, page->page_id == kOptions && bidi_queried ? IDOK : command);
  if (command == IDOK) {
    if (HWND ok = GetDlgItem(window, IDOK)) SetFocus(ok);
    // A numeric edit's alert waits in the queue: it comes first, and the dialog stays.
    MSG waiting{};
    if (PeekMessageW(&waiting, window, kMsgNumberAlertId, kMsgNumberAlertId, PM_NOREMOVE)) return FALSE;
  }
  // The feature modules check what they keep for the dialog (a name, a file) before it may end.
  if (ModuleDispatchControlMessage(context, page->page_id, command, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0)) {
    PageRefresh(context, page, 0);
    return FALSE;
  }
  if (record && ControlChangeValue(context, page, record, 0, 0) == 1) {
    PageRefresh(context, page, 0);
    return FALSE;
  }
  work->sheet_accepted = command == IDCANCEL || command == IDNO ? 0 : 1;
  if (page->page_id == kPresetManager && command == IDCLOSE && GetFocus() != GetDlgItem(window, IDCLOSE)) return TRUE;
  if (!RunEndActions(context, page, window, record, command)) return FALSE;
  if (work->hint_window && GetParent(work->hint_window) == window) PageRemoveHint(context);
  PageForgetWindows(page);
  if (page->flags & kFileDialogFlags) return FALSE;
  EndDialog(window, command);
  return TRUE;
}

void PageEndFollowUp(DriverContext* context, UINT message, WPARAM wparam, LPARAM lparam, int force) {
  if (!context || !context->work) return;
  bool ends = force != 0;
  if (message == WM_NOTIFY && lparam) {
    const UINT code = reinterpret_cast<const NMHDR*>(lparam)->code;
    ends = ends || code == static_cast<UINT>(PSN_APPLY) || code == static_cast<UINT>(PSN_RESET);
  }
  if (message == WM_COMMAND) {
    const int id = LOWORD(wparam);
    ends = ends || id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO || id == IDCLOSE;
  }
  if (!ends) return;
  context->work->follow_up_open = 0;
  context->work->follow_up_node = nullptr;
}

namespace {

HWND HelpOwner(UiPage* page, HWND window) { return page && page->modal ? window : GetParent(window); }

}  // namespace

void PageShowHelp(DriverContext* context, UiPage* page, HWND window) {
  const char16_t* file = PathGetHelpFile(context);
  if (!file) return;
  if (ModelUsesHtmlHelp(context)) {
    const char16_t* topic = page->help_id ? PageGetHelpTopic(page->help_id) : nullptr;
    if (topic) HtmlHelpW(HelpOwner(page, window), file, HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(topic));
    return;
  }
  WinHelpW(window, file, HELP_CONTEXT, page->help_id);
}

void PageShowContextHelp(DriverContext* context, HWND page_window, HWND control_window, UINT message) {
  if (!context || !page_window || !control_window) return;
  if (reinterpret_cast<DriverContext*>(GetWindowLongPtrW(page_window, DWLP_USER)) != context) return;
  UiPage* page = PageFindByWindow(context, page_window);
  UiControl* control = page ? ControlFindByWindow(context, page, control_window) : nullptr;
  if (!control || ControlIsHidden(control)) return;
  const char16_t* file = PathGetHelpFile(context);
  if (!file) return;
  if (ModelUsesHtmlHelp(context)) {
    const char16_t* topic = control->help_id ? PageGetHelpTopic(control->help_id) : nullptr;
    if (topic) HtmlHelpW(HelpOwner(page, page_window), file, HH_DISPLAY_TOPIC, reinterpret_cast<DWORD_PTR>(topic));
    return;
  }
  DWORD ids[4] = {control->control_id, control->help_id, 0, 0};
  if (message == WM_HELP) {
    WinHelpW(control_window, file, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(ids));
  } else {
    HWND owner = control->type == 4 ? page_window : control_window;
    WinHelpW(owner, file, HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(ids));
  }
}

}  // namespace zema::ui
