// The administrator lock page of the device sheet: the captured values beside their lock boxes,
// the N-up box that keeps every kind the model shows, the resolution box, and the confirmation
// at OK that makes the sheet carry the locks into the user's presets, quality sets and
// watermark copies when it is applied. Only an administrator can confirm the page; anyone
// else's OK is refused and the page's changes go with its Cancel. The page is reached from the
// Advanced page's Administrator Lock Setting box, which shows whether anything is locked.
#include "modules/ui_modules.h"

#include <cstring>
#include <string>

#include "context/context_open.h"
#include "context/driver_context.h"
#include "devmode/public_fields.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "features/admin_lock/lock_categories.h"
#include "features/admin_lock/lock_module.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/model_lookup.h"
#include "modules/build_features.h"
#include "modules/summary_hooks.h"
#include "pages/page_helpers.h"
#include "pages/page_refresh.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/user_list_presets.h"
#include "system/services.h"
#include "texts/messages.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

using namespace zema::item;

constexpr int kLockPage = 4031, kLockStatusPage = 4032;
constexpr int kAdvancedPage = 4019, kLockBox = 4083;
constexpr int kStatusList = 3164;
constexpr int kResolutionBox = 3147, kNupText = 3150, kNupAllBox = 3151, kDefaultsButton = 3158;
constexpr int kNupPage = 1003, kNupKindControl = 2083;
constexpr unsigned kMsgConfirmLocks = 12034;
constexpr unsigned kMsgAdministratorOnly = 12099;
constexpr int kPresetFirstOption = 119;
constexpr int kPresetNameBytes = 37, kPresetCommentBytes = 513;

// The read-only fields and the setting whose captured value each shows.
struct CapturedField {
  int control;
  int captured;
  int shown_as;  // 0: the colour setting of this build
};
constexpr CapturedField kCapturedFields[] = {
    {3142, wdmLock001Info, dmDefaultSource},
    {3144, wdmLock006Info, zdmPrnMethod},
    {3146, wdmLock002Info, zdmMediaType},
    {3154, wdmLock008Info, 0},
};

// The node of a setting's options: the control that shows it on the N-up page, else its own.
ImageRecord OptionNode(DriverContext* context, int item) {
  UiPage* nup_page = item == zdmNUPPOSTKind ? PageFind(context, kNupPage) : nullptr;
  UiControl* kinds = nup_page ? ControlFindOnPage(nup_page, kNupKindControl) : nullptr;
  ImageRecord node = kinds ? ControlOptionNode(context, kinds) : ImageRecord{};
  return node ? node : ModelGetItemNode(item, context);
}

// The text of `value` as an option of `item`: the resource string of its option id, else the
// text the model gives the option.
std::u16string OptionText(DriverContext* context, int item, std::int32_t value) {
  ModelItem* found = ItemFind(context, item);
  if (!found) return {};
  const auto id = static_cast<std::uint16_t>(ItemValueToUi(context, found, value));
  char16_t text[kTextChars] = {};
  if (ResLoadString(context, id, text, kTextChars) > 0) return text;
  const ImageRecord node = OptionNode(context, item);
  for (ImageRecord option = node.Follow(image_node::kValues); node && option; option = ModelNodeNextOption(node, option)) {
    ImageRecord conditions;
    const std::uint16_t option_id = ModelNodeGetOptionId(node, option, &conditions);
    if (option_id == 0) break;
    if (option_id != id) continue;
    LoadOptionText(context, id, option, text);
    return text;
  }
  return {};
}

void ShowCaptured(DriverContext* context, UiPage* page) {
  for (const CapturedField& field : kCapturedFields) {
    const int item = field.shown_as ? field.shown_as : LockColorItem();
    const auto value = static_cast<std::int32_t>(ItemGetValue(context, field.captured, nullptr));
    if (HWND window = PageItemWindow(page, field.control)) SetWindowTextW(window, OptionText(context, item, value).c_str());
  }
}

