// What the sheets offer is what the printer can do, and what they offer reaches the job. The
// colour model's printer comes with the large-capacity tray 3 and the finisher: once the device
// sheet has read them from the printer, Tray 3 is a paper source and Shift a sort type, and a job
// set so prints from tray 3 with its sets shifted; a queue whose printer reports neither (the
// monochrome model's, or one with no printer answering) offers neither. The monochrome printer
// offers a watermark in black alone, and the copy guard sends the font its dialog shows, whether
// or not the dialog was opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "device_profile.h"
#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace fitted_options_print_test {

namespace ui = winsim::testing::ui;
using winsim::testing::QueueUiActions;

constexpr int kSortButton = 3602, kShiftSort = 2185, kTray3Line = 2413;
constexpr int kSource = 2007;
constexpr int kWatermarkOn = 2088, kWatermarkEdit = 2090, kWatermarkColours = 3780;
constexpr int kCopyGuardOn = 3552, kCopyGuardButton = 3560, kCopyGuardFonts = 2948;

bool Offered(HWND control) { return control && IsWindowVisible(control) && IsWindowEnabled(control); }

// Both sample printers on a machine with the driver package (the driver INI and its default
// settings package) and the libraries that talk to the printer behind a queue.
class FittedOptions : public testing::SheetPrinter {
 protected:
  void SetUp() override { SetUpInstalledPackage(true); }

  // Puts a new device of `model` (the name the printer reports) behind the queue `printer` and
  // switches the queue's talk with it on.
  static void Fit(const char16_t* printer, const std::string& model) {
    const std::u16string name(printer);
    ASSERT_TRUE(device::Save(std::string(name.begin(), name.end()), device::SampleDevice(model)));
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &handle, &rights));
    DWORD bytes = 0;
    GetPrinterW(handle, 2, nullptr, 0, &bytes);
    std::vector<BYTE> block(bytes);
    ASSERT_TRUE(bytes && GetPrinterW(handle, 2, block.data(), bytes, &bytes));
    reinterpret_cast<PRINTER_INFO_2W*>(block.data())->Attributes |= PRINTER_ATTRIBUTE_ENABLE_BIDI;
    EXPECT_TRUE(SetPrinterW(handle, 2, block.data(), 0));
    ClosePrinter(handle);
  }

  // Runs the device sheet of `printer` (which asks the printer what it has) from `first`, whose
  // actions close it. Script errors fail.
  static void RunDeviceSheet(const char16_t* printer, winsim::testing::UiAction first) {
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE admin = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &admin, &rights));
    winsim::testing::ResetUserScript();
    QueueUiActions({std::move(first)});
    PrinterProperties(nullptr, admin);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << testing::NarrowText(error);
    winsim::testing::ResetUserScript();
    ClosePrinter(admin);
  }

  // The document sheet of `printer` from its defaults with `page_actions` made once the page that
  // holds `control` is in front (a dialog they open closes itself), then OK: the devmode OK
  // handed back.
  std::vector<BYTE> Confirmed(const char16_t* printer, int control,
                              std::function<std::vector<winsim::testing::UiAction>(HWND page)> page_actions) {
    return ConfirmedSheet(printer, {ui::Call([control, page_actions](HWND sheet) {
                            ASSERT_TRUE(testing::ShowPageWith(sheet, control));
                            auto actions = page_actions(testing::CurrentPage(sheet));
                            // Queued last, after what a dialog's own actions queue.
                            actions.push_back(ui::Call([](HWND) { QueueUiActions({ui::Click(IDOK)}); }));
                            QueueUiActions(std::move(actions));
                          })});
  }
};

struct Queue {
  const char* what;
  bool colour_model;  // the second sample printer
  bool device;        // a printer of the model answers behind the queue
  bool fitted;        // and reports tray 3 and the finisher
};

