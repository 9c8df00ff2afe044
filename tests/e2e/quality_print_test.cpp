// The Print Quality page reaches the printer: a print mode, a quality balance or toner saving
// chosen in the document sheet that DocumentPropertiesW opens comes out as the job-start line
// the printer takes for it, on the black-and-white and on the colour sample printer; the
// black-and-white printer does not offer the colour-only print mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace quality_print_test {

namespace ui = winsim::testing::ui;

// Controls of the Print Quality page.
constexpr int kStandard = 2122, kPhoto = 2126, kPhotoFine = 2977, kDesktop = 2127, kCad = 2128, kTwoColours = 2883;
constexpr int kBalanceQuality = 2131, kBalanceSpeed = 2132, kBalanceHighSpeed = 3197;
constexpr int kTonerSave = 3591, kTonerSaveLevel = 3592;
// My quality settings: the box that uses a saved quality set, the list of the sets, the button that
// saves the page's settings as one, and the name field of the dialog it opens.
constexpr int kUseQualitySet = 2133, kQualitySets = 2134, kSaveQualitySet = 2136, kQualitySetName = 2455;

struct Printer {
  const char* name;
  bool colour;
};
constexpr Printer kPrinters[] = {{"black-and-white", false}, {"colour", true}};

struct QualityCase {
  const char* what;
  std::vector<winsim::testing::UiAction> (*actions)();
  std::vector<std::string> lines;    // in the job-start text
  std::vector<std::string> absent;   // not in it
  bool colour_only = false;
};

std::vector<winsim::testing::UiAction> Clicks(std::initializer_list<int> ids) {
  std::vector<winsim::testing::UiAction> out;
  for (int id : ids) out.push_back(ui::Click(id));
  return out;
}

const std::vector<QualityCase>& Cases() {
  static const std::vector<QualityCase> cases = {
      {"nothing changed", [] { return Clicks({}); },
       {"@PJL SET PRINTMODE=STANDARD\r\n", "@PJL SET ECONOMODE=OFF\r\n"}, {"ECONOLEVEL"}},
      {"Standard", [] { return Clicks({kPhoto, kStandard}); }, {"@PJL SET PRINTMODE=STANDARD\r\n"}, {}},
      {"Photo", [] { return Clicks({kPhoto}); }, {"@PJL SET PRINTMODE=PHOTO\r\n"}, {}},
      {"Photo (fine)", [] { return Clicks({kPhotoFine}); }, {"@PJL SET PRINTMODE=PHOTOFINE\r\n"}, {}},
      {"Desktop publishing", [] { return Clicks({kDesktop}); }, {"@PJL SET PRINTMODE=DTP\r\n"}, {}},
      {"CAD", [] { return Clicks({kCad}); }, {"@PJL SET PRINTMODE=CAD\r\n"}, {}},
      {"Two colours", [] { return Clicks({kTwoColours}); }, {"@PJL SET PRINTMODE=TWOCOLOR\r\n"}, {}, true},
      {"balance Quality", [] { return Clicks({kBalanceQuality}); }, {"@PJL SET QUALITYBALANCE=QUALITY\r\n"}, {}},
      // Speed is the quality balance's, and toner saving the box's: neither is a print mode.
      {"balance Speed", [] { return Clicks({kBalanceQuality, kBalanceSpeed}); },
       {"@PJL SET QUALITYBALANCE=SPEED\r\n", "@PJL SET PRINTMODE=STANDARD\r\n"}, {"PRINTMODE=SPEED"}},
      {"balance High speed", [] { return Clicks({kBalanceHighSpeed}); },
       {"@PJL SET QUALITYBALANCE=HIGHSPEED\r\n"}, {}},
      {"toner saving on", [] { return Clicks({kTonerSave}); },
       {"@PJL SET ECONOMODE=ON\r\n", "@PJL SET ECONOLEVEL=LIGHT\r\n", "@PJL SET PRINTMODE=STANDARD\r\n"},
       {"PRINTMODE=TONERSAVE"}},
      {"toner saving strong",
       [] {
         auto actions = Clicks({kTonerSave});
         actions.push_back(ui::Select(kTonerSaveLevel, 1));
         return actions;
       },
       {"@PJL SET ECONOMODE=ON\r\n", "@PJL SET ECONOLEVEL=STRONG\r\n"}, {}},
  };
  return cases;
}

