// The Layout, Finishing and Other pages of the document sheet on both sample printers: a setting
// changed there and OK, then a page printed with the devmode handed back; the job-start text
// carries the printer's command for it. The printers lay out the pages per sheet, bind and turn
// the pages themselves, so the commands are all the job has of these settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace layout_finishing_print_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

// Controls: Basic page (paper list, landscape), Layout page (pages per sheet, their number, page
// order and borders, the two-sided switch and binding list), Finishing page (collate, printer
// stamp, separation sheets and their cycle), Other page (the half turn, collation by the
// application), the binding margin's box and its three fields, and the slip sheets' box and the
// button of their dialog with its "Print on Front" choice.
constexpr int kPaper = 2017, kLandscape = 2027;
constexpr int kNup = 3547, kNupKind = 2083, kNupOrder = 2085, kNupBorder = 3549, kDuplex = 3550, kBinding = 2087;
constexpr int kMargin = 3544, kShift = 3543, kFrontMargin = 3545, kBackMargin = 3546;
constexpr int kCollate = 3562, kPrinterStamp = 3563, kSeparation = 3565, kSeparationCycle = 3567;
constexpr int kHalfTurn = 3577, kApplicationCollates = 3579;
constexpr int kSlipSheets = 3523, kSlipSheetDialog = 3534, kSlipSheetPrinted = 2448;

// Actions taken on the page that holds `page_control`.
struct Step {
  int page_control;
  std::vector<UiAction> actions;
};

class LayoutFinishingJob : public testing::SheetPrinter {
 protected:
  void SetUp() override {
    SheetPrinter::SetUp();
    if (HasFatalFailure()) return;
    AddSecondModel();
  }

  // The sheet of `printer` opened from `in` (the printer's defaults when empty), the steps taken
  // page by page, `look` run on the last page, then OK; the devmode handed back.
  std::vector<BYTE> RunSheet(const char16_t* printer, std::vector<Step> steps, const std::vector<BYTE>& in = {},
                             std::function<void(HWND page)> look = nullptr) {
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &handle, nullptr));
    LPWSTR name = const_cast<LPWSTR>(printer);
    const LONG size = DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> out(static_cast<size_t>(size > 0 ? size : 0), 0);
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({Chain(std::move(steps), 0, std::move(look))});
    auto* in_devmode = in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(in.data()));
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(out.data()), in_devmode,
                                  DM_IN_PROMPT | DM_OUT_BUFFER | (in_devmode ? DM_IN_BUFFER : 0)),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    ClosePrinter(handle);
    return out;
  }

  // The job-start text of a page printed with the printer's own settings (no devmode).
  std::string PrintWithPrinterSettings(const char16_t* printer) {
    HDC dc = CreateDCW(nullptr, printer, nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    if (!dc) return "";
    const auto frames = testing::ReadJobFrames(machine_.root(), testing::PrintOnePage(dc, u"Printer settings"));
    return frames.empty() ? "" : frames[0].Text();
  }

 private:
  static UiAction Chain(std::vector<Step> steps, size_t at, std::function<void(HWND)> look) {
    return ui::Call([steps = std::move(steps), at, look = std::move(look)](HWND sheet) {
      if (at == steps.size()) {
        if (look) {
          testing::PumpMessages();
          look(testing::CurrentPage(sheet));
        }
        winsim::testing::QueueUiActions({ui::Click(IDOK)});
        return;
      }
      ASSERT_TRUE(testing::ShowPageWith(sheet, steps[at].page_control)) << steps[at].page_control;
      std::vector<UiAction> actions = steps[at].actions;
      actions.push_back(Chain(steps, at + 1, look));
      winsim::testing::QueueUiActions(std::move(actions));
    });
  }
};

const char16_t* const kPrinters[] = {testing::kSamplePrinter, u"Zema Sample 4810"};

