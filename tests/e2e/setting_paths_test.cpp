// A setting reaches the job the same whichever path of the document sheet set it: unticked in
// Printing Preferences as in an application's sheet, loaded from a settings file as when made by
// hand, picked from the Presets page's preset list as from the Basic page's. An application's own
// collate choice, handed to the sheet in its devmode, is what the sheet shows and what prints. A
// watermark or copy-guard dialog confirmed unchanged leaves the job as it was, the preset lists
// say the presets' names, and a watermark no stored entry stands behind prints as when loaded back
// from a file. The cases run on both sample printers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace setting_paths_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kCopies = 3524, kCollate = 3562, kTwoSided = 3550, kLandscape = 2027, kPaper = 2017, kSource = 2007,
              kColour = 3518, kPhotoFine = 2977;
constexpr int kWatermark = 2088, kWatermarkEdit = 2090, kCopyGuard = 3552, kCopyGuardSettings = 3560;
constexpr int kNewTextWatermark = 2091, kWatermarkFont = 2314;
constexpr int kPresetCombo = 2036, kPresetComboName = 2388, kPresetIcons = 2001, kPresetIconsName = 2408, kSaveSettings = 3241, kLoadSettings = 3242;
constexpr char16_t kFolder[] = u"C:\\Zema settings";

// Brings the page holding `control` to the front; the actions after it act on that page.
UiAction Show(int control) {
  return ui::Call([control](HWND sheet) { ASSERT_TRUE(testing::ShowPageWith(sheet, control)) << control; });
}

// Answers the settings-file dialog that `button` opens with `path`.
std::vector<UiAction> SettingsFile(int button, const std::u16string& path) {
  return {Show(button), ui::Click(button), ui::Type(edt1, path), ui::Click(IDOK)};
}

std::vector<UiAction> Then(std::vector<UiAction> first, const std::vector<UiAction>& next) {
  first.insert(first.end(), next.begin(), next.end());
  return first;
}

// The "@PJL SET" lines of a job-start text, in their order.
std::vector<std::string> SetLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = text.find("@PJL SET "); at != std::string::npos; at = text.find("@PJL SET ", at + 1))
    lines.push_back(text.substr(at, text.find('\r', at) - at));
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

const DEVMODEW& Public(const std::vector<BYTE>& devmode) { return *reinterpret_cast<const DEVMODEW*>(devmode.data()); }

// Both sample printers with the package's presets, and a folder for settings files.
class SettingPaths : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    if (HasFatalFailure()) return;
    AddPrintersWithPresets();
    ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr));
  }
  static std::vector<const char16_t*> Printers() { return {kWithPresets, kSecondPrinter}; }

  // Printing Preferences as the printer folder runs them: the sheet opens on the user's stored
  // preferences, else on the printer's settings, and OK stores what it hands back as the user's
  // preferences. Then a page printed without a devmode, which takes them; its job-start text.
  std::string PrintingPreferences(const char16_t* printer, std::vector<UiAction> actions) {
    HANDLE handle = machine_.OpenPrinter(printer);
    std::vector<BYTE> start;
    for (const DWORD level : {9u, 2u}) {
      DWORD needed = 0;
      GetPrinterW(handle, level, nullptr, 0, &needed);
      std::vector<BYTE> info(needed, 0);
      if (!needed || !GetPrinterW(handle, level, info.data(), needed, &needed)) continue;
      const DEVMODEW* stored = level == 9 ? reinterpret_cast<PRINTER_INFO_9W*>(info.data())->pDevMode
                                          : reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode;
      if (!stored) continue;
      const auto* bytes = reinterpret_cast<const BYTE*>(stored);
      start.assign(bytes, bytes + stored->dmSize + stored->dmDriverExtra);
      break;
    }
    EXPECT_FALSE(start.empty());
    std::vector<BYTE> confirmed = ConfirmedSheet(printer, std::move(actions), &start);
    PRINTER_INFO_9W preferences{reinterpret_cast<DEVMODEW*>(confirmed.data())};
    EXPECT_TRUE(SetPrinterW(handle, 9, reinterpret_cast<LPBYTE>(&preferences), 0)) << GetLastError();
    HDC dc = CreateDCW(nullptr, printer, nullptr, nullptr);
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return "";
    const auto frames = testing::ReadJobFrames(machine_.root(), testing::PrintOnePage(dc, u"Paths"));
    return frames.empty() ? "" : frames[0].Text();
  }

  // The place of the entry named `text` in the combo box `combo` of a sheet of `printer` opened on
  // its defaults; -1 when the box does not offer it.
  int EntryOf(const char16_t* printer, int combo, const std::u16string& text) {
    const std::vector<std::u16string> entries = ListEntries(printer, combo);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == text) return static_cast<int>(i);
    ADD_FAILURE() << testing::NarrowText(text.c_str()) << " is not offered by " << combo;
    return -1;
  }
};

