// From the watermark dialog to the printer: a text watermark made in the document sheet and
// switched on is printed with the job as one PJL line whose quotes its text cannot close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
namespace {

namespace ui = winsim::testing::ui;

class WatermarkToPrinter : public testing::SheetPrinter {};

TEST_F(WatermarkToPrinter, TheJobCarriesTheWatermarkTextOnOneSafeLine) {
  constexpr int kOnOff = 2088, kNewText = 2091, kName = 2310, kText = 2312;
  LPWSTR name = const_cast<LPWSTR>(testing::kSamplePrinter);
  const LONG size = DocumentPropertiesW(nullptr, printer_, name, nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
  winsim::testing::QueueUiActions({ui::Call([](HWND sheet) {
    testing::ShowPageWith(sheet, kNewText);
    winsim::testing::QueueUiActions({ui::Click(kNewText), ui::Type(kName, u"Secret"),
                                     ui::Type(kText, u"TOP \"SECRET\""), ui::Click(IDOK),
                                     ui::Check(kOnOff, BST_CHECKED), ui::Click(IDOK)});
  })});
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
            IDOK);
  for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
  const std::string job_start = PrintJobStart(devmode, u"Watermarked");
  EXPECT_NE(job_start.find("@PJL SET WATERMARK = \"TOP 'SECRET'\" \r\n"), std::string::npos) << job_start;

  // Watermark printing off: no watermark line.
  winsim::testing::ResetUserScript();
  winsim::testing::QueueUiActions({ui::Call([](HWND sheet) {
    testing::ShowPageWith(sheet, kOnOff);
    winsim::testing::QueueUiActions({ui::Check(kOnOff, BST_UNCHECKED), ui::Click(IDOK)});
  })});
  std::vector<BYTE> off(devmode.size(), 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(off.data()),
                                reinterpret_cast<PDEVMODEW>(devmode.data()), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(PrintJobStart(off, u"Watermarked").find("WATERMARK"), std::string::npos);
}

}  // namespace
}  // namespace zema
