// The job-time dialogs at document start: the pop-up bits of the printer choose which dialogs
// open and in which order, what the person types and confirms goes to the job-code library for
// this job, Escape does not get past them, a dialog ended as cancelled leaves its stored values
// as they were, and a printer whose stored print method keeps the job out asks nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "../../built_library.h"
#include "../../common/clients/job_code_fixture.h"
#include "docevents/job_popups.h"
#include "entry/entry_frame.h"
#include "library/core_variant.h"
#include "modules/module_registry.h"
#include "modules/ui_modules.h"
#include "storage/paths.h"
#include "winsim/profile.h"
#include "winsim/user_script.h"

namespace zema::ui {
namespace {

namespace script = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kBillingEdit = 3367, kUserEdit = 3370, kPasswordEdit = 3373;
constexpr DWORD kBillingField = 16, kUserField = 9, kPasswordField = 10;

class JobDialogs : public zema::testing::JobCodeTest {
 protected:
  void SetUp() override {
    SetCoreVariant(CoreVariant::Ui);
    JobCodeTest::SetUp();
    ASSERT_TRUE(zema::testing::CopyBuiltLibrary("ZEMA32us.DLL", machine_.DriverFolder()));
    ASSERT_EQ(UiInstallModuleHooks(), 1);
    winsim::testing::ResetUserScript();
  }
  void TearDown() override {
    winsim::testing::ResetUserScript();
    ModuleRemoveDialogHooks();
    JobCodeTest::TearDown();
  }

  // The captions of the dialogs the person saw, in order: each dialog is noted, filled with
  // `fill` when it is the one the actions are for, and closed with `close`.
  static std::vector<UiAction> Answer(std::vector<std::u16string>* seen, std::vector<UiAction> fill, UiAction close) {
    std::vector<UiAction> actions{script::Call([seen](HWND dialog) {
      char16_t caption[64] = {};
      GetWindowTextW(dialog, caption, 64);
      seen->push_back(caption);
    })};
    actions.insert(actions.end(), fill.begin(), fill.end());
    actions.push_back(std::move(close));
    return actions;
  }

  int Run(std::uint32_t bits) {
    UiEntryFrame frame(printer_);
    return DocEventJobPages(printer_, bits, frame.info());
  }

  // The fields the library was told to set or delete, in order, as "set 16" or "delete 9".
  std::vector<std::string> FieldWrites() {
    std::vector<std::string> writes;
    std::istringstream lines(Log());
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string op, field;
      words >> op >> field;
      if ((op == "set" || op == "delete") && (field == "field=16" || field == "field=9" || field == "field=10"))
        writes.push_back(op + " " + field.substr(6));
    }
    return writes;
  }