// With "every kind" the field lists the N-up kinds the model shows, one a line; else the kind
// captured for the lock.
void ShowNupText(DriverContext* context, UiPage* page) {
  std::u16string text;
  if (ItemGetValue(context, zdmLock000InfoBitNupKindAll, nullptr)) {
    if (const ImageRecord node = OptionNode(context, zdmNUPPOSTKind)) {
      ForEachVisibleOption(context, node, [&](std::uint16_t id, ImageRecord option) {
        char16_t line[kTextChars] = {};
        LoadOptionText(context, id, option, line);
        if (!text.empty()) text += u"\r\n";
        text += line;
      });
    }
    if (text.size() >= kTextChars) text.resize(kTextChars - 1);
  } else {
    text = OptionText(context, zdmNUPPOSTKind, static_cast<std::int32_t>(ItemGetValue(context, wdmLock003Info, nullptr)));
  }
  if (HWND window = PageItemWindow(page, kNupText)) SetWindowTextW(window, text.c_str());
}

void SetAnsi(DriverContext* context, std::uint8_t* buffer, int bytes, const char16_t* text) {
  if (!buffer) return;
  std::memset(buffer, 0, static_cast<std::size_t>(bytes));
  SysWideToAnsi(reinterpret_cast<char*>(buffer), text, bytes);
  buffer[bytes - 1] = 0;
  (void)context;
}

// The selected preset's name and comment, read again from the settings INI.
void ReloadPresetTexts(DriverContext* context) {
  const int index = ItemGetUiValue(context, zdmPresetNo, nullptr) - kPresetFirstOption;
  char16_t name[kTextChars] = {}, comment[kTextChars] = {};
  if (index >= 0 && index < kPresetEntries) {
    char16_t key[40] = {};
    PresetFormatKey(key, index, 1);
    IniReadString(ContextGetPrinterSection(context), key, u"", name, kTextChars, PathGetSettingsIni(context));
    PresetFormatKey(key, index, 2);
    IniReadString(ContextGetPrinterSection(context), key, u"", comment, kTextChars, PathGetSettingsIni(context));
  }
  SetAnsi(context, PresetGetNameBuffer(context), kPresetNameBytes, name);
  SetAnsi(context, PresetGetCommentBuffer(context), kPresetCommentBytes, comment);
}

INT_PTR ConfirmLocks(DriverContext* context, UiPage* page) {
  HWND owner = page ? page->window : nullptr;
  if (!SysIsAdminForContext(context)) {
    ResMessageBoxButtons(context, owner, kMsgAdministratorOnly, MB_OK);
    return 1;
  }
  if (ResMessageBoxButtons(context, owner, kMsgConfirmLocks, MB_OKCANCEL) != IDOK) return 1;
  ItemSetValue(context, wdmLock007Info, ItemGetValue(context, zdmLockDstResolutionBoth, nullptr));
  context->work->lock_page_changed = 1;
  return 0;
}