// Three copies with Collate unticked print uncollated, whether Printing Preferences stored them
// or an application's sheet handed them back.
TEST_F(SettingPaths, CollateUntickedInPrintingPreferencesPrintsUncollated) {
  const std::vector<UiAction> untick{Show(kCopies), ui::Type(kCopies, u"3"), Show(kCollate), ui::Check(kCollate, 0),
                                     ui::Click(IDOK)};
  for (const char16_t* printer : Printers()) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const std::vector<BYTE> application = ConfirmedSheet(printer, untick);
    EXPECT_EQ(Public(application).dmCollate, DMCOLLATE_FALSE);
    const std::vector<std::string> by_application = SetLines(PrintJobStart(application, u"Paths", printer));
    EXPECT_TRUE(HasLine(by_application, "@PJL SET COLLATE=OFF"));
    EXPECT_EQ(SetLines(PrintingPreferences(printer, untick)), by_application);
  }
}

// An application that asks in its devmode for collated or uncollated copies, against the sort
// setting the devmode carries, sees its choice in the sheet's Collate box, gets it back from OK
// and prints it.
TEST_F(SettingPaths, AnApplicationsCollateChoiceIsWhatTheSheetShowsAndPrints) {
  const struct {
    const char16_t* printer;
    short asked;
    UINT box_before;  // the Collate box of the sheet that made the devmode
    const char* line;
  } cases[] = {{kWithPresets, DMCOLLATE_FALSE, BST_CHECKED, "@PJL SET COLLATE=OFF"},
               {kSecondPrinter, DMCOLLATE_TRUE, BST_UNCHECKED, "@PJL SET COLLATE=SORT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::NarrowText(c.printer) + " dmCollate " + std::to_string(c.asked));
    std::vector<BYTE> asked = ConfirmedSheet(c.printer, {Show(kCopies), ui::Type(kCopies, u"3"), Show(kCollate),
                                                         ui::Check(kCollate, c.box_before), ui::Click(IDOK)});
    auto* fields = reinterpret_cast<DEVMODEW*>(asked.data());
    fields->dmFields |= DM_COLLATE;
    fields->dmCollate = c.asked;
    LRESULT shown = -1;
    const std::vector<BYTE> kept =
        ConfirmedSheet(c.printer,
                       {Show(kCollate), ui::Call([&](HWND sheet) {
                          shown = SendMessageW(GetDlgItem(testing::CurrentPage(sheet), kCollate), BM_GETCHECK, 0, 0);
                        }),
                        ui::Click(IDOK)},
                       &asked);
    EXPECT_EQ(shown, c.asked == DMCOLLATE_TRUE ? BST_CHECKED : BST_UNCHECKED);
    EXPECT_EQ(Public(kept).dmCollate, c.asked);
    EXPECT_TRUE(HasLine(SetLines(PrintJobStart(kept, u"Paths", c.printer)), c.line));
  }
}

// Settings saved to a settings file and loaded through Load Settings... in a sheet opened on the
// printer's defaults print the job the settings made by hand print: the sides, the collation, the
// paper and its source, the orientation, the print mode and, where the printer offers a choice,
// the colour.
TEST_F(SettingPaths, ASettingsFileLoadsAsTheSettingsWereMadeByHand) {
  int files = 0;
  for (const char16_t* printer : Printers()) {
    SCOPED_TRACE(testing::NarrowText(printer));
    // The Basic page's paper, source, orientation and copies, then the print mode, the sides and
    // the collation on their pages.
    std::vector<UiAction> set{Show(kCopies), ui::Select(kPaper, EntryOf(printer, kPaper, u"A5")),
                              ui::Select(kSource, 1), ui::Click(kLandscape), ui::Type(kCopies, u"2")};
    set = Then(set, {Show(kPhotoFine), ui::Click(kPhotoFine), Show(kTwoSided), ui::Check(kTwoSided, 1), Show(kCollate),
                     ui::Check(kCollate, 0)});
    // Black and white, the colour printer's first colour.
    if (printer == kSecondPrinter) set = Then(set, {Show(kColour), ui::Select(kColour, 0)});
    const std::vector<std::string> by_hand =
        SetLines(PrintJobStart(ConfirmedSheet(printer, Then(set, {ui::Click(IDOK)})), u"Paths", printer));
    for (const char* line : {"@PJL SET DUPLEX=ON", "@PJL SET COLLATE=OFF", "@PJL SET PAPER=A5",
                             "@PJL SET RENDERMODE=GRAYSCALE", "@PJL SET PRINTMODE=PHOTOFINE"})
      EXPECT_TRUE(HasLine(by_hand, line)) << line;
    const std::u16string path = std::u16string(kFolder) + u"\\" + static_cast<char16_t>(u'a' + files++) + u".zst";
    ConfirmedSheet(printer, Then(Then(set, SettingsFile(kSaveSettings, path)), {ui::Click(IDOK)}));
    const std::vector<BYTE> loaded =
        ConfirmedSheet(printer, Then(SettingsFile(kLoadSettings, path), {ui::Click(IDOK)}));
    EXPECT_EQ(SetLines(PrintJobStart(loaded, u"Paths", printer)), by_hand);
  }
}

// A package's preset picked from the Presets page's own list prints as when picked from the Basic
// page's list: the same devmode fields and the same job.
TEST_F(SettingPaths, ThePresetsPagesListAppliesAPresetAsTheBasicPagesListDoes) {
  const struct {
    const char16_t* printer;
    const char16_t* preset;
    const char* line;
  } cases[] = {{kWithPresets, u"Landscape", "@PJL SET ORIENTATION=LANDSCAPE"},
               {kSecondPrinter, u"Two-sided", "@PJL SET DUPLEX=ON"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::NarrowText(c.printer) + " " + testing::NarrowText(c.preset));
    // The icon list holds the presets in the order the Basic page's list names them.
    const int row = EntryOf(c.printer, kPresetCombo, c.preset);
    const std::vector<BYTE> basic =
        ConfirmedSheet(c.printer, {Show(kPresetCombo), ui::Select(kPresetCombo, row), ui::Click(IDOK)});
    const std::vector<BYTE> icons =
        ConfirmedSheet(c.printer, {Show(kPresetIcons), ui::Select(kPresetIcons, row), ui::Click(IDOK)});
    EXPECT_EQ(Public(icons).dmOrientation, Public(basic).dmOrientation);
    EXPECT_EQ(Public(icons).dmDuplex, Public(basic).dmDuplex);
    const std::vector<std::string> by_basic = SetLines(PrintJobStart(basic, u"Paths", c.printer));
    EXPECT_TRUE(HasLine(by_basic, c.line));
    EXPECT_EQ(SetLines(PrintJobStart(icons, u"Paths", c.printer)), by_basic);
  }
}

// A change of the paper, its source or the orientation made on the Presets page changes that one
// setting, as on the Basic page: two-sided printing and uncollated copies chosen on their pages
// before it stay.
TEST_F(SettingPaths, ThePresetsPageChangesOnlyTheSettingItChanges) {
  for (const char16_t* printer : Printers()) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const std::vector<UiAction> before{Show(kCopies),           ui::Type(kCopies, u"3"), Show(kTwoSided),
                                       ui::Check(kTwoSided, 1), Show(kCollate),          ui::Check(kCollate, 0)};
    const struct {
      const char* what;
      UiAction change;
    } cases[] = {{"paper", ui::Select(kPaper, EntryOf(printer, kPaper, u"A5"))},
                 {"source", ui::Select(kSource, 1)},
                 {"orientation", ui::Click(kLandscape)}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // The Basic page holds the copies; the Presets page its preset list.
      const std::vector<BYTE> basic = ConfirmedSheet(printer, Then(before, {Show(kCopies), c.change, ui::Click(IDOK)}));
      const std::vector<BYTE> presets =
          ConfirmedSheet(printer, Then(before, {Show(kPresetIcons), c.change, ui::Click(IDOK)}));
      EXPECT_EQ(Public(presets).dmDuplex, Public(basic).dmDuplex);
      EXPECT_EQ(Public(presets).dmCollate, Public(basic).dmCollate);
      const std::vector<std::string> by_basic = SetLines(PrintJobStart(basic, u"Paths", printer));
      EXPECT_TRUE(HasLine(by_basic, "@PJL SET DUPLEX=ON"));
      EXPECT_TRUE(HasLine(by_basic, "@PJL SET COLLATE=OFF"));
      EXPECT_EQ(SetLines(PrintJobStart(presets, u"Paths", printer)), by_basic);
    }
  }
}