// Each setting made in the sheet reaches the job as its command. The binding follows the paper
// edge the person chose: a side binding of a portrait page and the top binding of a landscape
// page lie on the paper's long edge.
TEST_F(LayoutFinishingJob, EachSettingReachesTheJobAsItsCommand) {
  const Step landscape{kPaper, {ui::Click(kLandscape)}};
  auto duplex = [](int binding) { return Step{kBinding, {ui::Click(kDuplex), ui::Select(kBinding, binding)}}; };
  // Pages per sheet by their place in the list, and the page order by its place among the orders
  // offered for them.
  auto nup = [](int kind, int order = 0) {
    return Step{kNup, {ui::Click(kNup), ui::Select(kNupKind, kind), ui::Select(kNupOrder, order)}};
  };
  const struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<const char*> lines;
  } cases[] = {
      {"portrait, long edge, left", {duplex(0)},
       {"@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n@PJL SET BINDINGSIDE=LEFT\r\n"}},
      {"portrait, long edge, right", {duplex(1)},
       {"@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n@PJL SET BINDINGSIDE=RIGHT\r\n"}},
      {"portrait, short edge, top", {duplex(2)},
       {"@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n@PJL SET BINDINGSIDE=TOP\r\n"}},
      {"landscape, short edge, left", {landscape, duplex(0)},
       {"@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=SHORTEDGE\r\n@PJL SET BINDINGSIDE=LEFT\r\n"}},
      {"landscape, short edge, right", {landscape, duplex(1)},
       {"@PJL SET BINDING=SHORTEDGE\r\n@PJL SET BINDINGSIDE=RIGHT\r\n"}},
      {"landscape, long edge, top", {landscape, duplex(2)},
       {"@PJL SET DUPLEX=ON\r\n@PJL SET BINDING=LONGEDGE\r\n@PJL SET BINDINGSIDE=TOP\r\n"}},
      // Inches, the display unit these printers start with, in dots at 600 dpi: 0.5 in is 300
      // dots, 0.25 in 150; the largest margin is 50 mm (1181 dots), whatever is typed.
      {"binding margin",
       {{kMargin, {ui::Click(kMargin), ui::Type(kShift, u"0.5"), ui::Type(kFrontMargin, u"0.25")}}},
       {"@PJL SET BINDINGSIDE=LEFT\r\n", "@PJL SET BINDINGSHIFT=300\r\n@PJL SET MARGINODD=150\r\n@PJL SET MARGINEVEN=0\r\n"}},
      {"binding margin past the largest", {{kMargin, {ui::Click(kMargin), ui::Type(kBackMargin, u"999")}}},
       {"@PJL SET MARGINEVEN=1181\r\n"}},
      {"copies collated by the application",
       {{kApplicationCollates, {ui::Click(kApplicationCollates)}}}, {"@PJL SET COLLATE=OFF\r\n"}},
      {"slip sheets left blank", {{kSlipSheets, {ui::Click(kSlipSheets)}}},
       {"@PJL SET SLIPSHEET=ON\r\n", "@PJL SET SLIPSHEETPRINT=OFF\r\n"}},
      {"slip sheets printed on",
       {{kSlipSheets, {ui::Click(kSlipSheets), ui::Click(kSlipSheetDialog), ui::Click(kSlipSheetPrinted), ui::Click(IDOK)}}},
       {"@PJL SET SLIPSHEETPRINT=ON\r\n"}},
      {"2 pages per sheet", {nup(0)}, {"@PJL SET NUP=2IN1P1\r\n@PJL SET NUPENCLOSURE=OFF\r\n"}},
      {"2 pages per sheet, right to left", {nup(0, 1)}, {"@PJL SET NUP=2IN1P2\r\n"}},
      {"2 pages per sheet, landscape", {landscape, nup(0)}, {"@PJL SET NUP=2IN1P1\r\n"}},
      {"4 pages per sheet", {nup(1)}, {"@PJL SET NUP=4IN1P1\r\n"}},
      {"4 pages per sheet, down then across", {nup(1, 2)}, {"@PJL SET NUP=4IN1P2\r\n"}},
      {"9 pages per sheet, across from the right", {landscape, nup(2, 1)}, {"@PJL SET NUP=9IN1P3\r\n"}},
      {"16 pages per sheet", {nup(3)}, {"@PJL SET NUP=16IN1P1\r\n"}},
      {"16 pages per sheet, down from the right", {nup(3, 3)}, {"@PJL SET NUP=16IN1P4\r\n"}},
      {"pages per sheet with borders",
       {{kNup, {ui::Click(kNup), ui::Select(kNupBorder, 1)}}},
       {"@PJL SET NUP=2IN1P1\r\n@PJL SET NUPENCLOSURE=CHAINSTITCH\r\n"}},
      {"rotated by 180 degrees", {{kHalfTurn, {ui::Click(kHalfTurn)}}}, {"@PJL SET ROTATE180=ON\r\n"}},
      {"separation sheets every 3 sheets",
       {{kSeparation, {ui::Click(kSeparation), ui::Type(kSeparationCycle, u"3")}}},
       {"@PJL SET SEPARATIONSHEET=ON\r\n@PJL SET SEPARATIONCYCLE=3\r\n"}},
      {"printer stamp", {{kPrinterStamp, {ui::Click(kPrinterStamp)}}}, {"@PJL SET PRINTERSTAMP=ON\r\n"}},
  };
  for (const char16_t* printer : kPrinters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::NarrowText(printer) + ": " + c.what);
      const std::string job = PrintJobStart(RunSheet(printer, c.steps), u"Layout", printer);
      ASSERT_FALSE(job.empty());
      for (const char* line : c.lines) EXPECT_NE(job.find(line), std::string::npos) << line << "in\n" << job;
    }
  }
}

