// A named custom size as the printer's administrator makes it in the device sheet's Custom Paper
// Size dialog and as applications then meet it: offered by DeviceCapabilitiesW and by the
// document sheet's paper and output size lists, chosen there, carried by the devmode and printed
// with its size, fed from the tray it was made for, by whichever path the sheet chose it.
// A size whose name is cleared leaves every list, and a devmode that still names it, or names a
// size no one made, prints on the default paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace named_paper_size_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

// The Basic page's paper list; the Presets page has one of the same id, so the Basic page is
// found by its output size list, and the Presets page by its own.
constexpr int kPaperList = 2017, kOutputSizeList = 2053, kPresetsOutputSizeList = 2023;
constexpr int kSaveSettings = 3241, kLoadSettings = 3242, kPresetList = 2036, kSavePreset = 2080, kPresetName = 2452;
constexpr int kTray1Entry = 0;  // of the Custom Paper Size dialog's tray list
constexpr short kBannerPaper = 386;  // the third named size
constexpr char16_t kBannerName[] = u"Banner (10.00 x 20.00 in.)";
// 10 by 20 inches: 254.0 by 508.0 mm, 6000 by 12000 dots at the job's 600 dpi, which the line
// before the size lines names.
constexpr char kBannerPaperLine[] = "@PJL SET PAPER=CUSTOM\r\n";
constexpr char kBannerSizeLines[] =
    "@PJL SET RESOLUTION=600\r\n@PJL SET CUSTOMWIDTH=6000\r\n@PJL SET CUSTOMLENGTH=12000\r\n";
// The same size as the output size, in the job's output lines.
constexpr char kBannerOutputLines[] =
    "@PJL SET OUTPUTSIZE=CUSTOM\r\n@PJL SET OUTPUTWIDTH=6000\r\n@PJL SET OUTPUTLENGTH=12000\r\n";
constexpr char kTray1Line[] = "@PJL SET MEDIASOURCE=TRAY1\r\n";

// Brings the page holding `page_control` to the front, picks `entry` in its list `list`, then
// runs `then`.
UiAction Choose(int page_control, int list, const std::u16string& entry, std::vector<UiAction> then) {
  return ui::Call([=](HWND sheet) {
    ASSERT_TRUE(testing::ShowPageWith(sheet, page_control)) << page_control;
    testing::PumpMessages();
    const std::vector<std::u16string> entries = testing::ComboEntries(GetDlgItem(testing::CurrentPage(sheet), list));
    const auto at = std::find(entries.begin(), entries.end(), entry);
    ASSERT_NE(at, entries.end()) << testing::NarrowText(entry.c_str()) << " is not offered by " << list;
    std::vector<UiAction> actions{ui::Select(list, static_cast<int>(at - entries.begin()))};
    actions.insert(actions.end(), then.begin(), then.end());
    winsim::testing::QueueUiActions(std::move(actions));
  });
}

// Brings the page holding `control` to the front and clicks it.
std::vector<UiAction> Press(int control) {
  return {ui::Call([control](HWND sheet) { ASSERT_TRUE(testing::ShowPageWith(sheet, control)) << control; }),
          ui::Click(control)};
}

std::vector<UiAction> Then(std::vector<UiAction> first, const std::vector<UiAction>& next) {
  first.insert(first.end(), next.begin(), next.end());
  return first;
}

