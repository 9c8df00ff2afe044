// The administrator lock page and the job dialogs driven as a person drives them: an
// administrator locks duplex and N-up and confirms, a user's OK is refused and the page's
// changes go with its Cancel; a job password whose confirmation differs is refused and emptied,
// one confirmed goes to the job-code store and nowhere else on the machine; the authentication
// texts reach the store only; a job-merge name is checked before a job uses it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../common/clients/job_code_fixture.h"
#include "clients/job_code_client.h"
#include "feature_dialogs.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "modules/job_type_ui.h"
#include "modules/module_registry.h"
#include "items/item_helpers.h"
#include "storage/printer_data.h"
#include "storage/ini_access.h"
#include "storage/paths.h"
#include "winsim/user_script.h"

namespace zema::testing {
namespace {

namespace ui_script = winsim::testing::ui;
using namespace zema::item;

constexpr int kLockPage = 4031, kDuplexBox = 3152, kNupBox = 3149;
constexpr int kPrintTypePage = 1019, kLockedPassword = 2245, kStoredPassword = 2533, kOwner = 2423, kDocument = 2532;
constexpr int kConfirmField = 2527;
constexpr int kAuthPage = 4022, kAuthUser = 3003, kAuthPassword = 4092, kAuthConfirm = 4085;

class JobLockDialogs : public FeatureDialogTest {
 protected:
  void SetUp() override {
    FeatureDialogTest::SetUp();
    ASSERT_TRUE(machine_.InstallStandIn("ORVJC64.DLL"));
  }
  std::u16string Text(int id) {
    char16_t text[300] = {};
    ItemDescGetString(context_, ItemFind(context_, id), text, 300);
    return text;
  }
  static bool Shown(const char16_t* part) {
    for (const auto& box : winsim::testing::MessageBoxLog())
      if (box.text.find(part) != std::u16string::npos) return true;
    return false;
  }
};

TEST_F(JobLockDialogs, AnAdministratorLocksDuplexAndNup) {
  winsim::testing::QueueMessageBoxAnswers({IDOK});
  EXPECT_EQ(Run(context_, kLockPage, {ui_script::Click(kDuplexBox), ui_script::Click(kNupBox), ui_script::Click(IDOK)}),
            IDOK);
  EXPECT_EQ(ItemGetValue(context_, zdmLock000InfoBitDuplex, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, zdmLock000InfoBitNupKind, nullptr), 1);
  EXPECT_EQ(context_->work->lock_page_changed, 1u);
  EXPECT_TRUE(Shown(u"every user preset"));
}

// The page shows the captured values as option texts; with "every kind" the N-up field lists
// every kind the model shows, one a line, and the box's click sets the lock bit.
TEST_F(JobLockDialogs, ThePageShowsTheCapturedValues) {
  constexpr int kTrayText = 3142, kNupText = 3150, kNupAllBox = 3151;
  ItemSetValue(context_, zdmNUPPOSTKind, 2);
  ASSERT_EQ(ModuleBroadcastAction(context_, 312), 10);
  std::u16string tray, one_kind, every_kind;
  auto text = [](HWND dialog, int id) {
    char16_t buffer[1025] = {};
    GetDlgItemTextW(dialog, id, buffer, 1025);
    return std::u16string(buffer);
  };
  EXPECT_EQ(Run(context_, kLockPage,
                {ui_script::Call([&](HWND dialog) {
                   tray = text(dialog, kTrayText);
                   one_kind = text(dialog, kNupText);
                 }),
                 ui_script::Click(kNupAllBox),
                 ui_script::Call([&](HWND dialog) { every_kind = text(dialog, kNupText); }), ui_script::Click(IDCANCEL)}),
            IDCANCEL);
  EXPECT_FALSE(tray.empty());
  EXPECT_FALSE(one_kind.empty());
  EXPECT_EQ(one_kind.find(u"\r\n"), std::u16string::npos);
  EXPECT_NE(every_kind.find(u"\r\n"), std::u16string::npos) << std::string(every_kind.begin(), every_kind.end());
  EXPECT_NE(every_kind.find(one_kind), std::u16string::npos);
}

// The confirmation answered with Cancel keeps the page open; its Cancel then drops the change.
TEST_F(JobLockDialogs, ACancelledConfirmationKeepsThePageAndChangesNothing) {
  winsim::testing::QueueMessageBoxAnswers({IDCANCEL});
  EXPECT_EQ(Run(context_, kLockPage, {ui_script::Click(kDuplexBox), ui_script::Click(IDOK), ui_script::Click(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(ItemGetValue(context_, zdmLock000InfoBitDuplex, nullptr), 0);
  EXPECT_EQ(context_->work->lock_page_changed, 0u);
}

// A user who is no administrator cannot confirm the page: the refusal is shown, the page stays
// and nothing of it is kept.
TEST_F(JobLockDialogs, AUserCannotSetALock) {
  winsim::MachineProfile user;
  user.administrator = false;
  machine_.SetProfile(user);
  DriverContext* checked = Open(kClassSheets, 0);  // a context that asks for administrator rights
  ASSERT_NE(checked, nullptr);
  EXPECT_EQ(Run(checked, kLockPage, {ui_script::Click(kDuplexBox), ui_script::Click(IDOK), ui_script::Click(IDCANCEL)}),
            IDCANCEL);
  EXPECT_TRUE(Shown(u"Only an administrator"));
  EXPECT_EQ(ItemGetValue(checked, zdmLock000InfoBitDuplex, nullptr), 0);
  EXPECT_EQ(checked->work->lock_page_changed, 0u);
}

// Locked print: a confirmation that differs shows its message and empties the password, and
// the dialog stays; a cancelled confirmation empties it without a message.
TEST_F(JobLockDialogs, AJobPasswordMustBeConfirmed) {
  ItemSetValue(context_, zdmPrnMethod, 1);
  EXPECT_EQ(Run(context_, kPrintTypePage,
                {ui_script::Type(kLockedPassword, u"1234"), ui_script::Click(IDOK), ui_script::Type(kConfirmField, u"9999"),
                 ui_script::Click(IDOK), ui_script::Call([&](HWND dialog) {
                   char16_t text[16] = {};
                   GetDlgItemTextW(dialog, kLockedPassword, text, 16);
                   EXPECT_EQ(std::u16string(text), u"");
                   EXPECT_EQ(Text(zdmJOBPassword), u"");
                 }),
                 ui_script::Type(kLockedPassword, u"5678"), ui_script::Click(IDOK), ui_script::Click(IDCANCEL),
                 ui_script::Click(IDCANCEL)}),
            IDCANCEL);
  const auto boxes = winsim::testing::MessageBoxLog();
  ASSERT_EQ(boxes.size(), 1u) << "only the mismatch shows a message";
  EXPECT_NE(boxes[0].text.find(u"do not match"), std::u16string::npos);
  EXPECT_EQ(Text(zdmJOBPassword), u"");
  EXPECT_EQ(Text(1639), u"") << "the confirmation is never kept";
}

// A stored job's password, confirmed, goes with the sheet's OK to the job-code store; no file of
// the machine holds it, and the devmode handed out carries none of it.
TEST_F(JobLockDialogs, AConfirmedStoredJobPasswordReachesTheJobCodeStoreOnly) {
  ItemSetValue(context_, zdmPrnMethod, 3);
  EXPECT_EQ(Run(context_, kPrintTypePage,
                {ui_script::Type(kOwner, u"Ada"), ui_script::Type(kDocument, u"Report"),
                 ui_script::Type(kStoredPassword, u"86420975"), ui_script::Click(IDOK), ui_script::Type(kConfirmField, u"86420975"),
                 ui_script::Click(IDOK)}),
            IDOK);
  EXPECT_EQ(Text(zdmStoredPassword), u"86420975");
  EXPECT_EQ(ItemGetValue(context_, zdmCharSet, nullptr), SysGetCharsetCode()) << "the job names set the charset";
  EXPECT_EQ(PrnDataApplyDeviceSettings(context_), 1);
  EXPECT_EQ(MachineFilesHolding(machine_.root(), "86420975"), std::vector<std::string>{});

  DriverContext* other = OpenWithDialogs();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(JobCodeOpen(other), 0u);
  JobCodeReadFields(other, 0x80);
  JobCodeClose(other);
  char16_t text[16] = {};
  ItemDescGetString(other, ItemFind(other, zdmStoredPassword), text, 16);
  EXPECT_EQ(std::u16string(text), u"86420975");
  EXPECT_EQ(MachineFilesHolding(machine_.root(), "86420975"), std::vector<std::string>{});
}

// The authentication dialog: the password confirmed, then both texts go to the job-code store;
// no file holds either.
TEST_F(JobLockDialogs, AuthenticationTextsGoToTheJobCodeStore) {
  ItemSetValue(context_, zdmPrnFuncAuthenticationMode, 1);
  EXPECT_EQ(Run(context_, kAuthPage,
                {ui_script::Type(kAuthUser, u"grace"), ui_script::Type(kAuthPassword, u"Qz81x"), ui_script::Click(IDOK),
                 ui_script::Type(kAuthConfirm, u"Qz81y"), ui_script::Click(IDOK),
                 ui_script::Type(kAuthPassword, u"Qz81x"), ui_script::Click(IDOK), ui_script::Type(kAuthConfirm, u"Qz81x"),
                 ui_script::Click(IDOK)}),
            IDOK);
  EXPECT_TRUE(Shown(u"do not match"));
  EXPECT_EQ(Text(wdmChkAuthenticationPassword), u"");
  DriverContext* other = OpenWithDialogs();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(JobCodeOpen(other), 0u);
  JobCodeReadFields(other, 0x1800);
  JobCodeClose(other);
  char16_t user[130] = {}, password[200] = {};
  ItemDescGetString(other, ItemFind(other, wdmAuthenticationUserName), user, 130);
  ItemDescGetString(other, ItemFind(other, wdmAuthenticationPassword), password, 200);
  EXPECT_EQ(std::u16string(user), u"grace");
  EXPECT_EQ(std::u16string(password), u"Qz81x");
  EXPECT_EQ(MachineFilesHolding(machine_.root(), "Qz81x"), std::vector<std::string>{});
  EXPECT_EQ(MachineFilesHolding(machine_.root(), "grace"), std::vector<std::string>{});
}

// The job-merge name: a name with a path character is refused without a file test; the name of
// a file already in the merge folder is refused; any other is taken. The folder follows the
// Windows folder or its drive.
TEST_F(JobLockDialogs, AJobMergeNameIsCheckedBeforeTheJobUsesIt) {
  EXPECT_EQ(ui::JobMergeFolder(context_), u"C:\\Windows\\Temp\\Zmp");
  const std::u16string ini = PathGetSettingsIni(context_);
  const char16_t* section = ContextGetPrinterSection(context_);
  IniWriteString(section, u"DrvDefJobMergePath", u"<OSDRIVE>\\Merge", ini.c_str());
  EXPECT_EQ(ui::JobMergeFolder(context_), u"C:\\Merge");
  WriteFile(u"C:\\Merge\\taken.zmp", {'x'});
  const struct {
    const char16_t* name;
    unsigned message;
  } rows[] = {{u"", 0}, {u"fresh", 0}, {u"taken", 10050}, {u"a:b", 10051}, {u"..\\taken", 10051}, {u"x*", 10051},
              {u"q\"", 10051}, {u"p|q", 10051}};
  for (const auto& row : rows)
    EXPECT_EQ(ui::JobMergeCheckName(context_, row.name), row.message) << std::string(row.name, row.name + lstrlenW(row.name));
}

// The version page shows the driver INI's stand-in version while it is open and gives the
// driver's own back at OK.
TEST_F(JobLockDialogs, TheVersionPageShowsTheStandInVersionWhileOpen) {
  constexpr int kVersionPage = 1025, kVersionField = 4316;
  const std::u16string own = Text(wdmDriverVersion);
  IniWriteString(u"common", u"DummyVersion", u"9.99", PathGetDriverIni(context_));
  std::u16string shown;
  EXPECT_EQ(Run(context_, kVersionPage, {ui_script::Call([&](HWND dialog) {
                                           char16_t text[16] = {};
                                           GetDlgItemTextW(dialog, kVersionField, text, 16);
                                           shown = text;
                                         }),
                                         ui_script::Click(IDOK)}),
            IDOK);
  EXPECT_EQ(shown, u"9.99");
  EXPECT_EQ(Text(wdmDriverVersion), own);
}

// The version page shows the printer's system and Zema versions as the printer reported them, or
// says that it has not; the fields take no typing and OK leaves the unreported versions empty.
TEST_F(JobLockDialogs, TheVersionPageSaysWhichPrinterVersionsAreNotReported) {
  constexpr int kVersionPage = 1025, kSystemField = 4318, kZemaField = 4319;
  const struct {
    const char16_t* system;
    const char16_t* zema;
    const char16_t* shown_system;
    const char16_t* shown_zema;
  } cases[] = {
      {u"", u"", u"Not reported by the printer", u"Not reported by the printer"},
      {u"01.20", u"", u"01.20", u"Not reported by the printer"},
      {u"01.20", u"E2.05", u"01.20", u"E2.05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.system, c.system + lstrlenW(c.system)) + " / " +
                 std::string(c.zema, c.zema + lstrlenW(c.zema)));
    ItemDescSetString(context_, ItemFind(context_, zdmSystemVersion), c.system);
    ItemDescSetString(context_, ItemFind(context_, zdmEmulationVersion), c.zema);
    std::u16string system, zema;
    bool read_only = false;
    EXPECT_EQ(Run(context_, kVersionPage, {ui_script::Call([&](HWND dialog) {
                                             char16_t text[64] = {};
                                             GetDlgItemTextW(dialog, kSystemField, text, 64);
                                             system = text;
                                             GetDlgItemTextW(dialog, kZemaField, text, 64);
                                             zema = text;
                                             read_only = (GetWindowLongW(GetDlgItem(dialog, kSystemField), GWL_STYLE) &
                                                          GetWindowLongW(GetDlgItem(dialog, kZemaField), GWL_STYLE) &
                                                          ES_READONLY) != 0;
                                           }),
                                           ui_script::Click(IDOK)}),
              IDOK);
    EXPECT_EQ(system, c.shown_system);
    EXPECT_EQ(zema, c.shown_zema);
    EXPECT_TRUE(read_only);
    EXPECT_EQ(Text(zdmSystemVersion), c.system);
    EXPECT_EQ(Text(zdmEmulationVersion), c.zema);
  }
}

// The user-code input asks for a confirmation; its Cancel keeps the input open.
TEST_F(JobLockDialogs, TheUserCodeInputWaitsForItsConfirmation) {
  constexpr int kUserCodePage = 1027;
  constexpr int kUserCodeField = 4329;
  bool input_open = false;
  EXPECT_EQ(Run(context_, kUserCodePage,
                {ui_script::Click(IDOK), ui_script::Click(IDCANCEL),
                 ui_script::Call([&](HWND dialog) { input_open = GetDlgItem(dialog, kUserCodeField) != nullptr; }),
                 ui_script::Click(IDOK), ui_script::Click(IDOK)}),
            IDOK);
  EXPECT_TRUE(input_open);
}

// The hidden-function dialog keeps its stored-job switches in printer data (a switch that is off
// is deleted) and asks for the disk limit when that switch is on; a disk limit that is no valid
// number keeps the limit dialog open and writes nothing, its Cancel keeps the first open, and
// the first's Cancel then leaves printer data as it was.
TEST_F(JobLockDialogs, TheHiddenFunctionsKeepTheirSwitchesAndTheDiskLimit) {
  constexpr int kHiddenPage = 1065;
  const DWORD stale = 1;
  SetPrinterDataW(context_->printer, const_cast<LPWSTR>(u"ZDFSave"), REG_DWORD, reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&stale)),
                  sizeof stale);
  ItemSetValue(context_, zdmHidden2Func3, 1);
  ItemSetValue(context_, zdmHidden2Func4, 0);
  ItemSetValue(context_, zdmHidden2Func5, 1);
  ItemSetValue(context_, zdmDiskSpace, -1);
  int limit_dialogs = 0;
  EXPECT_EQ(Run(context_, kHiddenPage,
                {ui_script::Click(IDOK),  // the disk-limit dialog opens
                 ui_script::Call([&](HWND) { ++limit_dialogs; }), ui_script::Click(IDOK),  // no valid number: stays
                 ui_script::Click(IDCANCEL), ui_script::Click(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(limit_dialogs, 1);
  DWORD value = 0, type = 0, size = sizeof value;
  auto read = [&](const char16_t* name) {
    value = 0;
    return GetPrinterDataW(context_->printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<LPBYTE>(&value),
                           sizeof value, &size) == ERROR_SUCCESS;
  };
  // Cancelled: nothing stored, the stale switch as it was.
  EXPECT_FALSE(read(u"ZMFSave"));
  EXPECT_FALSE(read(u"DiskLimit"));
  EXPECT_TRUE(read(u"ZDFSave"));

  ItemSetValue(context_, zdmDiskSpace, 500);
  EXPECT_EQ(Run(context_, kHiddenPage, {ui_script::Click(IDOK), ui_script::Click(IDOK)}), IDOK);
  EXPECT_TRUE(read(u"DiskLimit"));
  EXPECT_EQ(value, 500u);
  EXPECT_TRUE(read(u"ZMFSave"));
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(read(u"ZDFSave")) << "a switch that is off is deleted";
}

// Pastes through the clipboard into the print-type dialog's fields: a billing code with a
// character it cannot take is refused whole, one it can take goes in, an empty clipboard lets the
// paste go on with nothing to paste, and a password field takes no paste.
TEST_F(JobLockDialogs, PastesIntoThePrintTypeFields) {
  constexpr int kBilling = 3235;
  auto set_clipboard = [](const std::u16string* text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (text) {
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text->size() + 1) * sizeof(char16_t));
      auto* p = static_cast<char16_t*>(GlobalLock(block));
      std::copy(text->begin(), text->end(), p);
      p[text->size()] = 0;
      GlobalUnlock(block);
      SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
  };
  const struct {
    int field;
    const char16_t* clip;  // null: no text on the clipboard
    const char16_t* after;
  } rows[] = {
      {kBilling, u"ab_12", u""},
      {kBilling, u"ab-12", u"ab-12"},
      {kBilling, nullptr, u"ab-12"},
      {kLockedPassword, u"1234", u""},
  };
  std::vector<std::u16string> seen;
  ItemSetValue(context_, zdmPrnMethod, 1);
  EXPECT_EQ(Run(context_, kPrintTypePage, {ui_script::Call([&](HWND dialog) {
                                             for (const auto& row : rows) {
                                               const std::u16string clip = row.clip ? row.clip : u"";
                                               set_clipboard(row.clip ? &clip : nullptr);
                                               SendMessageW(GetDlgItem(dialog, row.field), WM_PASTE, 0, 0);
                                               char16_t text[40] = {};
                                               GetDlgItemTextW(dialog, row.field, text, 40);
                                               seen.emplace_back(text);
                                             }
                                           }),
                                           ui_script::Click(IDCANCEL)}),
            IDCANCEL);
  ASSERT_EQ(seen.size(), std::size(rows));
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], rows[i].after) << i;
}

// A rule's message puts the focus on the field it names: a user-ID message on the user ID, any
// other message of the print-type dialog on the method's password, which it empties; a message
// number the model does not know changes nothing.
TEST_F(JobLockDialogs, ARulesMessageFocusesItsField) {
  constexpr UINT kFocusRequest = 32775;
  constexpr int kUserId = 2241;
  constexpr WPARAM kUserIdMessage = 412, kOtherMessage = 411, kUnknownMessage = 999;
  ItemSetValue(context_, zdmPrnMethod, 1);
  int after_user_id = 0, after_other = 0, after_unknown = 0;
  std::u16string password_after_other;
  EXPECT_EQ(Run(context_, kPrintTypePage,
                {ui_script::Type(kLockedPassword, u"1234"), ui_script::Call([&](HWND dialog) {
                   SendMessageW(dialog, kFocusRequest, kUserIdMessage, 0);
                   after_user_id = GetDlgCtrlID(GetFocus());
                   SendMessageW(dialog, kFocusRequest, kOtherMessage, 0);
                   after_other = GetDlgCtrlID(GetFocus());
                   char16_t text[16] = {};
                   GetDlgItemTextW(dialog, kLockedPassword, text, 16);
                   password_after_other = text;
                   SetFocus(GetDlgItem(dialog, kUserId));
                   SendMessageW(dialog, kFocusRequest, kUnknownMessage, 0);
                   after_unknown = GetDlgCtrlID(GetFocus());
                 }),
                 ui_script::Click(IDCANCEL)}),
            IDCANCEL);
  EXPECT_EQ(after_user_id, kUserId);
  EXPECT_EQ(after_other, kLockedPassword);
  EXPECT_EQ(password_after_other, u"");
  EXPECT_EQ(after_unknown, kUserId);
}

}  // namespace
}  // namespace zema::testing