// Settings left as they are send none of these commands: pages are not combined, turned,
// separated, bound or shifted, and no slip sheets go in, unless asked for.
TEST_F(LayoutFinishingJob, SettingsLeftAloneSendNoLayoutCommands) {
  for (const char16_t* printer : kPrinters) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const std::string job = PrintJobStart(RunSheet(printer, {}), u"Defaults", printer);
    ASSERT_FALSE(job.empty());
    for (const char* command : {"NUP", "ROTATE", "SEPARATION", "BINDING", "MARGIN", "SLIPSHEET"})
      EXPECT_EQ(job.find(command), std::string::npos) << command << " in\n" << job;
  }
}

// Pages per sheet are printed on the paper itself: turned on while an output size is chosen, they
// put the output size back to the paper size, and the sheet says so in a notice, as its other
// rules that change a person's choice do; the job then prints the pages per sheet at the paper
// size. Without pages per sheet the output size stands and nothing is said.
TEST_F(LayoutFinishingJob, PagesPerSheetSayWhenTheyPutTheOutputSizeBack) {
  constexpr int kOutputSize = 2053, kA3 = 1;  // the Basic page's output size list and its A3
  const std::u16string notice =
      u"Pages per sheet are printed on the paper itself. The output size will be set to the paper size.";
  const Step a3{kOutputSize, {ui::Select(kOutputSize, kA3)}};
  const Step four_up{kNup, {ui::Click(kNup), ui::Select(kNupKind, 1)}};
  const struct {
    const char* what;
    std::vector<Step> steps;
    bool told;
    const char* line;
    const char* not_line;
  } cases[] = {
      {"output size A3", {a3}, false, "@PJL SET OUTPUTSIZE=A3\r\n", "NUP="},
      {"output size A3, then 4 pages per sheet", {a3, four_up}, true, "@PJL SET NUP=4IN1P1\r\n", "OUTPUTSIZE"},
  };
  for (const char16_t* printer : kPrinters) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::NarrowText(printer) + ": " + c.what);
      std::vector<winsim::testing::MessageBoxRecord> boxes;
      const std::vector<BYTE> devmode =
          RunSheet(printer, c.steps, {}, [&](HWND) { boxes = winsim::testing::MessageBoxLog(); });
      const bool told = std::any_of(boxes.begin(), boxes.end(), [&](const auto& box) { return box.text == notice; });
      EXPECT_EQ(told, c.told);
      const std::string job = PrintJobStart(devmode, u"Output size", printer);
      EXPECT_NE(job.find(c.line), std::string::npos) << job;
      EXPECT_EQ(job.find(c.not_line), std::string::npos) << job;
    }
  }
}

