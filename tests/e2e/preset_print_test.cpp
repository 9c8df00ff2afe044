// A preset a person saves in the document sheet gives back, when picked again, every setting it
// was saved with: the paper, orientation and copies land in the devmode OK hands back and in the
// job printed with it, on each sample model.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace preset_print_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kPaper = 2017, kCopies = 3524, kPortrait = 2026, kLandscape = 2027;
constexpr int kPresetCombo = 2036, kSavePreset = 2080, kSaveName = 2452;

// Printers added once the driver INI and its default settings package are in the driver folder,
// so each starts with the package's presets ("Standard", "Two-sided", "Landscape", ...).
class PresetToPrinter : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    if (!HasFatalFailure()) AddPrintersWithPresets();
  }
  std::vector<const char16_t*> Printers() const { return {kWithPresets, kSecondPrinter}; }

  // Runs the document sheet of `printer` from its defaults with `actions`; the devmode OK gave.
  std::vector<BYTE> RunSheet(const char16_t* printer, std::vector<UiAction> actions) {
    return ConfirmedSheet(printer, std::move(actions));
  }
};

int EntryOf(HWND combo, const std::u16string& text) {
  const std::vector<std::u16string> entries = testing::ComboEntries(combo);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) return static_cast<int>(i);
  return -1;
}

// Sets the Basic page to `paper`, `copies` and an orientation, then runs `then`.
UiAction SetBasics(const char16_t* paper, const char16_t* copies, int orientation, std::vector<UiAction> then) {
  return ui::Call([=](HWND sheet) mutable {
    ASSERT_TRUE(testing::ShowPageWith(sheet, kPresetCombo));
    const int at = EntryOf(GetDlgItem(testing::CurrentPage(sheet), kPaper), paper);
    ASSERT_GE(at, 0);
    std::vector<UiAction> actions{ui::Select(kPaper, at), ui::Type(kCopies, copies), ui::Click(orientation)};
    for (UiAction& action : then) actions.push_back(std::move(action));
    winsim::testing::QueueUiActions(std::move(actions));
  });
}

// Picks the preset named `preset` in the Basic page's combo, then closes the sheet with OK.
UiAction PickAndClose(const char16_t* preset) {
  return ui::Call([=](HWND sheet) {
    ASSERT_TRUE(testing::ShowPageWith(sheet, kPresetCombo));
    const int row = EntryOf(GetDlgItem(testing::CurrentPage(sheet), kPresetCombo), preset);
    ASSERT_GE(row, 0);
    winsim::testing::QueueUiActions({ui::Select(kPresetCombo, row), ui::Click(IDOK)});
  });
}

void ExpectJobStart(const std::string& job_start, std::initializer_list<const char*> commands) {
  ASSERT_FALSE(job_start.empty());
  for (const char* command : commands)
    EXPECT_NE(job_start.find(command), std::string::npos) << command << " in\n" << job_start;
}

// Saved as "My A3" (A3, landscape, three copies), the sheet then set to another preset and to A4,
// portrait and one copy, and "My A3" picked again.
TEST_F(PresetToPrinter, ASavedPresetPrintsWithItsPaperOrientationAndCopies) {
  for (const char16_t* printer : Printers()) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const std::vector<BYTE> devmode = RunSheet(
        printer, {SetBasics(u"A3", u"3", kLandscape,
                            {ui::Call([](HWND sheet) { ASSERT_TRUE(testing::ShowPageWith(sheet, kSavePreset)); }),
                             ui::Click(kSavePreset), ui::Type(kSaveName, u"My A3"), ui::Click(IDOK),
                             ui::Call([](HWND sheet) {
                               ASSERT_TRUE(testing::ShowPageWith(sheet, kPresetCombo));
                               winsim::testing::QueueUiActions({ui::Select(kPresetCombo, 0)});
                             }),
                             SetBasics(u"A4", u"1", kPortrait, {PickAndClose(u"My A3")})})});
    const DEVMODEW* fields = reinterpret_cast<const DEVMODEW*>(devmode.data());
    EXPECT_EQ(fields->dmPaperSize, DMPAPER_A3);
    EXPECT_EQ(fields->dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(fields->dmCopies, 3);
    ExpectJobStart(PrintJobStart(devmode, u"My A3", printer),
                   {"@PJL SET PAPER=A3\r\n", "@PJL SET ORIENTATION=LANDSCAPE\r\n", "@PJL SET COPIES = 3 \r\n"});
  }
}

// The package's "Landscape" preset prints landscape on A4, one copy, whatever the sheet showed.
TEST_F(PresetToPrinter, ThePackagesLandscapePresetPrintsLandscape) {
  for (const char16_t* printer : Printers()) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const std::vector<BYTE> devmode = RunSheet(printer, {SetBasics(u"A5", u"2", kPortrait, {PickAndClose(u"Landscape")})});
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(devmode.data())->dmOrientation, DMORIENT_LANDSCAPE);
    ExpectJobStart(PrintJobStart(devmode, u"Landscape", printer),
                   {"@PJL SET PAPER=A4\r\n", "@PJL SET ORIENTATION=LANDSCAPE\r\n", "@PJL SET COPIES = 1 \r\n"});
  }
}

}  // namespace preset_print_test
}  // namespace zema