// A watermark or copy guard switched on by its box prints as one whose dialog was opened and
// confirmed unchanged: the dialog's font list shows the face the setting holds, so OK takes the
// same face, on a machine whose faces lack the library's default as on any other.
TEST_F(SettingPaths, ADialogConfirmedUnchangedLeavesTheFontAsItWas) {
  const struct {
    const char* what;
    int box, dialog;
  } cases[] = {{"watermark", kWatermark, kWatermarkEdit}, {"copy guard", kCopyGuard, kCopyGuardSettings}};
  for (const char16_t* printer : Printers()) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::NarrowText(printer) + " " + c.what);
      const std::vector<std::string> by_box = SetLines(
          PrintJobStart(ConfirmedSheet(printer, {Show(c.box), ui::Check(c.box, 1), ui::Click(IDOK)}), u"Paths", printer));
      const std::vector<std::string> by_dialog = SetLines(PrintJobStart(
          ConfirmedSheet(printer, {Show(c.box), ui::Check(c.box, 1), ui::Click(c.dialog), ui::Click(IDOK), ui::Click(IDOK)}),
          u"Paths", printer));
      EXPECT_EQ(by_dialog, by_box);
    }
  }
}

// Both preset lists name the presets by their names, and neither shows a preset chosen, nor a
// preset's name, once settings loaded from a file stand in the sheet: those are no preset's.
TEST_F(SettingPaths, ThePresetListsNameThePresetsAndShowNoneForLoadedSettings) {
  int files = 0;
  for (const char16_t* printer : Printers()) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const std::u16string path = std::u16string(kFolder) + u"\\n" + static_cast<char16_t>(u'a' + files++) + u".zst";
    ConfirmedSheet(printer, Then({Show(kCopies), ui::Click(kLandscape)}, Then(SettingsFile(kSaveSettings, path), {ui::Click(IDOK)})));
    struct Shown {
      std::vector<std::u16string> icons, combo;
      LRESULT icon_row = -2, combo_row = -2;
      std::u16string icon_name, combo_name;
    };
    auto shown = [&](std::vector<UiAction> first) {
      Shown out;
      ConfirmedSheet(printer, Then(first, {Show(kPresetIcons), ui::Call([&](HWND sheet) {
                                             HWND page = testing::CurrentPage(sheet);
                                             out.icons = testing::ListBoxEntries(GetDlgItem(page, kPresetIcons));
                                             out.icon_row = SendMessageW(GetDlgItem(page, kPresetIcons), LB_GETCURSEL, 0, 0);
                                             out.icon_name = testing::TextOf(GetDlgItem(page, kPresetIconsName));
                                           }),
                                           Show(kPresetCombo), ui::Call([&](HWND sheet) {
                                             HWND page = testing::CurrentPage(sheet);
                                             out.combo = testing::ComboEntries(GetDlgItem(page, kPresetCombo));
                                             out.combo_row = SendMessageW(GetDlgItem(page, kPresetCombo), CB_GETCURSEL, 0, 0);
                                             out.combo_name = testing::TextOf(GetDlgItem(page, kPresetComboName));
                                           }),
                                           ui::Click(IDOK)}));
      return out;
    };
    const Shown defaults = shown({});
    EXPECT_EQ(defaults.icons, defaults.combo);
    EXPECT_EQ(defaults.combo.at(2), u"Landscape");
    EXPECT_EQ(defaults.icon_row, 0);
    EXPECT_EQ(defaults.icon_name, u"Standard");
    const Shown loaded = shown(SettingsFile(kLoadSettings, path));
    EXPECT_EQ(loaded.icon_row, LB_ERR);
    EXPECT_EQ(loaded.combo_row, CB_ERR);
    EXPECT_EQ(loaded.icon_name, u"");
    EXPECT_EQ(loaded.combo_name, u"");
  }
}