// Tray 3 and Shift sorting are offered exactly where the printer reports tray 3 and the finisher,
// and, chosen there, the job prints from tray 3 with its sets shifted.
TEST_F(FittedOptions, TrayThreeAndShiftSortAreOfferedAndPrintedWhereThePrinterHasThem) {
  const Queue queues[] = {{"monochrome, no printer answering", false, false, false},
                          {"monochrome, its printer answering", false, true, false},
                          {"colour, no printer answering", true, false, false},
                          {"colour, its printer answering", true, true, true}};
  for (const Queue& queue : queues) {
    SCOPED_TRACE(queue.what);
    const char16_t* printer = queue.colour_model ? kSecondPrinter : testing::kSamplePrinter;
    if (queue.device) Fit(printer, queue.colour_model ? "pelora TK H4810" : "pelora TK H3210");
    // The device sheet: its tray lines and its Sort dialog, where Shift is chosen when offered.
    bool tray3_line = false, shift = false;
    RunDeviceSheet(printer, ui::Call([&](HWND sheet) {
                     ASSERT_TRUE(testing::ShowPageWith(sheet, kSortButton));
                     testing::PumpMessages();
                     tray3_line = IsWindowVisible(GetDlgItem(testing::CurrentPage(sheet), kTray3Line));
                     QueueUiActions({ui::Click(kSortButton), ui::Call([&](HWND dialog) {
                                       shift = Offered(GetDlgItem(dialog, kShiftSort));
                                       if (shift) QueueUiActions({ui::Check(kShiftSort, BST_CHECKED)});
                                       QueueUiActions({ui::Click(IDOK), ui::Click(IDOK)});
                                     })});
                   }));
    EXPECT_EQ(tray3_line, queue.fitted) << "the device page's line of tray 3";
    EXPECT_EQ(shift, queue.fitted) << "Shift among the sort types";
    // The document sheet's paper sources, with Tray 3 chosen when offered.
    bool tray3 = false;
    const auto devmode = Confirmed(printer, kSource, [&](HWND page) {
      const auto sources = testing::ComboEntries(GetDlgItem(page, kSource));
      const auto found = std::ranges::find_if(sources, [](const std::u16string& s) { return s.starts_with(u"Tray 3"); });
      tray3 = found != sources.end();
      std::vector<winsim::testing::UiAction> actions;
      if (tray3) actions.push_back(ui::Select(kSource, static_cast<int>(found - sources.begin())));
      return actions;
    });
    EXPECT_EQ(tray3, queue.fitted) << "Tray 3 among the paper sources";
    const std::string job = PrintJobStart(devmode, u"Fitted options", printer);
    ASSERT_FALSE(job.empty());
    EXPECT_EQ(job.find("@PJL SET MEDIASOURCE=TRAY3\r\n") != std::string::npos, queue.fitted) << job;
    EXPECT_EQ(job.find("@PJL SET COLLATE=SHIFT\r\n") != std::string::npos, queue.fitted) << job;
  }
}

// The watermark colours each printer offers: the monochrome one prints in black alone.
TEST_F(FittedOptions, AWatermarkIsOfferedOnlyInColoursThePrinterPrints) {
  struct Case {
    const char16_t* printer;
    size_t colours;
  };
  for (const Case& c : {Case{testing::kSamplePrinter, 1}, Case{kSecondPrinter, 7}}) {
    SCOPED_TRACE(testing::NarrowText(c.printer));
    std::vector<std::u16string> colours;
    Confirmed(c.printer, kWatermarkOn, [&](HWND) {
      return std::vector<winsim::testing::UiAction>{
          ui::Check(kWatermarkOn, BST_CHECKED), ui::Click(kWatermarkEdit), ui::Call([&](HWND dialog) {
            colours = testing::ComboEntries(GetDlgItem(dialog, kWatermarkColours));
            QueueUiActions({ui::Click(IDCANCEL)});
          })};
    });
    ASSERT_EQ(colours.size(), c.colours);
    EXPECT_EQ(testing::NarrowText(colours[0]), "Black");
  }
}

// The copy guard switched on by its box alone sends the font its dialog shows, one of those the
// dialog lists.
TEST_F(FittedOptions, TheCopyGuardSendsTheFontItsDialogShows) {
  for (const char16_t* printer : {testing::kSamplePrinter, kSecondPrinter}) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const auto devmode =
        Confirmed(printer, kCopyGuardOn, [](HWND) { return std::vector{ui::Check(kCopyGuardOn, BST_CHECKED)}; });
    const std::string job = PrintJobStart(devmode, u"Copy guard", printer);
    const std::string line = "@PJL SET COPYPROTECTFONT = \"";
    const size_t at = job.find(line);
    ASSERT_NE(at, std::string::npos) << job;
    const std::string sent = job.substr(at + line.size(), job.find('"', at + line.size()) - at - line.size());

    std::vector<std::u16string> fonts;
    std::u16string shown;
    Confirmed(printer, kCopyGuardOn, [&](HWND) {
      return std::vector<winsim::testing::UiAction>{
          ui::Check(kCopyGuardOn, BST_CHECKED), ui::Click(kCopyGuardButton), ui::Call([&](HWND dialog) {
            HWND list = GetDlgItem(dialog, kCopyGuardFonts);
            fonts = testing::ComboEntries(list);
            const LRESULT chosen = SendMessageW(list, CB_GETCURSEL, 0, 0);
            if (chosen >= 0 && static_cast<size_t>(chosen) < fonts.size()) shown = fonts[static_cast<size_t>(chosen)];
            QueueUiActions({ui::Click(IDCANCEL)});
          })};
    });
    EXPECT_EQ(sent, testing::NarrowText(shown)) << "the job's font and the dialog's";
    EXPECT_NE(std::ranges::find(fonts, shown), fonts.end());
  }
}

}  // namespace fitted_options_print_test
}  // namespace zema