// Collation has one default: what the sheet shows, what OK without a change prints and what the
// printer's own settings print agree.
TEST_F(LayoutFinishingJob, CollationHasOneDefault) {
  for (const char16_t* printer : kPrinters) {
    SCOPED_TRACE(testing::NarrowText(printer));
    bool shown = false;
    const std::vector<BYTE> unchanged = RunSheet(printer, {{kCollate, {}}}, {}, [&](HWND page) {
      shown = IsDlgButtonChecked(page, kCollate) == BST_CHECKED;
    });
    const std::string from_sheet = PrintJobStart(unchanged, u"Unchanged", printer);
    const std::string own = PrintWithPrinterSettings(printer);
    const char* expected = shown ? "@PJL SET COLLATE=SORT\r\n" : "@PJL SET COLLATE=OFF\r\n";
    EXPECT_NE(from_sheet.find(expected), std::string::npos) << from_sheet;
    EXPECT_NE(own.find(expected), std::string::npos) << own;
  }
}

// The print type of the cover, chosen in the Cover Sheet dialog the Basic page's Cover sheet box
// leads to (through the covers dialog its Settings... button opens), goes into the job with the
// cover and its tray: left blank, printed on its front or on both its sides.
TEST_F(LayoutFinishingJob, TheCoversPrintTypeReachesTheJob) {
  constexpr int kCoverSheet = 3522, kCoversButton = 3533, kCoverDialog = 3940;
  const struct Case {
    int radio;
    const char* printed;
  } cases[] = {{2431, "BLANK"}, {2435, "FRONT"}, {2436, "DUPLEX"}};
  for (const char16_t* printer : kPrinters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::NarrowText(printer) + ": " + c.printed);
      const Step cover{kCoverSheet,
                       {ui::Check(kCoverSheet, BST_CHECKED), ui::Click(kCoversButton), ui::Click(kCoverDialog),
                        ui::Click(c.radio), ui::Click(IDOK), ui::Click(IDOK)}};
      const std::string job = PrintJobStart(RunSheet(printer, {cover}), u"Cover", printer);
      const std::string lines =
          std::string("@PJL SET COVER = ON \r\n@PJL SET COVERTRAY = Tray 1 \r\n@PJL SET COVERPRINT = ") + c.printed +
          " \r\n";
      EXPECT_NE(job.find(lines), std::string::npos) << lines << "in\n" << job;
    }
  }
}