// A printer without the package's built-in watermark entries: the watermark switched on by its
// box prints the size and density its dialog starts from, as the same settings loaded back from
// a settings file print them, and the face its text dialog shows.
class BarePrinters : public testing::SheetPrinter {};

TEST_F(BarePrinters, AWatermarkWithoutAStoredEntryPrintsAsLoadedBackFromAFile) {
  ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr));
  const char16_t* second = AddSecondModel();
  int files = 0;
  for (const char16_t* printer : {testing::kSamplePrinter, second}) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const std::vector<UiAction> set{Show(kWatermark), ui::Check(kWatermark, 1)};
    const std::vector<std::string> by_hand =
        SetLines(PrintJobStart(ConfirmedSheet(printer, Then(set, {ui::Click(IDOK)})), u"Paths", printer));
    EXPECT_TRUE(HasLine(by_hand, "@PJL SET WMKFONTSIZE = 72 "));
    EXPECT_TRUE(HasLine(by_hand, "@PJL SET WMKDENSITY = 50 "));
    const std::u16string path = std::u16string(kFolder) + u"\\w" + static_cast<char16_t>(u'a' + files++) + u".zst";
    ConfirmedSheet(printer, Then(set, Then(SettingsFile(kSaveSettings, path), {ui::Click(IDOK)})));
    const std::vector<BYTE> loaded = ConfirmedSheet(printer, Then(SettingsFile(kLoadSettings, path), {ui::Click(IDOK)}));
    EXPECT_EQ(SetLines(PrintJobStart(loaded, u"Paths", printer)), by_hand);
  }
}