class NamedPaperSizes : public testing::SheetPrinter {
 protected:
  // What DeviceCapabilitiesW answers for the papers of `printer`: codes, names and sizes.
  struct Papers {
    std::vector<WORD> codes;
    std::vector<std::u16string> names;
    std::vector<POINT> sizes;
  };
  static Papers Capabilities(const char16_t* printer) {
    Papers papers;
    const int count = DeviceCapabilitiesW(printer, nullptr, DC_PAPERS, nullptr, nullptr);
    EXPECT_GT(count, 0);
    if (count <= 0) return papers;
    papers.codes.resize(static_cast<size_t>(count));
    std::vector<char16_t> names(static_cast<size_t>(count) * 64);
    papers.sizes.resize(static_cast<size_t>(count));
    EXPECT_EQ(DeviceCapabilitiesW(printer, nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers.codes.data()), nullptr), count);
    EXPECT_EQ(DeviceCapabilitiesW(printer, nullptr, DC_PAPERNAMES, names.data(), nullptr), count);
    EXPECT_EQ(DeviceCapabilitiesW(printer, nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(papers.sizes.data()), nullptr),
              count);
    for (int i = 0; i < count; ++i) papers.names.emplace_back(names.data() + static_cast<size_t>(i) * 64);
    return papers;
  }

  // The document sheet of `printer` opened on `in` (the printer's settings when empty): the paper
  // list's entries and the one shown chosen; with `choose`, that entry is picked. Closed with OK;
  // the devmode it hands back.
  struct PaperList {
    std::vector<std::u16string> entries;
    std::u16string shown;
    std::vector<BYTE> devmode;
  };
  PaperList OpenPaperList(const char16_t* printer, const std::vector<BYTE>& in, const std::u16string& choose = u"") {
    PaperList list;
    LPWSTR name = const_cast<LPWSTR>(printer);
    HANDLE handle = nullptr;
    EXPECT_TRUE(OpenPrinterW(name, &handle, nullptr));
    const LONG size = DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0);
    list.devmode.assign(static_cast<size_t>(std::max<LONG>(size, 0)), 0);
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      ASSERT_TRUE(testing::ShowPageWith(sheet, kOutputSizeList));
      testing::PumpMessages();
      HWND combo = GetDlgItem(testing::CurrentPage(sheet), kPaperList);
      list.entries = testing::ComboEntries(combo);
      list.shown = testing::TextOf(combo);
      const auto at = std::find(list.entries.begin(), list.entries.end(), choose);
      std::vector<winsim::testing::UiAction> then;
      if (!choose.empty() && at != list.entries.end())
        then.push_back(ui::Select(kPaperList, static_cast<int>(at - list.entries.begin())));
      then.push_back(ui::Click(IDOK));
      winsim::testing::QueueUiActions(std::move(then));
    })});
    auto* in_devmode = in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(in.data()));
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(list.devmode.data()), in_devmode,
                                  DM_IN_PROMPT | DM_OUT_BUFFER | (in.empty() ? 0 : DM_IN_BUFFER)),
              IDOK);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    ClosePrinter(handle);
    return list;
  }

  static const DEVMODEW& Public(const std::vector<BYTE>& devmode) {
    return *reinterpret_cast<const DEVMODEW*>(devmode.data());
  }
  static bool Lists(const std::vector<std::u16string>& names, const std::u16string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  }
};

// The named sizes are kept in the machine's settings file, beside each model's own papers: once
// named on the sample printer's device sheet, the size is, on both models, the last paper
// DeviceCapabilitiesW answers, with its name and size, and an entry of the Basic page's paper
// list; chosen there it is the devmode's paper under its own form name, it prints as a custom
// paper of its size, and the sheet opened again on that devmode shows it chosen.
TEST_F(NamedPaperSizes, ANamedSizeIsOfferedChosenAndPrinted) {
  const char16_t* printers[] = {testing::kSamplePrinter, AddSecondModel()};
  std::vector<Papers> before;
  for (const char16_t* printer : printers) {
    before.push_back(Capabilities(printer));
    ASSERT_FALSE(before.back().codes.empty());
    EXPECT_EQ(std::count(before.back().codes.begin(), before.back().codes.end(), kBannerPaper), 0);
  }
  NameThirdCustomSize(testing::kSamplePrinter, u"Banner");
  for (size_t p = 0; p < std::size(printers); ++p) {
    const char16_t* printer = printers[p];
    SCOPED_TRACE(std::string(printer, printer + std::char_traits<char16_t>::length(printer)));
    const Papers after = Capabilities(printer);
    ASSERT_EQ(after.codes.size(), before[p].codes.size() + 1);
    EXPECT_EQ(after.codes.back(), kBannerPaper);
    EXPECT_EQ(after.names.back(), kBannerName);
    EXPECT_EQ(after.sizes.back().x, 2540);
    EXPECT_EQ(after.sizes.back().y, 5080);

    const PaperList chosen = OpenPaperList(printer, {}, kBannerName);
    EXPECT_TRUE(Lists(chosen.entries, kBannerName)) << testing::NarrowText(chosen.entries.back());
    const DEVMODEW& devmode = Public(chosen.devmode);
    EXPECT_EQ(devmode.dmPaperSize, kBannerPaper);
    EXPECT_EQ(devmode.dmPaperWidth, 2540);
    EXPECT_EQ(devmode.dmPaperLength, 5080);
    EXPECT_EQ(std::u16string(devmode.dmFormName), u"Banner");
    const std::string job = PrintJobStart(chosen.devmode, u"Banner", printer);
    EXPECT_NE(job.find(kBannerPaperLine), std::string::npos);
    EXPECT_NE(job.find(kBannerSizeLines), std::string::npos);

    EXPECT_EQ(OpenPaperList(printer, chosen.devmode).shown, kBannerName);
  }
}