  std::u16string Stored(DWORD field) {
    zema::jobcode::Session session = 0;
    JobCodeClientState client{};
    EXPECT_EQ(JobCodeBindFile(&client, zema::testing::kJobCodeLibrary), 0u);
    std::u16string value;
    if (client.iface && client.iface->open_session(zema::testing::kSamplePrinter, &session) == 0) {
      char16_t text[300] = {};
      DWORD needed = 0;
      if (client.iface->get_field(session, field, zema::jobcode::kValueText, text, sizeof text - 2, &needed) == 0)
        value = text;
      client.iface->close_session(session);
    }
    JobCodeUnbind(&client, nullptr);
    return value;
  }
};

// Each bit opens its dialog, billing code first, and only the fields of the dialogs shown are
// written back; bits of neither ask nothing.
TEST_F(JobDialogs, ThePopupBitsChooseTheDialogsAndTheFieldsWritten) {
  const std::u16string billing = u"Pop Billing Code", login = u"Pop Authentication";
  struct Case {
    std::uint32_t bits;
    std::vector<std::u16string> dialogs;
    std::vector<std::string> writes;
  } cases[] = {
      {0, {}, {}},
      {1, {billing}, {"set 16"}},
      {2, {login}, {"set 9", "set 10"}},
      {3, {billing, login}, {"set 16", "set 9", "set 10"}},
      {4, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    std::vector<std::u16string> seen;
    std::vector<UiAction> actions;
    if (c.bits & kPopupBillingCode)
      actions = Answer(&seen, {script::Type(kBillingEdit, u"DEPT-7")}, script::Click(IDOK));
    if (c.bits & kPopupAuthentication) {
      auto more = Answer(&seen, {script::Type(kUserEdit, u"ada"), script::Type(kPasswordEdit, u"pw-1")}, script::Click(IDOK));
      actions.insert(actions.end(), more.begin(), more.end());
    }
    winsim::testing::QueueUiActions(std::move(actions));
    ClearLog();
    EXPECT_EQ(Run(c.bits), 1);
    EXPECT_EQ(seen, c.dialogs);
    EXPECT_EQ(winsim::testing::PendingUiActions(), 0u);
    EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
    std::vector<std::string> writes = FieldWrites();
    std::sort(writes.begin(), writes.end());
    std::vector<std::string> expected = c.writes;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(writes, expected);
    winsim::testing::ResetUserScript();
  }
  EXPECT_EQ(Stored(kBillingField), u"DEPT-7");
  EXPECT_EQ(Stored(kUserField), u"ada");
}

// The job-time dialogs hide and disable their Cancel button, so Escape leaves the billing-code
// dialog open until the person confirms a billing code; the login is asked next.
TEST_F(JobDialogs, EscapeDoesNotLeaveTheBillingCodeUnanswered) {
  zema::testing::JobCodeStore(zema::testing::kSamplePrinter, kBillingField, u"KEPT-1");
  std::vector<std::u16string> seen;
  std::vector<UiAction> actions = Answer(&seen, {script::Type(kBillingEdit, u"TYPED-2"), script::Call([](HWND dialog) {
                                                   EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDCANCEL)));
                                                   EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDCANCEL)));
                                                 })},
                                         script::Key(VK_ESCAPE));
  for (auto answer : {Answer(&seen, {}, script::Click(IDOK)),
                      Answer(&seen, {script::Type(kUserEdit, u"grace")}, script::Click(IDOK))})
    actions.insert(actions.end(), answer.begin(), answer.end());
  winsim::testing::QueueUiActions(std::move(actions));
  EXPECT_EQ(Run(kPopupBillingCode | kPopupAuthentication), 1);
  EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Pop Billing Code", u"Pop Billing Code", u"Pop Authentication"}));
  EXPECT_EQ(Stored(kBillingField), u"TYPED-2");
  EXPECT_EQ(Stored(kUserField), u"grace");
}

// A dialog ended as cancelled (nobody there to answer it) takes back what was typed in it, and
// the stored values go back to the library as they were.
TEST_F(JobDialogs, ACancelledDialogKeepsTheStoredValues) {
  zema::testing::JobCodeStore(zema::testing::kSamplePrinter, kBillingField, u"KEPT-1");
  zema::testing::JobCodeStore(zema::testing::kSamplePrinter, kUserField, u"ada");
  std::vector<std::u16string> seen;
  winsim::testing::QueueUiActions(Answer(&seen, {script::Type(kBillingEdit, u"TYPED-2")}, script::Call([](HWND dialog) {
                                           SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
                                         })));
  EXPECT_EQ(Run(kPopupBillingCode | kPopupAuthentication), 1);
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Pop Billing Code"}));
  EXPECT_EQ(Stored(kBillingField), u"KEPT-1");
  EXPECT_EQ(Stored(kUserField), u"ada");
}

// A stored print method starting with '7' (or '5') takes the job out of the person's hands: no
// dialog opens and nothing is written.
TEST_F(JobDialogs, APrintMethodOfSevenAsksNothing) {
  char16_t ini[MAX_PATH] = {};
  ASSERT_TRUE(PathGetSettingsIniOf(ini, MAX_PATH, 0, printer_));
  std::u16string folder(ini);
  CreateDirectoryW(folder.substr(0, folder.rfind(u'\\')).c_str(), nullptr);
  // A printer whose set-up ran to its end, with its default devmode stored: the driver's opening
  // leaves its settings alone.
  DWORD done = 1;
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"BatchInstallDone"), REG_DWORD,
                            reinterpret_cast<LPBYTE>(&done), sizeof done),
            static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<BYTE> devmode(sizeof(DEVMODEW) + 4096, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmSpecVersion = DM_SPECVERSION;
  PRINTER_INFO_8W global{dm};
  SetPrinterW(printer_, 8, reinterpret_cast<LPBYTE>(&global), 0);
  ASSERT_TRUE(WritePrivateProfileStringW(zema::testing::kSamplePrinter, u"PrnMethod", u"7", ini));
  std::vector<std::u16string> seen;
  winsim::testing::QueueUiActions(Answer(&seen, {}, script::Click(IDOK)));
  ClearLog();
  EXPECT_EQ(Run(kPopupBillingCode | kPopupAuthentication), 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(winsim::testing::PendingUiActions(), 2u);
  EXPECT_TRUE(FieldWrites().empty());
}

}  // namespace
}  // namespace zema::ui