// With the fan-fold unit fitted on the device sheet, folding and the fold its dialog chooses go
// into the job, with the length, the custom fold or the program of the folds that have one and
// what the folder adds; a fold's list says nothing for another fold.
TEST_F(LayoutFinishingJob, FoldingAndItsFoldReachTheJob) {
  constexpr int kFolding = 3564, kFoldingDialog = 3575, kBinding = 3217, kZFold = 3220, kCustom = 3224, kProgram = 3226;
  constexpr int kLengths = 4186, kCustomFolds = 4187, kPrograms = 4188, kPunch = 4189, kStamp = 4190, kCorner = 4191;
  const auto folding = [](std::vector<UiAction> in_dialog) {
    std::vector<UiAction> actions{ui::Check(kFolding, BST_CHECKED), ui::Click(kFoldingDialog)};
    actions.insert(actions.end(), in_dialog.begin(), in_dialog.end());
    actions.push_back(ui::Click(IDOK));
    return std::vector<Step>{{kFolding, actions}};
  };
  const struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<const char*> lines, absent;
  } cases[] = {
      {"folding as the dialog opens", folding({}),
       {"@PJL SET FOLD=LONGFAN\r\n@PJL SET FOLDLENGTH=140MM\r\n",
        "@PJL SET FOLDPUNCH=OFF\r\n@PJL SET FOLDSTAMP=OFF\r\n@PJL SET FOLDCORNER=OFF\r\n"},
       {"FOLDCUSTOM", "FOLDPROGRAM"}},
      {"Z-fold", folding({ui::Click(kZFold)}), {"@PJL SET FOLD=ZFOLD\r\n@PJL SET FOLDPUNCH=OFF\r\n"}, {"FOLDLENGTH"}},
      {"binding fold", folding({ui::Click(kBinding)}), {"@PJL SET FOLD=BINDING\r\n"}, {"FOLDLENGTH"}},
      {"long fan fold of 11 in.", folding({ui::Select(kLengths, 6)}), {"@PJL SET FOLD=LONGFAN\r\n@PJL SET FOLDLENGTH=11IN\r\n"}, {}},
      {"the second custom fold", folding({ui::Click(kCustom), ui::Select(kCustomFolds, 1)}),
       {"@PJL SET FOLD=CUSTOM\r\n@PJL SET FOLDCUSTOM=CUSTOM2\r\n"}, {"FOLDLENGTH"}},
      {"the third program", folding({ui::Click(kProgram), ui::Select(kPrograms, 2)}),
       {"@PJL SET FOLD=PROGRAM\r\n@PJL SET FOLDPROGRAM=PROGRAM3\r\n"}, {"FOLDLENGTH"}},
      {"punched, watermarked and corner-folded",
       folding({ui::Check(kPunch, BST_CHECKED), ui::Check(kStamp, BST_CHECKED), ui::Check(kCorner, BST_CHECKED)}),
       {"@PJL SET FOLDPUNCH=ON\r\n@PJL SET FOLDSTAMP=ON\r\n@PJL SET FOLDCORNER=ON\r\n"}, {}},
      {"folding left off", {}, {}, {"FOLD"}},
  };
  for (const char16_t* printer : kPrinters) FitFanFoldUnit(printer);
  for (const char16_t* printer : kPrinters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::NarrowText(printer) + ": " + c.what);
      const std::string job = PrintJobStart(RunSheet(printer, c.steps), u"Folding", printer);
      ASSERT_FALSE(job.empty());
      for (const char* line : c.lines) EXPECT_NE(job.find(line), std::string::npos) << line << "in\n" << job;
      for (const char* word : c.absent) EXPECT_EQ(job.find(word), std::string::npos) << word << " in\n" << job;
    }
  }
}