INT_PTR LockPageControl(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                        LPARAM lparam) {
  if (!page) return 0;
  if (control_id == 0) {
    if (message == WM_INITDIALOG) {
      // Until a resolution was locked the list starts at the one the printer prints at, so a
      // tick of the resolution box locks a resolution the list shows.
      if (ItemGetValue(context, zdmLockDstResolutionBoth, nullptr) == 0) {
        const std::int32_t code = DevmodeFindResolutionCode(
            static_cast<std::int32_t>(ItemGetValue(context, zdmDstResolutionW, nullptr)),
            static_cast<std::int32_t>(ItemGetValue(context, zdmDstResolutionH, nullptr)));
        if (code > 0) ItemSetValue(context, zdmLockDstResolutionBoth, code);
      }
      ShowCaptured(context, page);
      ShowNupText(context, page);
      ReloadPresetTexts(context);
    }
    return 0;
  }
  if (message != WM_COMMAND || LOWORD(wparam) != control_id) return 0;
  if (control_id == IDOK) return ConfirmLocks(context, page);
  UiControl* control = ControlFindOnPage(page, control_id);
  if (!control) return 0;
  switch (control_id) {
    case kResolutionBox:
      ControlCommand(context, page, control, wparam, lparam);
      ItemSetValue(context, zdmLock000InfoBitResolution, IsDlgButtonChecked(page->window, kResolutionBox) == BST_CHECKED);
      return 1;
    case kNupAllBox: {
      const bool checked = IsDlgButtonChecked(page->window, kNupAllBox) == BST_CHECKED;
      const std::int32_t old = ItemGetUiValue(context, zdmLock000InfoBitNupKindAll, nullptr);
      if (checked == (old != 0)) return 0;
      ControlCommand(context, page, control, wparam, lparam);
      ItemSetValue(context, zdmLock000InfoBitNupKindAll, old ? 0 : 1);
      ShowNupText(context, page);
      PageRefresh(context, page, 0);
      return 1;
    }
    case kDefaultsButton:
      ControlCommand(context, page, control, wparam, lparam);
      ShowNupText(context, page);
      PageRefresh(context, page, 0);
      return 1;
    default:
      return 0;
  }
}

// The Advanced page's box has no setting of its own: it shows whether any lock is set, and a
// click opens the lock page through the box's node, after which it shows the locks as they now
// stand. A model without that node leaves the lock out, and the box is hidden with the page it
// would open.
INT_PTR LockBoxControl(DriverContext* context, UiPage* page, UINT message, WPARAM wparam) {
  // Every command of the page is offered for each control: only the box's own click is its.
  const bool clicked = message == WM_COMMAND && LOWORD(wparam) == kLockBox && HIWORD(wparam) == BN_CLICKED;
  if (message != WM_PAINT && !clicked) return 0;
  UiControl* box = page ? ControlFindOnPage(page, kLockBox) : nullptr;
  HWND window = box && page->window ? GetDlgItem(page->window, kLockBox) : nullptr;
  if (!window) return 0;
  if (!ControlNode(context, box)) {
    box->state = static_cast<std::uint16_t>((box->state & ~0xF) | 1 | 4);
    ShowWindow(window, SW_HIDE);
    return 1;
  }
  if (clicked) ControlApplyNode(context, page, box->node, box->action);
  CheckDlgButton(page->window, kLockBox, ItemIsAnyLockSet(context) ? BST_CHECKED : BST_UNCHECKED);
  return 1;
}

}  // namespace

INT_PTR LockControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam,
                        LPARAM lparam, void*) {
  if (!context || !context->work || !IsFeatureLevel(2)) return 0;
  if (page_id == kAdvancedPage && control_id == kLockBox)
    return LockBoxControl(context, PageFind(context, page_id), message, wparam);
  if (page_id == kLockPage) return LockPageControl(context, PageFind(context, page_id), control_id, message, wparam, lparam);
  if (page_id == kLockStatusPage && control_id == kStatusList && message == WM_PAINT) {
    UiPage* page = PageFind(context, page_id);
    if (UiControl* list = page ? ControlFindOnPage(page, kStatusList) : nullptr) BuildSettingsSummary(context, page, list);
  }
  return 0;
}

// A control whose setting the administrator has locked keeps the locked value: the person sees
// it fixed (disabled, with the information icon saying why) rather than a choice that the job
// would not keep.
int LockUiEventHook(DriverContext* context, int event, void* argument, void* data) {
  if (event != kEventControlDisabled) return LockEventHook(context, event, argument, data);
  auto* query = static_cast<ControlDisabledQuery*>(argument);
  if (!query || !query->control || !ControlIsLocked(context, query->control)) return 0;
  query->control->state = static_cast<std::uint16_t>(query->control->state | 4);
  query->answer = 1;
  return 1;
}

}  // namespace zema::ui
