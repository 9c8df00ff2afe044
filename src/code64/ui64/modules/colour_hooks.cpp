// The colour module's control hook and its action hook with dialogs: the colour-matching combo
// that lists the model's methods and the user's profiles, the profile dialogs' name and file
// fields, the add, delete and modify buttons, the focus requests of the user-quality dialogs and
// the actions they open with.
#include "controls/control_numbers.h"
#include "modules/colour_ui.h"

#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/control_values.h"
#include "controls/value_change.h"
#include "features/colour/colour_module.h"
#include "features/colour/colour_profiles.h"
#include "items/item_access.h"
#include "model/control_state.h"
#include "modules/module_registry.h"
#include "pages/page_dialog.h"
#include "pages/page_refresh.h"
#include "texts/messages.h"

namespace zema::ui {
namespace {

constexpr unsigned kMsgProfileListFull = 10079, kMsgNotAProfile = 10077;
constexpr std::uint32_t kCategoryNewColour = 0x10000000;
constexpr int kAddButton = 2827, kDeleteButton = 2828, kModifyButton = 2829;
constexpr int kFileReferencePage = 4003;
constexpr std::uint16_t kPictureFileFlag = 0x400, kProfileFileFlag = 0x4000;
constexpr int kUserQualityPage = 1021, kSaveUserPage = 1033, kDensityPage = 4024;
// The save dialog's list of the places of the user quality sets.
constexpr int kSavePlaceList = 2457;

void ListFull(DriverContext* context) {
  ResMessageBoxButtons(context, GetActiveWindow(), kMsgProfileListFull, MB_OK);
}

void RelayoutCurrent(DriverContext* context) {
  UiPage* page = PageFind(context, context->current_page);
  if (page && page->window) PageRefresh(context, page, 1);
}

constexpr ColorDialogs kDialogs{ListFull, RelayoutCurrent};

// The combo lists the model's methods and, in their place among its options, the user's
// profiles by name; a profile option past the list ends it.
void FillProfileCombo(DriverContext* context, UiPage* page, UiControl* combo) {
  if (!combo->item) ColorRunOpeningAction(context);
  HWND window = ControlGetWindow(page, combo);
  if (!combo->item || !window) return;
  SendMessageW(window, CB_RESETCONTENT, 0, 0);
  ImageRecord node = ControlOptionNode(context, combo);
  const int count = ColorGetProfileCount(context), max = ColorGetProfileMax(context);
  char16_t* text = context->work->text_buffer;
  for (ImageRecord option = node.Follow(image_node::kValues); node && option; option = ModelNodeNextOption(node, option)) {
    ImageRecord conditions;
    const std::uint16_t id = ModelNodeGetOptionId(node, option, &conditions);
    if (id == 0) break;
    const bool profile = id >= kProfileOptionBase && id < kProfileOptionBase + max;
    if (conditions && !profile && RuleIsOptionHidden(node, id, context)) continue;
    if (profile) {
      if (id - kProfileOptionBase >= count) break;
      ColorLoadProfile(context, id - kProfileOptionBase);
      lstrcpynW(text, ColorFieldName(context) ? ColorFieldName(context) : u"", kTextChars);
    } else {
      LoadOptionText(context, id, option, text);
    }
    const LRESULT row = SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (row >= 0) SendMessageW(window, CB_SETITEMDATA, static_cast<WPARAM>(row), id);
  }
  ModuleBroadcastEvent(context, kEventProfilesChanged, nullptr);
  ItemMarkChanged(context, combo->item);
  ControlRefresh(context, page, combo);
}

// The profile dialog's fields keep their texts in the work area: shown when the field starts,
// taken back as they are typed.
INT_PTR FieldMessage(DriverContext* context, UiPage* page, UiControl* field, UINT message, WPARAM wparam) {
  char16_t* text = field->control_id == kProfileNameField ? ColorFieldName(context) : ColorFieldPath(context);
  HWND window = ControlGetWindow(page, field);
  if (!text || !window) return 0;
  if (message == WM_INITDIALOG) {
    SetWindowTextW(window, text);
    SendMessageW(window, EM_LIMITTEXT, kProfileTextChars - 1, 0);
    return 0;
  }
  if (message != WM_COMMAND || LOWORD(wparam) != field->control_id) return 0;
  if (HIWORD(wparam) != kEnChange && HIWORD(wparam) != kEnKillFocus) return 0;
  GetWindowTextW(window, text, kProfileTextChars);
  return 1;
}

// The add, delete and modify buttons run their rules in the model, which open the profile
// dialogs or delete; a button the model gives no rule does the same itself. A profile dialog
// closed with OK runs its profile command, and the combo lists the profiles again.
INT_PTR ProfileButton(DriverContext* context, UiPage* page, UiControl* button, WPARAM wparam, LPARAM lparam) {
  const int selected = ColorGetSelectedProfile(context);
  const bool user_profile = selected >= ColorGetBuiltinCount(context);
  switch (button->control_id) {
    case kAddButton:
      ColorLoadProfile(context, -1);
      if (ColorOpenButtonDialog(context, page, button, kProfileAddPage, wparam, lparam)) ControlRunAction(context, 123);
      break;
    case kModifyButton:
      if (!user_profile) break;
      ColorLoadProfile(context, selected);
      if (ColorOpenButtonDialog(context, page, button, kProfileEditPage, wparam, lparam)) ControlRunAction(context, 122);
      break;
    case kDeleteButton:
      if (!user_profile) break;
      if (ControlNode(context, button).Follow(image_node::kRule))
        ControlCommand(context, page, button, wparam, lparam);
      else
        ControlRunAction(context, 112);
      break;
    default:
      return 0;
  }
  if (UiControl* combo = ControlFindOnPage(page, kColorMatchingCombo)) FillProfileCombo(context, page, combo);
  return 1;
}

INT_PTR ProfileDialogHook(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                          LPARAM lparam) {
  if (!control) {
    if (ItemGetChangeFlags(context) & kCategoryNewColour) {
      ColorLoadProfile(context, -1);
      ItemClearChangeFlags(context, kCategoryNewColour);
    }
    return 0;
  }
  if (control->control_id == kProfileNameField || control->control_id == kProfilePathField)
    return FieldMessage(context, page, control, message, wparam);
  if (control->control_id == IDOK && message == WM_COMMAND && LOWORD(wparam) == IDOK) {
    // A file that is not a profile of this printer family keeps the dialog open.
    const char16_t* path = ColorFieldPath(context);
    if (!path || !path[0] || ColorCheckIccProfile(path)) return 0;
    ResMessageBoxButtons(context, page->window, kMsgNotAProfile, MB_OK);
    return 1;
  }
  if (control->control_id == kProfileBrowse && message == WM_COMMAND && LOWORD(wparam) == kProfileBrowse) {
    // The file dialog the button opens checks colour-matching files while it shows.
    UiPage* reference = PageFind(context, kFileReferencePage);
    if (reference) reference->flags = kPictureFileFlag | kProfileFileFlag;
    ControlCommand(context, page, control, wparam, lparam);
    if (reference) reference->flags = kPictureFileFlag;
    return 1;
  }
  return 0;
}

}  // namespace

bool ColorOpenButtonDialog(DriverContext* context, UiPage* page, UiControl* button, int dialog, WPARAM wparam,
                           LPARAM lparam) {
  if (!ControlNode(context, button).Follow(image_node::kRule))
    return PageOpenSubDialog(context, 4, dialog, page->window) == IDOK;
  context->work->sub_dialog_ok = 0;
  ControlCommand(context, page, button, wparam, lparam);
  return context->work->sub_dialog_ok != 0;
}

int ColorAction(DriverContext* context, int code, void*) {
  if (ColorRunProfileCommand(context, code, &kDialogs)) return 1;
  return ColorRunObjectAction(context, code);
}

INT_PTR ColorControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam,
                         LPARAM lparam, void*) {
  if (!context || !context->work) return 0;
  if (message == kMsgFocusRequest && (page_id == kUserQualityPage || page_id == kSaveUserPage)) {
    UiPage* page = PageFind(context, page_id);
    UiControl* field = ControlFindOnPage(page, page_id == kUserQualityPage ? 2281 : 2455);
    if (HWND window = page && field ? ControlGetWindow(page, field) : nullptr) SetFocus(window);
    return 1;
  }
  if (page_id == 0) {
    if (message != WM_MEASUREITEM || control_id != kUserSetList || !lparam) return 0;
    auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    measure->itemHeight *= 2;
    return 1;
  }
  UiPage* page = PageFind(context, page_id);
  if (!page) return 0;
  if (page_id == kQualityPage) return ColorQualityPageHook(context, page, control_id, message, wparam, lparam);
  if (page_id == kSaveUserPage && control_id == kSavePlaceList && message == WM_DRAWITEM)
    return ColorDrawUserSet(context, page, kSavePlaceList, lparam);
  UiControl* control = control_id ? ControlFindOnPage(page, control_id) : nullptr;
  if (control_id == 0 && message == WM_INITDIALOG) {
    if (page_id == kUserQualityPage) ColorRunOpeningAction(context);
    if (page_id == kDensityPage) ControlRunAction(context, 308);
  }
  if (page_id == kProfileAddPage || page_id == kProfileEditPage)
    return ProfileDialogHook(context, page, control, message, wparam, lparam);
  if (page_id != kProfileModesPage || !control) return 0;
  if (control_id == kColorMatchingCombo) {
    if (message == WM_INITDIALOG) {
      FillProfileCombo(context, page, control);
      return 1;
    }
    if (message == WM_COMMAND && LOWORD(wparam) == kColorMatchingCombo) {
      ControlCommand(context, page, control, wparam, lparam);
      ColorLoadProfile(context, ColorGetSelectedProfile(context));
      return 1;
    }
    return 0;
  }
  if ((control_id == kAddButton || control_id == kDeleteButton || control_id == kModifyButton) &&
      message == WM_COMMAND && LOWORD(wparam) == control_id)
    return ProfileButton(context, page, control, wparam, lparam);
  return 0;
}

}  // namespace zema::ui