// A binding shift is held below half of the printable page across the binding edge, besides the
// 50 mm these printers take at most, so a shift and a margin at their largest leave the page some
// width. Postcard's printable page is 2164 by 3298 dots at 600 dpi: across the left binding of
// the upright card the shift stops at 1081 dots, which the field shows as 1.81 in.; across the
// turned card, and on A4, at the 50 mm cap, 1181 dots (1.97 in.). However the shift comes (typed past the limit in the sheet, kept at 50 mm in a devmode
// handed in with the smaller paper, or kept at 50 mm while the sheet changes to the smaller
// paper), it prints at the limit and the sheet opened again shows the limit.
TEST_F(LayoutFinishingJob, ABindingShiftIsHeldBelowHalfThePrintablePage) {
  constexpr short kA4 = DMPAPER_A4, kPostcard = 43;
  const struct Case {
    const char* what;
    short paper;
    bool landscape;
    const char* shift;
    const char16_t* shown;
  } cases[] = {
      {"A4", kA4, false, "1181", u"1.97"},
      {"Postcard", kPostcard, false, "1081", u"1.81"},
      {"Postcard turned", kPostcard, true, "1181", u"1.97"},
  };
  const auto shown_shift = [&](const char16_t* printer, const std::vector<BYTE>& devmode) {
    char16_t text[32] = {};
    RunSheet(printer, {{kShift, {}}}, devmode, [&](HWND page) { GetDlgItemTextW(page, kShift, text, 32); });
    return std::u16string(text);
  };
  for (const char16_t* printer : kPrinters) {
    int postcard_entry = -1;
    RunSheet(printer, {{kPaper, {}}}, {}, [&](HWND page) {
      const std::vector<std::u16string> entries = testing::ComboEntries(GetDlgItem(page, kPaper));
      for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == u"Postcard") postcard_entry = static_cast<int>(i);
    });
    ASSERT_GE(postcard_entry, 0) << testing::NarrowText(printer);
    const auto paper_step = [&](const Case& c) {
      Step step{kPaper, {}};
      if (c.paper == kPostcard) step.actions.push_back(ui::Select(kPaper, postcard_entry));
      if (c.landscape) step.actions.push_back(ui::Click(kLandscape));
      return step;
    };
    for (const Case& c : cases) {
      const auto margin_step = [&](const char16_t* shift) {
        return Step{kMargin, {ui::Click(kMargin), ui::Type(kShift, shift)}};
      };
      // The shift at 50 mm on upright A4, bound on the left as the printers start.
      const std::vector<BYTE> on_a4 = RunSheet(printer, {margin_step(u"999")});
      std::vector<BYTE> handed_in = on_a4;
      auto* public_part = reinterpret_cast<DEVMODEW*>(handed_in.data());
      public_part->dmPaperSize = c.paper;
      public_part->dmOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
      public_part->dmFields |= DM_PAPERSIZE | DM_ORIENTATION;
      const struct Way {
        const char* how;
        std::vector<BYTE> devmode;
      } ways[] = {
          {"typed past the limit", RunSheet(printer, {paper_step(c), margin_step(u"999")})},
          {"handed in with the paper", handed_in},
          {"kept while the sheet changes the paper", RunSheet(printer, {paper_step(c)}, on_a4)},
      };
      for (const Way& way : ways) {
        SCOPED_TRACE(testing::NarrowText(printer) + ": " + c.what + ", " + way.how);
        const std::string job = PrintJobStart(way.devmode, u"Shift", printer);
        const std::string line = std::string("@PJL SET BINDINGSHIFT=") + c.shift + "\r\n";
        EXPECT_NE(job.find(line), std::string::npos) << line << "in\n" << job;
        EXPECT_EQ(shown_shift(printer, way.devmode), c.shown) << "the sheet opened again";
      }
    }
  }
}

// The binding list shows the binding kept whatever the orientation: a sheet reopened in
// landscape with two-sided printing on has its binding selected.
TEST_F(LayoutFinishingJob, TheBindingListShowsTheBindingInEveryOrientation) {
  for (const char16_t* printer : kPrinters) {
    for (const bool landscape : {false, true}) {
      SCOPED_TRACE(testing::NarrowText(printer) + (landscape ? " landscape" : " portrait"));
      std::vector<Step> steps;
      if (landscape) steps.push_back({kPaper, {ui::Click(kLandscape)}});
      steps.push_back({kBinding, {ui::Click(kDuplex), ui::Select(kBinding, 2)}});
      const std::vector<BYTE> first = RunSheet(printer, steps);
      int selected = -1;
      std::u16string text;
      RunSheet(printer, {{kBinding, {}}}, first, [&](HWND page) {
        HWND list = GetDlgItem(page, kBinding);
        selected = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
        char16_t entry[64] = {};
        if (selected >= 0) SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(entry));
        text = entry;
      });
      EXPECT_EQ(text, landscape ? u"Long edge, top" : u"Short edge, top") << selected;
    }
  }
}

}  // namespace layout_finishing_print_test
}  // namespace zema