// A size whose name is cleared in the dialog is offered nowhere any more, and a devmode that
// names it, as one that names a size no one made, is handed back and printed on the default
// paper (A4) without a custom paper line.
TEST_F(NamedPaperSizes, AClearedNameTakesTheSizeOutAndItsDevmodesFallBack) {
  NameThirdCustomSize(testing::kSamplePrinter, u"Banner");
  const std::vector<BYTE> banner = OpenPaperList(testing::kSamplePrinter, {}, kBannerName).devmode;
  ASSERT_EQ(Public(banner).dmPaperSize, kBannerPaper);
  NameThirdCustomSize(testing::kSamplePrinter, u"");

  const Papers papers = Capabilities(testing::kSamplePrinter);
  EXPECT_EQ(std::count(papers.codes.begin(), papers.codes.end(), kBannerPaper), 0);
  EXPECT_FALSE(Lists(papers.names, kBannerName));
  EXPECT_FALSE(Lists(OpenPaperList(testing::kSamplePrinter, {}).entries, kBannerName));

  const struct {
    const char* what;
    short paper;
  } rows[] = {{"name cleared", kBannerPaper}, {"never made", 390}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<BYTE> asked = banner;
    reinterpret_cast<DEVMODEW*>(asked.data())->dmPaperSize = row.paper;
    const std::vector<BYTE> handed = OpenPaperList(testing::kSamplePrinter, asked).devmode;
    EXPECT_EQ(Public(handed).dmPaperSize, DMPAPER_A4);
    const std::string job = PrintJobStart(asked, u"Fallback");
    EXPECT_NE(job.find("@PJL SET PAPER=A4\r\n"), std::string::npos);
    EXPECT_EQ(job.find("CUSTOM"), std::string::npos);
  }
}

// A named size is an output size too: the Basic page's and the Presets page's output size lists
// offer it beside the model's papers (and no size no one named), and chosen there the job fits the
// pages to it, naming it CUSTOM with its width and length in dots. As the paper or as the output
// size it is fed from the tray it was made for, Tray 1 here, which the devmode and the job take.
TEST_F(NamedPaperSizes, ANamedSizeIsAnOutputSizeAndIsFedFromItsTray) {
  const char16_t* printers[] = {testing::kSamplePrinter, AddSecondModel()};
  const int output_lists[] = {kOutputSizeList, kPresetsOutputSizeList};
  std::vector<size_t> offered_before;
  for (const char16_t* printer : printers)
    for (const int list : output_lists) offered_before.push_back(ListEntries(printer, list).size());
  NameThirdCustomSize(testing::kSamplePrinter, u"Banner", kTray1Entry);

  const struct {
    const char* what;
    int list;
    const char* lines;
  } rows[] = {{"paper", kPaperList, kBannerSizeLines}, {"output size", kOutputSizeList, kBannerOutputLines}};
  size_t at = 0;
  for (const char16_t* printer : printers) {
    SCOPED_TRACE(testing::NarrowText(printer));
    for (const int list : output_lists) {
      const std::vector<std::u16string> entries = ListEntries(printer, list);
      EXPECT_EQ(entries.size(), offered_before[at++] + 1) << list;
      EXPECT_TRUE(Lists(entries, kBannerName)) << list;
    }
    for (const auto& row : rows) {
      SCOPED_TRACE(row.what);
      const std::vector<BYTE> devmode =
          ConfirmedSheet(printer, {Choose(kOutputSizeList, row.list, kBannerName, {ui::Click(IDOK)})});
      EXPECT_EQ(Public(devmode).dmDefaultSource, DMBIN_UPPER);
      const std::string job = PrintJobStart(devmode, u"Banner", printer);
      EXPECT_NE(job.find(kTray1Line), std::string::npos) << job;
      EXPECT_NE(job.find(row.lines), std::string::npos) << job;
    }
  }
}