TEST_F(BarePrinters, AWatermarkWithoutAStoredEntryPrintsTheFaceItsDialogShows) {
  const char16_t* second = AddSecondModel();
  for (const char16_t* printer : {testing::kSamplePrinter, second}) {
    SCOPED_TRACE(testing::NarrowText(printer));
    std::u16string shown;
    ConfirmedSheet(printer, {Show(kWatermark), ui::Check(kWatermark, 1), ui::Click(kNewTextWatermark),
                             ui::Call([&](HWND dialog) {
                               HWND list = GetDlgItem(dialog, kWatermarkFont);
                               const auto faces = testing::ComboEntries(list);
                               const auto row = static_cast<size_t>(SendMessageW(list, CB_GETCURSEL, 0, 0));
                               if (row < faces.size()) shown = faces[row];
                             }),
                             ui::Click(IDCANCEL), ui::Click(IDOK)});
    ASSERT_FALSE(shown.empty());
    const std::vector<std::string> by_box = SetLines(PrintJobStart(
        ConfirmedSheet(printer, {Show(kWatermark), ui::Check(kWatermark, 1), ui::Click(IDOK)}), u"Paths", printer));
    EXPECT_TRUE(HasLine(by_box, "@PJL SET WMKFONT = \"" + testing::NarrowText(shown.c_str()) + "\" ")) << testing::NarrowText(shown.c_str());
  }
}

}  // namespace setting_paths_test
}  // namespace zema
