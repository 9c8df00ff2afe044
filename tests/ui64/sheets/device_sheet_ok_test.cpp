// The device sheet keeps what OK confirmed: a change on each of its pages is there when the sheet
// opens again, and the devmode settings among them are the printer's defaults the next job
// starts from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
namespace {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

// One control of the device sheet, how it is changed, and how its state is read back.
struct Change {
  const char* page;
  int id;
  bool combo;  // a combo box moved to another entry; else a button clicked
};
constexpr Change kChanges[] = {
    {"Device Settings", 2515, false},  // "Tabs only"
    {"Device Settings", 2152, true},   // printable area
    {"Device Settings", 3596, false},  // "Use the nearest standard size"
    {"Utility", 4099, false},          // "Notify Printout"
    {"Utility", 4101, true},           // image overlay job
    {"Utility", 4102, true},           // preview
    {"User Code", 3644, true},         // the print server's user code
    {"User Code", 3645, true},         // user code on or off
    {"Advanced", 4077, false},
};

// Devmode bytes of settings among the changes: the printable area and the printout notice.
constexpr size_t kPrintAreaByte = 582, kNoticeWord = 1016;

int StateOf(HWND page, const Change& change) {
  HWND control = GetDlgItem(page, change.id);
  if (!control) return -100;
  return static_cast<int>(SendMessageW(control, change.combo ? CB_GETCURSEL : BM_GETCHECK, 0, 0));
}

class DeviceSheetOk : public SheetScriptTest {
 protected:
  Buffer Defaults(const SamplePrinter& p) {
    Buffer out(kSheetDevmodeSize, 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, p.handle, const_cast<LPWSTR>(p.name), Devmode(out), nullptr, DM_OUT_BUFFER),
              IDOK);
    return out;
  }

  // The state of each change's control as the device sheet shows it.
  std::vector<int> States(const char16_t* name) {
    std::vector<int> states;
    RunDeviceSheet(name, ui::Call([&](HWND sheet) {
                     for (const Change& change : kChanges) {
                       EXPECT_TRUE(ShowPageWith(sheet, change.id)) << change.page << " " << change.id;
                       PumpMessages();
                       states.push_back(StateOf(CurrentPage(sheet), change));
                     }
                     winsim::testing::QueueUiActions({ui::Click(IDCANCEL)});
                   }));
    return states;
  }

  // Makes change `i` (the page brought up, the control changed), notes the control's state in
  // `chosen`, and goes on with the next; after the last, clicks `closing`. Combo boxes are left
  // alone when `buttons_only`.
  UiAction ChangeStep(size_t i, std::vector<int>* chosen, int closing, bool buttons_only) {
    return ui::Call([this, i, chosen, closing, buttons_only](HWND sheet) {
      if (i == std::size(kChanges)) {
        winsim::testing::QueueUiActions({ui::Click(closing)});
        return;
      }
      const Change& change = kChanges[i];
      UiAction next = ChangeStep(i + 1, chosen, closing, buttons_only);
      if (change.combo && buttons_only) {
        winsim::testing::QueueUiActions({std::move(next)});
        return;
      }
      ASSERT_TRUE(ShowPageWith(sheet, change.id)) << change.page << " " << change.id;
      HWND control = GetDlgItem(CurrentPage(sheet), change.id);
      ASSERT_TRUE(IsWindowEnabled(control)) << change.id;
      UiAction act = ui::Click(change.id);
      if (change.combo) {
        const LRESULT count = SendMessageW(control, CB_GETCOUNT, 0, 0);
        ASSERT_GE(count, 2) << change.id;
        act = ui::Select(change.id, static_cast<int>((SendMessageW(control, CB_GETCURSEL, 0, 0) + 1) % count));
      }
      winsim::testing::QueueUiActions({std::move(act), ui::Call([chosen, change](HWND s) {
                                         chosen->push_back(StateOf(CurrentPage(s), change));
                                       }),
                                       std::move(next)});
    });
  }
};

TEST_F(DeviceSheetOk, EachPagesChangeSurvivesOkAndReachesTheNextJob) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(std::string(p.name, p.name + 16));
    const std::vector<int> before = States(p.name);
    const Buffer defaults_before = Defaults(p);
    std::vector<int> chosen;
    RunDeviceSheet(p.name, ChangeStep(0, &chosen, IDOK, false));
    ASSERT_EQ(chosen.size(), std::size(kChanges));
    for (size_t i = 0; i < chosen.size(); ++i) EXPECT_NE(chosen[i], before[i]) << "control " << kChanges[i].id << " changed";

    const std::vector<int> after = States(p.name);
    ASSERT_EQ(after.size(), chosen.size());
    for (size_t i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i], chosen[i]) << "control " << kChanges[i].id << " kept after OK";

    // The devmode settings are what the next job starts from.
    const Buffer defaults_after = Defaults(p);
    EXPECT_NE(defaults_after[kPrintAreaByte], defaults_before[kPrintAreaByte]) << "printable area";
    EXPECT_NE(std::vector<BYTE>(defaults_after.begin() + kNoticeWord, defaults_after.begin() + kNoticeWord + 4),
              std::vector<BYTE>(defaults_before.begin() + kNoticeWord, defaults_before.begin() + kNoticeWord + 4))
        << "printout notice";
  }
}

// Cancel keeps nothing: the sheet and the defaults stay as they were.
TEST_F(DeviceSheetOk, CancelKeepsNothing) {
  const SamplePrinter p = Printers().front();
  const std::vector<int> before = States(p.name);
  const Buffer defaults_before = Defaults(p);
  std::vector<int> chosen;
  RunDeviceSheet(p.name, ChangeStep(0, &chosen, IDCANCEL, true));
  EXPECT_FALSE(chosen.empty());
  EXPECT_EQ(States(p.name), before);
  EXPECT_EQ(Defaults(p), defaults_before);
}

}  // namespace
}  // namespace zema::testing
