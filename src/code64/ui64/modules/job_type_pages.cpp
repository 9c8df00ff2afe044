// The job-type module's other page handlers: the paper and size lists of the first pages that
// refresh their page after a choice, the finishing page's defaults under the administrator
// default lock, the device option page's buttons (the printer's configuration read again, the
// user code sent, the print-area warning, the fit check box's caption) and its tray status
// lines, the user-code input that asks for a confirmation, the version pages' stand-in version,
// and the action that reads the printer's version.
#include "controls/control_numbers.h"
#include "modules/job_type_ui.h"

#include <iterator>
#include <utility>

#include "clients/bidi_client.h"
#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "features/job_type/job_type_module.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "model/control_state.h"
#include "model/rule_eval.h"
#include "modules/build_features.h"
#include "pages/page_dialog.h"
#include "pages/page_helpers.h"
#include "pages/page_hooks.h"
#include "pages/page_refresh.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "texts/messages.h"
#include "texts/strings.h"

namespace zema::ui {
namespace {

using namespace zema::item;

constexpr int kFinishPage = 1004, kDeviceOptionPage = 1010;
constexpr int kUserCodePage = 1027, kUserCodeConfirmPage = 1028, kVersionPage = 1025, kVersion2Page = 4027;
constexpr int kRefreshingLists[] = {2007, 2017, 2023, 2053, 2070};
constexpr int kFinishDefaults = 2107, kStapleType = 2100, kPunchType = 2102;
constexpr int kUpdateButton = 2160, kVersionButton = 2112, kPrintAreaList = 2152, kUserCodeButton = 2570;
constexpr int kFitBox = 2877;
// The group around the tray status lines; whatever it is sent, the lines are drawn again over it.
constexpr int kTrayGroup = 2159;
constexpr int kTrayStatusLines[] = {2410, 2411, 2412, 2413, 2538, 2566, 2770, 2539, 2540};
constexpr unsigned kMsgPrintArea = 10056, kFitCaptionA4 = 10100, kFitCaptionLetter = 10101, kFitCaptionAuto = 13923;
constexpr int kVersionBytes = 9;
constexpr int kVersionTextChars = 64;
constexpr int kDriverNameLine = 4320;
constexpr int kSystemVersionField = 4318, kZemaVersionField = 4319;
constexpr unsigned kNotReported = 60408;
constexpr std::uint32_t kUserCodeMask = 1;

bool In(const int* first, const int* last, int id) {
  for (; first != last; ++first)
    if (*first == id) return true;
  return false;
}

void RunTransactions(DriverContext* context, UiPage* page, int control_id) {
  UiControl* control = ControlFindOnPage(page, control_id);
  if (!control) return;
  if (ImageRecord node = ControlNode(context, control)) RuleRunItemTransact(node, context);
}

INT_PTR FinishDefaults(DriverContext* context, UiPage* page, UiControl* button, WPARAM wparam, LPARAM lparam) {
  ControlCommand(context, page, button, wparam, lparam);
  if (ItemIsDefaultLocked(context)) {
    if (ItemGetValue(context, zdmFuncSelectStaple, nullptr)) RunTransactions(context, page, kStapleType);
    if (ItemGetValue(context, zdmFuncSelectPunch, nullptr)) RunTransactions(context, page, kPunchType);
  }
  return 1;
}

INT_PTR DeviceOptionPage(DriverContext* context, UiPage* page, UiControl* control, UINT message, WPARAM wparam,
                         LPARAM lparam) {
  const int id = control->control_id;
  const bool command = message == WM_COMMAND && LOWORD(wparam) == id;
  // The options button asks the printer first, then the model's rule opens the option page
  // with what the printer reported. A printer that cannot be asked says so, and the page still
  // opens: it is where a person sets the installed options by hand, so a failed query must not
  // leave the button doing nothing. Nothing was reported then, so the context is not marked as
  // queried: the option page keeps only what its OK confirms (a queried printer's answer is
  // kept even on Cancel).
  if (id == kUpdateButton && command) {
    if (!BidiUpdateWithProgress(context, page->window)) BidiShowUpdateFailed(context, page->window);
    return 0;
  }
  if (id == kVersionButton && command) {
    BidiQuickUpdate(context, page->window);
    JobCodeFetchFields(context, kUserCodeMask);
    return 1;
  }
  // The user-code button hands the job-code library the sheet's language, then the model's
  // rule opens the user-code input in that language.
  if (id == kUserCodeButton && command) {
    JobCodeOpen(context);
    JobCodeSendLanguage(context);
    JobCodeClose(context);
    return 0;
  }
  if (id == kPrintAreaList && command && HIWORD(wparam) == CBN_SELCHANGE) {
    const std::int32_t before = ItemGetUiValueOfControl(context, control);
    const INT_PTR answer = ControlCommand(context, page, control, wparam, lparam);
    if (ItemGetUiValueOfControl(context, control) != before)
      ResMessageBoxButtons(context, page->window, kMsgPrintArea, MB_OK);
    return answer ? answer : 1;
  }
  if (id == kFitBox && message == WM_PAINT && control->window && IsWindowVisible(control->window)) {
    unsigned caption = kFitCaptionA4;
    if (ItemGetValue(context, zdmPaperFitType, nullptr) == 1) caption = kFitCaptionAuto;
    else if (ItemUsesLetterSizes(context)) caption = kFitCaptionLetter;
    char16_t text[256] = {};
    if (ResLoadString(context, caption, text, 256) > 0) SetWindowTextW(control->window, text);
    return 0;
  }
  if (id == kTrayGroup) {
    for (int line : kTrayStatusLines)
      if (UiControl* status = ControlFindOnPage(page, line)) PageDrawTrayLines(context, page, status, message);
    return 0;
  }
  // The tray status lines show each tray's paper, how it lies and its media, not their bare text.
  return PageDrawTrayLines(context, page, control, message);
}

// The version pages show the driver INI's stand-in version while they are open.
// The printer's system and Zema versions are known once it answered; until then their fields say
// so rather than stand empty (the fields are read-only, so the note is never taken as a value).
void ShowUnreportedVersions(DriverContext* context, UiPage* page) {
  if (!page || !page->window) return;
  constexpr std::pair<int, int> kPrinterVersions[] = {{zdmSystemVersion, kSystemVersionField},
                                                      {zdmEmulationVersion, kZemaVersionField}};
  for (const auto& [id, field] : kPrinterVersions) {
    const ModelItem* item = ItemFind(context, id);
    char16_t text[kVersionTextChars] = {};
    if (item) ItemDescGetString(context, item, text, kVersionTextChars);
    HWND window = GetDlgItem(page->window, field);
    if (!window || text[0]) continue;
    ResLoadString(context, kNotReported, text, kVersionTextChars);
    SetWindowTextW(window, text);
  }
}

INT_PTR VersionPage(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam) {
  UiWork* work = context->work;
  // The driver-name line names the driver this printer is set up with.
  if (control_id == 0 && message == WM_INITDIALOG && page->window) {
    ContextGetDriverName(context);
    HWND name = GetDlgItem(page->window, kDriverNameLine);
    if (name && work->driver_name[0]) SetWindowTextW(name, work->driver_name);
    ShowUnreportedVersions(context, page);
  }
  ModelItem* version = ItemFind(context, wdmDriverVersion);
  if (!version) return 0;
  if (control_id == 0 && message == WM_INITDIALOG) {
    char16_t dummy[kVersionBytes] = {};
    IniReadString(u"common", u"DummyVersion", u"", dummy, kVersionBytes, PathGetDriverIni(context));
    work->kept_driver_version[0] = 0;
    if (dummy[0]) {
      ItemDescGetString(context, version, work->kept_driver_version, kVersionBytes);
      ItemDescSetString(context, version, dummy);
    }
    return 0;
  }
  if (control_id == IDOK && message == WM_COMMAND && LOWORD(wparam) == IDOK && work->kept_driver_version[0]) {
    ItemDescSetString(context, version, work->kept_driver_version);
    work->kept_driver_version[0] = 0;
  }
  return 0;
}

}  // namespace

INT_PTR JobTypePageMessage(DriverContext* context, UiPage* page, int control_id, UINT message, WPARAM wparam,
                           LPARAM lparam) {
  const int page_id = page->page_id;
  if (const INT_PTR device = JobTypeDevicePageMessage(context, page, control_id, message, wparam, lparam); device >= 0)
    return device;
  if (page_id == kVersionPage || page_id == kVersion2Page)
    return VersionPage(context, page, control_id, message, wparam);
  if (page_id == kUserCodePage && control_id == IDOK && message == WM_COMMAND && LOWORD(wparam) == IDOK) {
    // The confirmation's template has OK and Cancel: its Cancel is the No that keeps the input open.
    const INT_PTR answer = PageOpenSubDialog(context, 4, kUserCodeConfirmPage, page->window);
    return answer == IDNO || answer == IDCANCEL ? 1 : 0;
  }
  UiControl* control = control_id ? ControlFindOnPage(page, control_id) : nullptr;
  if (!control) return 0;
  const bool command = message == WM_COMMAND && LOWORD(wparam) == control_id;
  if ((page_id == kPresetPage || page_id == kBasicPage) && command && HIWORD(wparam) == CBN_SELCHANGE &&
      In(std::begin(kRefreshingLists), std::end(kRefreshingLists), control_id)) {
    ControlCommand(context, page, control, wparam, lparam);
    PageMarkChanged(page);
    PageRefresh(context, page, 1);
    return 1;
  }
  if (page_id == kFinishPage && control_id == kFinishDefaults && command && IsFeatureLevel(2))
    return FinishDefaults(context, page, control, wparam, lparam);
  if (page_id == kDeviceOptionPage) return DeviceOptionPage(context, page, control, message, wparam, lparam);
  return 0;
}

int JobTypeAction(DriverContext* context, int code, void* data) {
  constexpr int kActionReadVersion = 250, kActionCallAlert = 324;
  if (code == kActionCallAlert) {
    // The rule of the control last pressed on the current page runs again and shows its alert.
    UiPage* page = context && context->work ? PageFind(context, context->current_page) : nullptr;
    UiControl* control = page ? ControlFindOnPage(page, context->work->last_command) : nullptr;
    if (control && ControlNode(context, control)) ControlResolveNode(context, page, control->node);
    return 1;
  }
  if (code != kActionReadVersion) return JobTypeActionNoUi(context, code, data);
  UiPage* page = context ? PageFind(context, context->current_page) : nullptr;
  BidiQuickUpdate(context, page ? page->window : nullptr);
  JobCodeFetchFields(context, kUserCodeMask);
  if (page && (page->page_id == kVersionPage || page->page_id == kVersion2Page)) ShowUnreportedVersions(context, page);
  return 1;
}

}  // namespace zema::ui
