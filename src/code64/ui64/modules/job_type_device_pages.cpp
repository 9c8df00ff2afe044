// The job-type module's device pages: the advanced page's network key (confirmed in its own
// dialog when the sheet applies, emptied when the confirmation fails), the output-tray names
// (the tray being named shown in the picture, the tray lists following the names), the
// perfect-binding page's margin and cut fields, and the hidden-function dialog that a flagged
// control opens on a right double-click with Ctrl and Shift.
#include "controls/control_numbers.h"
#include "modules/job_type_ui.h"

#include <string>

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "features/job_type/job_type_module.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "items/unnamed_items.h"
#include "modules/build_features.h"
#include "modules/module_registry.h"
#include "modules/ui_modules.h"
#include "pages/hint_popup.h"
#include "pages/page_dialog.h"
#include "pages/page_hooks.h"
#include "pages/page_refresh.h"
#include "texts/messages.h"

namespace zema::ui {
namespace {

using namespace zema::item;

constexpr int kOutputTrayNamesPage = 1015, kNetworkKeyPage = 4019, kPerfectBindPage = 4035,
              kMacInfoCodesPage = 4038;
constexpr int kNetworkKeyConfirmPage = 4021, kHiddenFunctionPage = 1065;
constexpr int kNetworkKeyField = 2988, kFirstTrayName = 2193, kLastTrayName = 2209;
constexpr std::uint32_t kNetworkKeyEdited = 0x400000;
constexpr unsigned kMsgNetworkKeyMismatch = 12014;
constexpr int kNetworkKeyChars = 32;

bool IsCommandOf(UINT message, WPARAM wparam, int control_id) {
  return message == WM_COMMAND && LOWORD(wparam) == control_id;
}

std::u16string NetworkKey(DriverContext* context) {
  char16_t key[kNetworkKeyChars + 1] = {};
  if (ModelItem* item = ItemFind(context, wdmAuthenticationNetworkKey)) ItemDescGetString(context, item, key, kNetworkKeyChars + 1);
  return key;
}

// The sheet applies while the key was edited: the page's rule first, then, with authentication
// and the network-key mode on, the key typed again. A refusal keeps the sheet on its page (2).
INT_PTR NetworkKeyApply(DriverContext* context, UiPage* page) {
  if (!(ItemGetChangeFlags(context) & kNetworkKeyEdited)) return 0;
  PageUpdateHint(context, nullptr, page->window, 0, 0);
  if (PageRuleRefuses(context, page)) {
    if (UiPage* current = PageFind(context, context->current_page)) PageRefresh(context, current, 1);
    return PSNRET_INVALID_NOCHANGEPAGE;
  }
  INT_PTR answer = 0;
  const std::u16string key = NetworkKey(context);
  if (ItemGetValue(context, zdmPrnFuncAuthenticationMode, nullptr) &&
      ItemGetValue(context, zdmPrnFuncAuthenticationSecureMode, nullptr) && !key.empty()) {
    const SecretConfirmation confirmed =
        JobTypeConfirmSecret(context, page, kNetworkKeyConfirmPage, wdmChkAuthenticationNetworkKey, key);
    if (confirmed != SecretConfirmation::Same) {
      if (confirmed == SecretConfirmation::Differs)
        ResMessageBoxButtons(context, page->window, kMsgNetworkKeyMismatch, MB_OK);
      if (ModelItem* item = ItemFind(context, wdmAuthenticationNetworkKey)) ItemDescSetString(context, item, u"");
      if (page->window) {
        SetDlgItemTextW(page->window, kNetworkKeyField, u"");
        if (context->current_page == page->page_id) SetFocus(GetDlgItem(page->window, kNetworkKeyField));
      }
      PageRefresh(context, page, 1);
      answer = PSNRET_INVALID_NOCHANGEPAGE;
    }
  }
  ItemClearChangeFlags(context, kNetworkKeyEdited);
  return answer;
}

INT_PTR NetworkKeyPage(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                       LPARAM lparam) {
  if (!IsFeatureLevel(0)) return 0;
  if (control_id == 0) {
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    if (message != WM_NOTIFY || !header) return 0;
    if (header->code == static_cast<UINT>(PSN_RESET)) ItemClearChangeFlags(context, kNetworkKeyEdited);
    return header->code == static_cast<UINT>(PSN_APPLY) ? NetworkKeyApply(context, page) : 0;
  }
  UiControl* control = ControlFindOnPage(page, control_id);
  if (!control) return 0;
  if (control_id == kNetworkKeyField) {
    if (message == WM_SETFOCUS) ItemRaiseChangeFlags(context, kNetworkKeyEdited);
    if (!IsCommandOf(message, wparam, control_id) || (HIWORD(wparam) != EN_CHANGE && HIWORD(wparam) != EN_UPDATE))
      return 0;
    ControlCommand(context, page, control, wparam, lparam);
    return 1;
  }
  // The page's check boxes change their setting only when the box and the setting disagree.
  if (!IsCommandOf(message, wparam, control_id) || !control->window) return 0;
  const bool checked = SendMessageW(control->window, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (checked == (ItemGetUiValueOfControl(context, control) != 0)) return 0;
  ControlCommand(context, page, control, wparam, lparam);
  return 1;
}

// The tray being named is the one the printer picture points at; a name typed shows in the
// output-tray lists of the first pages.
INT_PTR OutputTrayNamesPage(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                            LPARAM lparam) {
  if (control_id < kFirstTrayName || control_id > kLastTrayName || (control_id - kFirstTrayName) % 2) return 0;
  UiControl* control = ControlFindOnPage(page, control_id);
  if (!control) return 0;
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    ItemSetValue(context, wdmPrintPostTrayNo, message == WM_SETFOCUS ? (control_id - kFirstTrayName) / 2 + 1 : 0);
    PageRefresh(context, page, 0);
    return 0;
  }
  if (!IsCommandOf(message, wparam, control_id) || HIWORD(wparam) != EN_CHANGE) return 0;
  ControlCommand(context, page, control, wparam, lparam);
  PageRefreshOutputTrayLists(context);
  return 1;
}

}  // namespace

INT_PTR JobTypeDevicePageMessage(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                                 LPARAM lparam) {
  switch (page->page_id) {
    case kNetworkKeyPage: return NetworkKeyPage(context, page, control_id, message, wparam, lparam);
    case kOutputTrayNamesPage: return OutputTrayNamesPage(context, page, control_id, message, wparam, lparam);
    case kPerfectBindPage:
      if (!control_id || (message == WM_COMMAND && LOWORD(wparam) != control_id)) return 0;
      return WatermarkMarginHook(context, page, control_id, message, wparam, lparam) == 1 ? 1 : 0;
    case kMacInfoCodesPage: return JobTypeMacInfoCodes(context, page, control_id, message, wparam, lparam);
    default: return -1;
  }
}

int JobTypeUiEvent(DriverContext* context, int event, void* argument, void* data) {
  if (event != kEventHiddenFunction) return JobTypeEvent(context, event, argument, data);
  const auto* pair = static_cast<const PageControlPair*>(argument);
  if (!context || !context->work || !pair || !pair->page) return 1;
  // Only a sheet that edits the printer's defaults opens the hidden functions.
  if (ItemGetValue(context, item::kCallSource, nullptr) != 1) return 1;
  HWND window = pair->page->window;
  PageOpenSubDialog(context, 4, kHiddenFunctionPage, window);
  HWND sheet = window ? GetParent(window) : nullptr;
  if (context->work->sub_dialog_ok && sheet) {
    auto current = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
    if (current) SendMessageW(sheet, PSM_CHANGED, reinterpret_cast<WPARAM>(current), 0);
  }
  return 1;
}

}  // namespace zema::ui
