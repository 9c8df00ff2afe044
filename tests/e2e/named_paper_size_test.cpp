// A named custom size as the printer's administrator makes it in the device sheet's Custom Paper
// Size dialog and as applications then meet it: offered by DeviceCapabilitiesW and by the
// document sheet's paper list, chosen there, carried by the devmode and printed with its size.
// A size whose name is cleared leaves every list, and a devmode that still names it, or names a
// size no one made, prints on the default paper.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
namespace {

namespace ui = winsim::testing::ui;

constexpr int kCustomSizesButton = 3608;
constexpr int kSlotList = 2364, kSizeName = 2365, kLength = 2220, kWidth = 2224;
// The Basic page's paper list; the Presets page has one of the same id, so the Basic page is
// found by its output size list.
constexpr int kPaperList = 2017, kOutputSizeList = 2053;
constexpr short kBannerPaper = 386;  // the third named size
constexpr char16_t kBannerName[] = u"Banner (10.00 x 20.00 in.)";
// 10 by 20 inches: 254.0 by 508.0 mm, 6000 by 12000 dots at the job's 600 dpi, which the line
// before the size lines names.
constexpr char kBannerPaperLine[] = "@PJL SET PAPER=CUSTOM\r\n";
constexpr char kBannerSizeLines[] =
    "@PJL SET RESOLUTION=600\r\n@PJL SET CUSTOMWIDTH=6000\r\n@PJL SET CUSTOMLENGTH=12000\r\n";

class NamedPaperSizes : public testing::SheetPrinter {
 protected:
  // Runs the device sheet of `printer`: the Custom Paper Size dialog's third size gets `name`,
  // 20 by 10 inches (the sample machine shows inches), and both close with OK.
  static void NameTheThirdSize(const char16_t* printer, const std::u16string& name) {
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &admin, &rights));
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      ASSERT_TRUE(testing::ShowPageWith(sheet, kCustomSizesButton));
      testing::PumpMessages();
      winsim::testing::QueueUiActions({ui::Select(kSlotList, 2), ui::Type(kSizeName, name), ui::Type(kLength, u"20.00"),
                                       ui::Type(kWidth, u"10.00"), ui::Click(IDOK)});
      SendMessageW(GetDlgItem(testing::CurrentPage(sheet), kCustomSizesButton), BM_CLICK, 0, 0);
      winsim::testing::QueueUiActions({ui::Click(IDOK)});
    })});
    EXPECT_TRUE(PrinterProperties(nullptr, admin));
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    ClosePrinter(admin);
  }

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
  NameTheThirdSize(testing::kSamplePrinter, u"Banner");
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
  NameTheThirdSize(testing::kSamplePrinter, u"Banner");
  const std::vector<BYTE> banner = OpenPaperList(testing::kSamplePrinter, {}, kBannerName).devmode;
  ASSERT_EQ(Public(banner).dmPaperSize, kBannerPaper);
  NameTheThirdSize(testing::kSamplePrinter, u"");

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

}  // namespace
}  // namespace zema