// Every path of the document sheet that chooses a named size, as the paper or as the output size,
// prints the job its choice in the Basic page's list prints, the tray it is fed from included: the
// Presets page's list, a settings file saved with it and loaded through Load Settings... in a
// sheet opened on the defaults, and a preset saved with it and picked from the Basic page's list;
// as the paper, each hands back the size's own name as the form.
TEST_F(NamedPaperSizes, EveryPathToANamedSizePrintsAsTheBasicPagesList) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Zema settings", nullptr));
  // Printers that start with the package's presets, so that the one saved here is not the first.
  AddPrintersWithPresets();
  const char16_t* printers[] = {kWithPresets, kSecondPrinter};
  NameThirdCustomSize(kWithPresets, u"Banner", kTray1Entry);
  const struct {
    const char* what;
    int basic_list, presets_list;
  } rows[] = {{"paper", kPaperList, kPaperList}, {"output size", kOutputSizeList, kPresetsOutputSizeList}};
  int saved = 0;
  for (const char16_t* printer : printers) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::NarrowText(printer) + " " + row.what);
      // The choice made in the Basic page's list, then `then`.
      auto by_hand = [&](std::vector<UiAction> then) {
        return Choose(kOutputSizeList, row.basic_list, kBannerName, std::move(then));
      };
      const std::string job = PrintJobStart(ConfirmedSheet(printer, {by_hand({ui::Click(IDOK)})}), u"Paths", printer);
      EXPECT_NE(job.find(kTray1Line), std::string::npos) << job;

      const std::u16string name = u"Banner " + std::u16string(1, static_cast<char16_t>(u'a' + saved++));
      const std::u16string file = u"C:\\Zema settings\\" + name + u".zst";
      const std::vector<UiAction> file_dialog{ui::Type(edt1, file), ui::Click(IDOK), ui::Click(IDOK)};
      ConfirmedSheet(printer, {by_hand(Then(Press(kSaveSettings), file_dialog))});
      ConfirmedSheet(printer, {by_hand(Then(Press(kSavePreset), {ui::Type(kPresetName, name), ui::Click(IDOK), ui::Click(IDOK)}))});
      const struct {
        const char* path;
        std::vector<UiAction> actions;
      } paths[] = {{"the Presets page's list", {Choose(kPresetsOutputSizeList, row.presets_list, kBannerName, {ui::Click(IDOK)})}},
                   {"a settings file", Then(Press(kLoadSettings), file_dialog)},
                   {"a preset", {Choose(kPresetList, kPresetList, name, {ui::Click(IDOK)})}}};
      for (const auto& path : paths) {
        SCOPED_TRACE(path.path);
        const std::vector<BYTE> devmode = ConfirmedSheet(printer, path.actions);
        EXPECT_EQ(PrintJobStart(devmode, u"Paths", printer), job);
        // Whatever form name a file holds, the devmode handed back names the size it chose.
        if (row.basic_list == kPaperList) {
          EXPECT_EQ(std::u16string(Public(devmode).dmFormName), u"Banner");
        }
      }
    }
  }
}

// The Layout page's paper and output size captions and the Folding dialog's name the sizes the
// Basic page set; a named size chosen as the paper or as the output size is named there as the
// lists name it, and no caption is left without its size, on both models.
TEST_F(NamedPaperSizes, TheCaptionsOfTheSizesNameANamedSize) {
  constexpr int kLayoutPaper = 3557, kLayoutOutput = 3559, kFoldingPaper = 4192, kFoldingOutput = 4193;
  constexpr int kFolding = 3564, kFoldingDialog = 3575;
  const char16_t* printers[] = {testing::kSamplePrinter, AddSecondModel()};
  for (const char16_t* printer : printers) FitFanFoldUnit(printer);
  NameThirdCustomSize(testing::kSamplePrinter, u"Banner");
  const struct {
    const char* what;
    int list;
    int layout_caption, folding_caption;
  } rows[] = {{"paper", kPaperList, kLayoutPaper, kFoldingPaper},
              {"output size", kOutputSizeList, kLayoutOutput, kFoldingOutput}};
  for (const char16_t* printer : printers) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::NarrowText(printer) + " " + row.what);
      std::map<int, std::u16string> captions;
      const auto read = [&captions](HWND window, std::initializer_list<int> ids) {
        for (const int id : ids) captions[id] = testing::TextOf(GetDlgItem(window, id));
      };
      ConfirmedSheet(printer, {Choose(kOutputSizeList, row.list, kBannerName,
                                      {ui::Call([&](HWND sheet) {
                                         ASSERT_TRUE(testing::ShowPageWith(sheet, kLayoutPaper));
                                         testing::PumpMessages();
                                         read(testing::CurrentPage(sheet), {kLayoutPaper, kLayoutOutput});
                                         ASSERT_TRUE(testing::ShowPageWith(sheet, kFolding));
                                       }),
                                       ui::Check(kFolding, BST_CHECKED), ui::Click(kFoldingDialog),
                                       ui::Call([&](HWND dialog) { read(dialog, {kFoldingPaper, kFoldingOutput}); }),
                                       ui::Click(IDOK), ui::Click(IDOK)})});
      ASSERT_EQ(captions.size(), 4u);
      for (const auto& [id, text] : captions) EXPECT_FALSE(text.empty()) << id;
      EXPECT_EQ(captions[row.layout_caption], kBannerName);
      EXPECT_EQ(captions[row.folding_caption], kBannerName);
    }
  }
}

