// The trays the printer reports reach the sheets: with the devices fitted as the demo fits them,
// the paper a reported tray holds is the paper the sheets show for that tray, and the tray the
// printer names its covers' default is a tray of the cover list, which carries the note saying so.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "fitted_devices.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace reported_trays_test {

namespace ui = winsim::testing::ui;

constexpr int kOptionsButton = 2160, kTrayTable = 2166, kTrayPaper = 2168;
constexpr int kCoversButton = 3533, kCoverDialog = 3940, kCoverTray = 2440;

class ReportedTrays : public FittedDeviceTest {
 protected:
  // What the Options dialog shows as the paper of each tray of its table, the sheet asking the
  // printer as it opens.
  std::vector<std::u16string> TrayPapers(const char16_t* name) {
    std::vector<std::u16string> papers;
    RunDeviceSheet(name, ui::Call([&](HWND sheet) {
                     ASSERT_TRUE(ShowPageWith(sheet, kOptionsButton));
                     winsim::testing::QueueUiActions({ui::Click(kOptionsButton), ui::Call([&](HWND dialog) {
                                                        const LRESULT trays = SendMessageW(GetDlgItem(dialog, kTrayTable),
                                                                                           LVM_GETITEMCOUNT, 0, 0);
                                                        std::vector<winsim::testing::UiAction> each;
                                                        for (LRESULT i = 0; i < trays; ++i) {
                                                          each.push_back(ui::Select(kTrayTable, static_cast<int>(i)));
                                                          each.push_back(ui::Call([&](HWND d) {
                                                            papers.push_back(TextOf(GetDlgItem(d, kTrayPaper)));
                                                          }));
                                                        }
                                                        each.push_back(ui::Click(IDCANCEL));
                                                        each.push_back(ui::Click(IDCANCEL));
                                                        winsim::testing::QueueUiActions(std::move(each));
                                                      })});
                   }));
    return papers;
  }
};

TEST_F(ReportedTrays, ThePaperAReportedTrayHoldsIsThePaperTheSheetsShow) {
  // The printer's own tray ids of the first and second paper trays, and its codes of A3 and A4.
  const char* trays[] = {"tray.51", "tray.52"};
  constexpr const char* kA3 = "5 1 0", *kA4 = "9 1 0";
  for (size_t p = 0; p < Printers().size(); ++p) {
    const SamplePrinter printer = Printers()[p];
    const std::u16string name = printer.name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    for (size_t t = 0; t < std::size(trays); ++t) {
      SCOPED_TRACE(trays[t]);
      const std::string key(name.begin(), name.end());
      std::optional<device::Profile> loaded = device::Load(key);
      ASSERT_TRUE(loaded.has_value());
      device::Profile profile = *loaded;
      for (const char* tray : trays) profile[tray] = tray == trays[t] ? kA3 : kA4;
      ASSERT_TRUE(device::Save(key, profile));
      const std::vector<std::u16string> papers = TrayPapers(printer.name);
      ASSERT_GE(papers.size(), 2u);
      for (size_t i = 0; i < 2; ++i) EXPECT_EQ(papers[i], i == t ? u"A3" : u"A4") << "tray line " << i;
    }
  }
}

TEST_F(ReportedTrays, TheCoverDefaultThePrinterNamesCarriesItsNote) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(std::string(p.name, p.name + std::char_traits<char16_t>::length(p.name)));
    // The device sheet asks the printer; the document sheet then shows what it told.
    RunDeviceSheet(p.name, ui::Click(IDCANCEL));
    std::vector<std::u16string> entries;
    Buffer out;
    Run(p.handle, p.name,
        {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kCoversButton)); }), ui::Click(kCoversButton),
         ui::Click(kCoverDialog), ui::Call([&](HWND dialog) { entries = ComboEntries(GetDlgItem(dialog, kCoverTray)); }),
         ui::Click(IDCANCEL), ui::Click(IDCANCEL), ui::Click(IDCANCEL)},
        out);
    ASSERT_FALSE(entries.empty());
    int noted = 0;
    for (const std::u16string& entry : entries) noted += entry.find(u"   ") != std::u16string::npos;
    EXPECT_EQ(noted, 1) << "the tray the printer names for covers is noted once";
  }
}

}  // namespace reported_trays_test
}  // namespace zema::testing