class QualityToPrinter : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    if (HasFatalFailure()) return;
    AddSecondModel();
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_USE};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kSecondPrinter), &colour_printer_, &rights));
  }
  void TearDown() override {
    if (colour_printer_) ClosePrinter(colour_printer_);
    SheetPrinter::TearDown();
  }

  const char16_t* NameOf(const Printer& p) const { return p.colour ? kSecondPrinter : testing::kSamplePrinter; }
  HANDLE HandleOf(const Printer& p) const { return p.colour ? colour_printer_ : printer_; }

  // Runs the document sheet of `p`: the Print Quality page to the front, `actions`, then OK (and
  // `inspect` on the page before the actions, when given); the devmode OK handed back.
  std::vector<BYTE> RunSheet(const Printer& p, std::vector<winsim::testing::UiAction> actions,
                             std::function<void(HWND page)> inspect = nullptr) {
    LPWSTR name = const_cast<LPWSTR>(NameOf(p));
    const LONG size = DocumentPropertiesW(nullptr, HandleOf(p), name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    if (size <= 0) return {};
    std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([actions = std::move(actions), inspect](HWND sheet) mutable {
      EXPECT_TRUE(testing::ShowPageWith(sheet, kStandard));
      testing::PumpMessages();
      if (inspect) inspect(testing::CurrentPage(sheet));
      actions.push_back(ui::Click(IDOK));
      winsim::testing::QueueUiActions(std::move(actions));
    })});
    EXPECT_EQ(DocumentPropertiesW(nullptr, HandleOf(p), name, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                                  DM_IN_PROMPT | DM_OUT_BUFFER),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors())
      ADD_FAILURE() << std::string(error.begin(), error.end());
    return devmode;
  }

  HANDLE colour_printer_ = nullptr;
};

TEST_F(QualityToPrinter, EachQualitySettingReachesTheJobOnBothPrinters) {
  for (const Printer& p : kPrinters) {
    for (const QualityCase& c : Cases()) {
      if (c.colour_only && !p.colour) continue;
      SCOPED_TRACE(std::string(p.name) + " printer, " + c.what);
      const std::vector<BYTE> devmode = RunSheet(p, c.actions());
      ASSERT_FALSE(devmode.empty());
      const std::string job_start = PrintJobStart(devmode, u"Quality", NameOf(p));
      ASSERT_FALSE(job_start.empty());
      for (const std::string& line : c.lines)
        EXPECT_NE(job_start.find(line), std::string::npos) << line << " in\n" << job_start;
      for (const std::string& text : c.absent)
        EXPECT_EQ(job_start.find(text), std::string::npos) << text << " in\n" << job_start;
    }
  }
}

// A quality set saved with toner saving on brings toner saving to the job of a sheet that uses
// it, on a printer whose own settings save no toner; a sheet that does not use it prints without.
// The sets and their Edit... button take part once "Use my quality settings" is on.
TEST_F(QualityToPrinter, ASavedQualitySetReachesTheJobWhereItIsChosen) {
  for (const Printer& p : kPrinters) {
    SCOPED_TRACE(p.name);
    RunSheet(p, {ui::Check(kUseQualitySet, BST_CHECKED), ui::Click(kTonerSave), ui::Click(kSaveQualitySet),
                 ui::Type(kQualitySetName, u"Draft"), ui::Click(IDOK)});
    struct Use {
      std::vector<winsim::testing::UiAction> actions;
      const char* economy;
    };
    const Use uses[] = {
        {{}, "@PJL SET ECONOMODE=OFF\r\n"},
        {{ui::Check(kUseQualitySet, BST_CHECKED), ui::Select(kQualitySets, 0)}, "@PJL SET ECONOMODE=ON\r\n"},
    };
    for (const Use& use : uses) {
      SCOPED_TRACE(use.economy);
      const std::vector<BYTE> devmode = RunSheet(p, use.actions);
      ASSERT_FALSE(devmode.empty());
      const std::string job_start = PrintJobStart(devmode, u"Quality set", NameOf(p));
      EXPECT_NE(job_start.find(use.economy), std::string::npos) << job_start;
    }
  }
}

// Two-colour printing needs colour toner: the black-and-white printer does not show the mode,
// the colour printer does, beside every other print mode. Toner saving and speed are no print
// modes: the page offers them once, as its Toner save box and the quality balance's Speed.
TEST_F(QualityToPrinter, OnlyTheColourPrinterOffersTwoColours) {
  constexpr int kTonerSaveMode = 2481, kSpeedMode = 2565;
  for (const Printer& p : kPrinters) {
    SCOPED_TRACE(p.name);
    RunSheet(p, {}, [&](HWND page) {
      for (int id : {kStandard, kPhoto, kPhotoFine, kDesktop, kCad})
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, id))) << id;
      for (int id : {kTonerSaveMode, kSpeedMode}) EXPECT_EQ(GetDlgItem(page, id), nullptr) << id;
      EXPECT_EQ(IsWindowVisible(GetDlgItem(page, kTwoColours)) != 0, p.colour);
    });
  }
}

}  // namespace quality_print_test
}  // namespace zema
