// The job-type module's dialogs: the print-type dialog's OK (a job password confirmed in its own
// dialog, the job-merge file name checked before a job uses it, the charset of the job names),
// the authentication dialog's OK (the password confirmed, the user name and password handed to
// the job-code store only), the hidden-function and disk-limit dialogs, the focus that a rule's
// message puts on its field, and the text guards of the job and option dialogs. A secret entered
// here is never shown back: a refused one is emptied, and a confirmation is emptied once compared.
#include "modules/job_type_ui.h"

#include <string>

#include "clients/job_code_client.h"
#include "clients/job_code_fields.h"
#include "context/context_open.h"
#include "context/driver_context.h"
#include "controls/control_types.h"
#include "controls/value_change.h"
#include "items/item_access.h"
#include "items/item_helpers.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"
#include "modules/build_features.h"
#include "modules/text_guards.h"
#include "pages/page_dialog.h"
#include "pages/page_refresh.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "storage/printer_data.h"
#include "texts/messages.h"

namespace zema::ui {
namespace {

using namespace zema::item;

// Runs the OK buttons, password edits and focus requests of the job-type dialogs, with
// JobTypeControlHook as the way in. The hook sends typed and pasted text to the text guards,
// message 32775 to FocusNamedField, commands of four pages to their own handlers, and what is left
// of the messages to JobTypePageMessage. An OK handler returns 1 to keep its dialog open and 0 to
// let the OK go on. The print-type handlers share one change flag: editing a password raises it,
// and the next OK asks for a confirmation while it is up. Confirmations run in a nested dialog
// whose answer comes back through a model item.
constexpr int kPrintTypePage = 1019, kPasswordConfirmPage = 4005, kAuthPage = 4022, kAuthConfirmPage = 4020;
constexpr int kHiddenFuncPage = 1065, kDiskLimitPage = 4029, kBillingPopup = 4042, kAuthPopup = 4043;
constexpr int kPasswordConfirmItem = 1639;
constexpr int kUserIdField = 2241, kMergeNameField = 2243, kDiskLimitField = 3110;
constexpr int kAuthUserField = 3003, kAuthPasswordField = 3006, kPopupBillingField = 3367, kPopupUserField = 3370;
// One bit (27) of the context's change flags. A password edit raises it; Cancel clears it, and so
// does an OK whose password check has passed.
constexpr std::uint32_t kPasswordEdited = 0x8000000;
constexpr UINT kMsgFocusField = 32775;
constexpr unsigned kMsgPasswordMismatch = 10034, kMsgMergeFileExists = 10050, kMsgMergeNameInvalid = 10051;
constexpr unsigned kMsgAuthPasswordMismatch = 12013;
constexpr unsigned kUserIdMessages[] = {10003, 10004, 12025, 12026, 12031};
constexpr unsigned kAuthUserMissing = 12015, kAuthPasswordMissing = 12016, kBillingMissing = 14041;
// Bit masks (bits 11 and 12) for JobCodeWriteFields. JobCodeDeleteField takes a plain field number
// instead, hence the separate 9 below.
constexpr std::uint32_t kAuthUserMask = 2048, kAuthPasswordMask = 4096;
constexpr DWORD kAuthUserField9 = 9;
// The most characters FieldText reads from each kind of field. Longer text is cut without notice,
// so a limit must not be smaller than what its field accepts.
constexpr int kMergeNameChars = 64, kNameChars = 16, kPasswordChars = 8;
constexpr char16_t kMergeNameRefused[] = u"\\/:;,*?\"<>|";

// Per print method: its password field and the name fields whose text sets the charset.
struct MethodFields {
  // Compared with the value of zdmPrnMethod.
  int method;
  int password;
  // Control ids in the order they are tried; 0 marks an unused slot.
  int names[2];
};
// Rows are found by their method value, not by index: the fifth row is method 5. Methods 4 and 6
// have no row, so PrintTypeOk does no password or charset work for them.
constexpr MethodFields kMethods[] = {
    {0, 3108, {}},           {1, 2245, {}},     {2, 3108, {}},     {3, 2533, {2423, 2532}}, {5, 3108, {2243}},
    {7, 3108, {}},           {8, 3108, {2532}}, {9, 3060, {3059}}, {10, 3108, {3107}},      {11, 2533, {2423, 2532}},
};
// The distinct password fields of kMethods. A new password field there must be added here too, or
// editing it would not raise kPasswordEdited and OK would accept it without a confirmation.
constexpr int kPasswordFields[] = {2245, 2533, 3060, 3108};

// Returns a pointer into the constant table, or null for a method without a row; callers must test
// for it.
const MethodFields* MethodOf(DriverContext* context) {
  const ItemValue method = ItemGetValue(context, zdmPrnMethod, nullptr);
  for (const MethodFields& row : kMethods)
    if (row.method == method) return &row;
  return nullptr;
}

// The buffer has one place more than `chars` for the terminator, which the returned length leaves
// out: with a limit of 8, "abc" is read into 9 places and cut to 3. A missing page or window, or a
// failed read, gives an empty string.
std::u16string FieldText(UiPage* page, int id, int chars) {
  std::u16string text(static_cast<std::size_t>(chars) + 1, u'\0');
  const int length = page && page->window ? GetDlgItemTextW(page->window, id, text.data(), chars + 1) : 0;
  text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return text;
}

void Focus(UiPage* page, int id) {
  if (page && page->window) SetFocus(GetDlgItem(page->window, id));
}

// The zeroed buffer makes a missing item read as empty text, so callers can't tell the two apart.
std::u16string ItemText(DriverContext* context, int id) {
  char16_t text[200] = {};
  if (ModelItem* item = ItemFind(context, id)) ItemDescGetString(context, item, text, 200);
  return text;
}

void EmptyItem(DriverContext* context, int id) {
  if (ModelItem* item = ItemFind(context, id)) ItemDescSetString(context, item, u"");
}

// A secret refused: the item and its field are emptied and the field takes the focus.
void EmptySecretField(DriverContext* context, UiPage* page, int control_id) {
  // The item is reached through the control bound to it. Without such a control or item, the
  // window's text is still emptied. The page itself must not be null.
  UiControl* control = ControlFindOnPage(page, control_id);
  if (control && control->item) ItemDescSetString(context, control->item, u"");
  if (page->window) SetDlgItemTextW(page->window, control_id, u"");
  Focus(page, control_id);
}

// Runs the model rule of the OK button by changing its value; a nonzero result means the rule
// refused. A page without an OK control refuses nothing.
bool OkRuleRefuses(DriverContext* context, UiPage* page) {
  UiControl* ok = ControlFindOnPage(page, IDOK);
  return ok && ControlChangeValue(context, page, ok, 0, 0) != 0;
}

INT_PTR PrintTypeOk(DriverContext* context, UiPage* page) {
  const MethodFields* method = MethodOf(context);
  // An untouched password skips this whole block, so reopening the dialog and pressing OK asks for
  // nothing.
  if (ItemGetChangeFlags(context) & kPasswordEdited) {
    if (OkRuleRefuses(context, page)) return 1;
    if (method) {
      const std::u16string password = FieldText(page, method->password, kPasswordChars);
      // An emptied password needs no confirmation, so removing one opens no second dialog.
      const SecretConfirmation answer = password.empty() ? SecretConfirmation::Same
                                  : JobTypeConfirmSecret(context, page, kPasswordConfirmPage, kPasswordConfirmItem, password);
      if (answer != SecretConfirmation::Same) {
        // Cancelling the confirmation shows no message, but it empties the password just as a
        // mismatch does.
        if (answer == SecretConfirmation::Differs)
          ResMessageBoxButtons(context, page->window, kMsgPasswordMismatch, MB_OK);
        EmptySecretField(context, page, method->password);
        return 1;
      }
    }
    // Cleared before the merge name is checked: if that name is then refused, the next OK does not
    // ask again for a password already confirmed.
    ItemClearChangeFlags(context, kPasswordEdited);
  }
  if (ItemGetValue(context, zdmPrnMethod, nullptr) == 5) {
    const unsigned error = JobMergeCheckName(context, FieldText(page, kMergeNameField, kMergeNameChars));
    if (error) {
      ResMessageBoxButtons(context, page->window, error, MB_OK);
      Focus(page, kMergeNameField);
      return 1;
    }
  }
  if (method) {
    // The first name field with text sets the charset, once. For method 3, an empty 2423 and "Lee"
    // in 2532 reach the call on the second pass; with both empty the charset item is left alone.
    for (int name : method->names)
      if (name && !FieldText(page, name, name == kMergeNameField ? kMergeNameChars : kNameChars).empty()) {
        ItemSetCharsetCode(context, zdmCharSet);
        break;
      }
  }
  return 0;
}

// The password is taken from its item, not from the field. It is confirmed when the authentication
// mode is on and the password is not empty; otherwise it counts as confirmed and goes straight to
// the store.
INT_PTR AuthenticationOk(DriverContext* context, UiPage* page) {
  if (OkRuleRefuses(context, page)) return 1;
  const std::u16string password = ItemText(context, wdmAuthenticationPassword);
  const SecretConfirmation answer = ItemGetValue(context, zdmPrnFuncAuthenticationMode, nullptr) && !password.empty()
                                  ? JobTypeConfirmSecret(context, page, kAuthConfirmPage, wdmChkAuthenticationPassword, password)
                                  : SecretConfirmation::Same;
  if (answer != SecretConfirmation::Same) {
    if (answer == SecretConfirmation::Differs)
      ResMessageBoxButtons(context, page->window, kMsgAuthPasswordMismatch, MB_OK);
    UiControl* field = ControlFindOnPage(page, kAuthPasswordField);
    // When the page has no control 3006, the first control bound to the password item stands in
    // for it.
    for (int i = 0; !field && i < page->control_count; ++i)
      if (page->controls[i].item && page->controls[i].item->id == wdmAuthenticationPassword) field = &page->controls[i];
    // Emptied here as well, since the page may have no control for the password and
    // EmptySecretField is then skipped.
    EmptyItem(context, wdmAuthenticationPassword);
    if (field) EmptySecretField(context, page, field->control_id);
    return 1;
  }
  JobTypeStoreAuthentication(context);
  return 0;
}

// The disk limit and the stored-job switches, in printer data.
void WriteSwitch(DriverContext* context, int item, const char16_t* name) {
  const auto value = static_cast<DWORD>(ItemGetValue(context, item, nullptr));
  // A switch that is off leaves no value behind, rather than a stored 0.
  if (value) PrnDataWriteValue(context->printer, &value, sizeof(value), REG_DWORD, name);
  else PrnDataDeleteValue(context->printer, name);
}

// The switches are written once the disk limit is settled: a dialog that stays open, or is then
// cancelled, has stored nothing.
INT_PTR HiddenFunctionsOk(DriverContext* context, UiPage* page) {
  // The nested dialog stores its limit itself, in DiskLimitOk, before control returns here.
  if (ItemGetValue(context, zdmHidden2Func5, nullptr) &&
      PageOpenSubDialog(context, 4, kDiskLimitPage, page->window) == IDCANCEL) {
    PageRefresh(context, page, 1);
    return 1;
  }
  WriteSwitch(context, zdmHidden2Func3, u"ZMFSave");
  WriteSwitch(context, zdmHidden2Func4, u"ZDFSave");
  return 0;
}

INT_PTR DiskLimitOk(DriverContext* context, UiPage* page) {
  // Narrowed to signed 32 bits so that a stored 0xFFFFFFFF compares equal to -1, the value refused
  // below. A limit of 0 passes and is written as 0.
  const auto limit = static_cast<std::int32_t>(ItemGetValue(context, zdmDiskSpace, nullptr));
  if (limit == -1) {
    Focus(page, kDiskLimitField);
    return 1;
  }
  const auto value = static_cast<DWORD>(limit);
  PrnDataWriteValue(context->printer, &value, sizeof(value), REG_DWORD, u"DiskLimit");
  return 0;
}

// Message 32775: the field a rule's message names takes the focus.
INT_PTR FocusNamedField(DriverContext* context, UiPage* page, int page_id, WPARAM message_id) {
  // The message id from the rule is turned into its string id, which is what the constants are
  // compared with. An unknown message is consumed without moving the focus.
  const ModelMessage* found = ModelFindMessage(context, static_cast<int>(message_id));
  if (!found) return 1;
  const unsigned string_id = found->string_id;
  if (page_id == kPrintTypePage) {
    for (unsigned id : kUserIdMessages)
      if (id == string_id) {
        Focus(page, kUserIdField);
        return 1;
      }
    // On this page, a message that is not about the user id is taken to concern the current
    // method's password, which is emptied.
    if (const MethodFields* method = MethodOf(context)) EmptySecretField(context, page, method->password);
  } else if (page_id == kAuthPage && IsFeatureLevel(0)) {
    if (string_id == kAuthUserMissing) Focus(page, kAuthUserField);
    if (string_id == kAuthPasswordMissing) Focus(page, kAuthPasswordField);
  } else if (page_id == kBillingPopup && string_id == kBillingMissing) {
    Focus(page, kPopupBillingField);
  } else if (page_id == kAuthPopup && string_id == kAuthUserMissing) {
    Focus(page, kPopupUserField);
  }
  return 1;
}

bool IsPasswordField(int id) {
  for (int field : kPasswordFields)
    if (field == id) return true;
  return false;
}

}  // namespace

SecretConfirmation JobTypeConfirmSecret(DriverContext* context, UiPage* page, int confirm_page, int confirm_item,
                                        const std::u16string& secret) {
  // Text left from an earlier confirmation could otherwise match without being typed again.
  EmptyItem(context, confirm_item);
  const INT_PTR answer = PageOpenSubDialog(context, 4, confirm_page, page->window);
  SecretConfirmation result = SecretConfirmation::Cancelled;
  // An answer of zero or below, such as a dialog that could not open, stays Cancelled and so is
  // not taken as a match. The comparison is exact: "abc" and "ABC" differ.
  if (answer > 0 && answer != IDCANCEL)
    result = ItemText(context, confirm_item) == secret ? SecretConfirmation::Same : SecretConfirmation::Differs;
  EmptyItem(context, confirm_item);
  return result;
}

unsigned JobMergeCheckName(DriverContext* context, const std::u16string& name) {
  if (name.empty()) return 0;
  // Tested before the path is built, so a separator in the name can't lead out of the merge
  // folder.
  if (name.find_first_of(kMergeNameRefused) != std::u16string::npos) return kMsgMergeNameInvalid;
  // With Windows in C:\Windows and the default settings, "report" gives
  // C:\Windows\Temp\Zmp\report.zmp.
  const std::u16string path = JobMergeFolder(context) + u"\\" + name + u"." + JobMergeExtension(context);
  // OPEN_EXISTING makes this a pure test: no file is created, and the handle is closed at once.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(file);
  return kMsgMergeFileExists;
}

std::u16string JobMergeFolder(DriverContext* context) {
  char16_t value[MAX_PATH + 1] = {};
  IniReadString(ContextGetPrinterSection(context), u"DrvDefJobMergePath", u"<OS>\\Temp\\Zmp", value, MAX_PATH,
                PathGetSettingsIni(context));
  char16_t windows[MAX_PATH + 1] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  const std::u16string text = value;
  const std::u16string drive_mark = u"<OSDRIVE>", os_mark = u"<OS>";
  // A mark counts at the very start of the text and nowhere else. The first two characters of the
  // Windows folder are its drive, so "<OSDRIVE>\Jobs" becomes "C:\Jobs"; the length test keeps the
  // copy inside the text when the folder could not be read.
  if (text.rfind(drive_mark, 0) == 0) return std::u16string(windows, lstrlenW(windows) >= 2 ? 2 : 0) + text.substr(drive_mark.size());
  if (text.rfind(os_mark, 0) == 0) return windows + text.substr(os_mark.size());
  return text;
}

// The setting is expected without a dot, since JobMergeCheckName puts one in front.
std::u16string JobMergeExtension(DriverContext* context) {
  char16_t value[MAX_PATH + 1] = {};
  IniReadString(ContextGetPrinterSection(context), u"DrvDefJobMergeFileExt", u"zmp", value, MAX_PATH,
                PathGetSettingsIni(context));
  return value;
}

void JobTypeStoreAuthentication(DriverContext* context) {
  // Asks about both texts at once: bit 1 of the answer is the user name, bit 2 the password. The
  // store stays open across both writes and is closed once at the end.
  const int present = ItemGetAuthTextsPresent(context, 3);
  JobCodeOpen(context);
  if (present & 1) {
    JobCodeWriteFields(context, kAuthUserMask);
    ItemSetAuthCharsets(context, 1);
  } else {
    JobCodeDeleteField(context, kAuthUserField9);
    EmptyItem(context, wdmAuthenticationUserName);
  }
  if (present & 2) {
    JobCodeWriteFields(context, kAuthPasswordMask);
    ItemSetAuthCharsets(context, 2);
  } else {
    // Emptied before the write, which is given no text of its own, so that an empty password is
    // what gets stored.
    EmptyItem(context, wdmAuthenticationPassword);
    JobCodeWriteFields(context, kAuthPasswordMask);
  }
  JobCodeClose(context);
}

INT_PTR JobTypeControlHook(DriverContext* context, int page_id, int control_id, UINT message, WPARAM wparam,
                           LPARAM lparam, void*) {
  if (!context || !context->work || !page_id) return 0;
  // Comes before the page lookup, so the guards also see text for a page that PageFind does not
  // find.
  if (message == WM_CHAR || message == WM_PASTE) return TextGuardMessage(context, page_id, control_id, message, wparam);
  UiPage* page = PageFind(context, page_id);
  if (!page) return 0;
  if (message == kMsgFocusField) {
    if (page_id == kPrintTypePage || page_id == kAuthPage || page_id == kBillingPopup || page_id == kAuthPopup)
      return FocusNamedField(context, page, page_id, wparam);
    return 0;
  }
  // On the four dialogs handled below, messages other than a command from this very control still
  // go to JobTypePageMessage.
  if (message != WM_COMMAND || LOWORD(wparam) != control_id ||
      (page_id != kPrintTypePage && page_id != kAuthPage && page_id != kHiddenFuncPage && page_id != kDiskLimitPage))
    return JobTypePageMessage(context, page, control_id, message, wparam, lparam);
  switch (page_id) {
    case kPrintTypePage:
      if (control_id == IDOK) return PrintTypeOk(context, page);
      if (control_id == IDCANCEL) {
        // The edit is abandoned, so the flag must not make a later OK ask for a confirmation.
        ItemClearChangeFlags(context, kPasswordEdited);
        return 0;
      }
      if (IsPasswordField(control_id) && (HIWORD(wparam) == EN_CHANGE || HIWORD(wparam) == EN_UPDATE)) {
        UiControl* control = ControlFindOnPage(page, control_id);
        if (!control) return 0;
        // The edit is passed on here because returning 1 consumes the message.
        ControlCommand(context, page, control, wparam, lparam);
        HWND window = page->window ? GetDlgItem(page->window, control_id) : nullptr;
        // A change in a disabled field is not counted as the user's edit and asks for no
        // confirmation. A control without a window does count.
        if (control->item && (!window || IsWindowEnabled(window))) ItemRaiseChangeFlags(context, kPasswordEdited);
        return 1;
      }
      return 0;
    case kAuthPage: return control_id == IDOK ? AuthenticationOk(context, page) : 0;
    case kHiddenFuncPage: return control_id == IDOK ? HiddenFunctionsOk(context, page) : 0;
    case kDiskLimitPage: return control_id == IDOK ? DiskLimitOk(context, page) : 0;
    default: return 0;
  }
}

}  // namespace zema::ui