// A size made Landscape in the dialog takes the landscape limits, at least 10.12 inches across:
// 10 inches typed for its width is held to them whether Landscape was clicked before the typing
// or after it, and the size is named and offered as the one kept (the slot starts as an A4 sheet,
// 8.27 inches wide, which the first row would otherwise keep).
TEST_F(NamedPaperSizes, ALandscapeSizeTypedBelowItsLimitsIsHeldToThem) {
  const struct {
    const char* what;
    Landscape landscape;
  } rows[] = {{"Landscape clicked before typing", Landscape::kFirst},
              {"Landscape clicked after typing", Landscape::kAfterTyping}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    NameThirdCustomSize(testing::kSamplePrinter, u"Banner", -1, row.landscape);
    const Papers papers = Capabilities(testing::kSamplePrinter);
    ASSERT_FALSE(papers.codes.empty());
    EXPECT_EQ(papers.codes.back(), kBannerPaper);
    EXPECT_EQ(papers.names.back(), u"Banner (10.12 x 20.00 in.)");
    EXPECT_EQ(papers.sizes.back().x, 2571);
    EXPECT_EQ(papers.sizes.back().y, 5080);
  }
}

// The number after `key` in a job's text, -1 when the job has no such line.
long JobNumber(const std::string& job, const std::string& key) {
  const size_t at = job.find("@PJL SET " + key + "=");
  return at == std::string::npos ? -1 : std::stol(job.substr(at + key.size() + 10));
}

// A size made Landscape is fed turned, its long edge across the feed, as the paper and as the
// output size alike: a job with it as both names one sheet, of one width and one length.
TEST_F(NamedPaperSizes, ALandscapeSizeIsOneSheetAsPaperAndAsOutputSize) {
  const char16_t* printers[] = {testing::kSamplePrinter, AddSecondModel()};
  NameThirdCustomSize(testing::kSamplePrinter, u"Banner", -1, Landscape::kAfterTyping);
  const std::u16string banner = u"Banner (10.12 x 20.00 in.)";
  for (const char16_t* printer : printers) {
    SCOPED_TRACE(testing::NarrowText(printer));
    const std::vector<BYTE> devmode = ConfirmedSheet(
        printer, {Choose(kOutputSizeList, kPaperList, banner,
                         {Choose(kOutputSizeList, kOutputSizeList, banner, {ui::Click(IDOK)})})});
    const std::string job = PrintJobStart(devmode, u"Landscape banner", printer);
    // 20 inches across the feed and 10.12 along it, in dots at the job's 600 dpi.
    EXPECT_EQ(JobNumber(job, "CUSTOMWIDTH"), 12000) << job;
    EXPECT_EQ(JobNumber(job, "CUSTOMLENGTH"), 6072) << job;
    EXPECT_EQ(JobNumber(job, "OUTPUTWIDTH"), JobNumber(job, "CUSTOMWIDTH")) << job;
    EXPECT_EQ(JobNumber(job, "OUTPUTLENGTH"), JobNumber(job, "CUSTOMLENGTH")) << job;
  }
}

}  // namespace named_paper_size_test
}  // namespace zema
