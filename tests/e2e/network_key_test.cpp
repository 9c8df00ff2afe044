// The network key of the device sheet's advanced page, typed by the printer's administrator with
// authentication and the network-key mode on: the sheet's OK asks for the key again; a
// confirmation that differs shows its message, empties the key and keeps the sheet open on the
// page, and a cancelled confirmation does the same without the message; a matching one lets the
// sheet close. The key is never written to a file of the machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/clients/job_code_fixture.h"
#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace network_key_test {

namespace ui = winsim::testing::ui;

constexpr int kAuthentication = 4074, kNetworkMode = 4075, kKeyField = 2988;
constexpr int kConfirmField = 4088;

class NetworkKey : public testing::SheetPrinter {
 protected:
  // Runs the device sheet on the advanced page: both switches on, `key` typed, then `after`.
  void RunSheet(const std::u16string& key, std::vector<winsim::testing::UiAction> after) {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(testing::kSamplePrinter), &admin, &rights));
    winsim::testing::QueueUiActions({ui::Call([key, after](HWND sheet) {
      ASSERT_TRUE(testing::ShowPageWith(sheet, kKeyField));
      std::vector<winsim::testing::UiAction> actions = {ui::Check(kAuthentication, BST_CHECKED),
                                                        ui::Check(kNetworkMode, BST_CHECKED), ui::Type(kKeyField, key)};
      actions.insert(actions.end(), after.begin(), after.end());
      winsim::testing::QueueUiActions(actions);
    })});
    EXPECT_TRUE(PrinterProperties(nullptr, admin));
    ClosePrinter(admin);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
  }
  static std::u16string FieldText(HWND sheet) {
    char16_t text[64] = {};
    GetDlgItemTextW(testing::CurrentPage(sheet), kKeyField, text, 64);
    return text;
  }
};

TEST_F(NetworkKey, AKeyThatIsNotConfirmedIsEmptiedAndTheSheetStays) {
  const struct {
    const char* what;
    std::vector<winsim::testing::UiAction> confirmation;
    bool message;
  } rows[] = {
      {"differs", {ui::Type(kConfirmField, u"Kx-0002"), ui::Click(IDOK)}, true},
      {"cancelled", {ui::Click(IDCANCEL)}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    winsim::testing::QueueMessageBoxAnswers({IDOK});
    const size_t boxes_before = winsim::testing::MessageBoxLog().size();
    std::u16string left;
    bool still_open = false;
    std::vector<winsim::testing::UiAction> after = {ui::Click(IDOK)};
    after.insert(after.end(), row.confirmation.begin(), row.confirmation.end());
    after.push_back(ui::Call([&](HWND sheet) {
      still_open = SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0) != 0;
      left = FieldText(sheet);
    }));
    after.push_back(ui::Click(IDCANCEL));
    RunSheet(u"Kx-0001", after);
    EXPECT_TRUE(still_open);
    EXPECT_EQ(left, u"");
    bool shown = false;
    const auto boxes = winsim::testing::MessageBoxLog();
    for (size_t i = boxes_before; i < boxes.size(); ++i)
      shown = shown || boxes[i].text.find(u"network key and its confirmation") != std::u16string::npos;
    EXPECT_EQ(shown, row.message);
    winsim::testing::ResetUserScript();
  }
  EXPECT_EQ(testing::MachineFilesHolding(machine_.root(), "Kx-0001"), std::vector<std::string>{});
}

TEST_F(NetworkKey, AConfirmedKeyLetsTheSheetClose) {
  const size_t boxes_before = winsim::testing::MessageBoxLog().size();
  RunSheet(u"Kx-0003", {ui::Click(IDOK), ui::Type(kConfirmField, u"Kx-0003"), ui::Click(IDOK)});
  EXPECT_EQ(winsim::testing::PendingUiActions(), 0u);
  // The sheet may tell once that the printer's presets were brought up to date; no key message.
  const auto boxes = winsim::testing::MessageBoxLog();
  for (size_t i = boxes_before; i < boxes.size(); ++i)
    EXPECT_EQ(boxes[i].text.find(u"network key"), std::u16string::npos);
  EXPECT_EQ(testing::MachineFilesHolding(machine_.root(), "Kx-0003"), std::vector<std::string>{});
}

}  // namespace network_key_test
}  // namespace zema
