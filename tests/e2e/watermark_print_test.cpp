// From the watermark dialog to the printer: a text watermark made in the document sheet and
// switched on is printed with the job as one PJL line whose quotes its text cannot close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/driver_machine.h"
#include "print_page.h"
#include "winsim/gdi.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema {
namespace {

namespace ui = winsim::testing::ui;

// Brings the page of the sheet that holds the control to the front.
void FrontPageWith(HWND sheet, int control_id) {
  HWND tab = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
  const LRESULT pages = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
  for (LRESULT i = 0; i < pages; ++i) {
    SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
    if (GetDlgItem(reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)), control_id)) return;
  }
}

class WatermarkToPrinter : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {"zemaui.dll", "zemagr.dll", "zemaspl.dll", "ZEMA32us.DLL", "ZEMAC2XX.DLL"})
      ASSERT_TRUE(machine_.InstallStandIn(file)) << file;
    ASSERT_TRUE(machine_.InstallDriver());
    printer_ = machine_.AddPrinter();
    ASSERT_NE(printer_, nullptr);
    winsim::testing::ResetUserScript();
  }
  void TearDown() override { winsim::testing::ResetUserScript(); }

  // Prints one page with `devmode`; the job-start text of the job.
  std::string PrintJobStart(const std::vector<BYTE>& devmode) {
    HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    EXPECT_NE(dc, nullptr) << GetLastError();
    if (!dc) return "";
    const auto frames = testing::ReadJobFrames(machine_.root(), testing::PrintOnePage(dc, u"Watermarked"));
    return frames.empty() ? "" : frames[0].Text();
  }

  testing::DriverMachine machine_;
  HANDLE printer_ = nullptr;
};

TEST_F(WatermarkToPrinter, TheJobCarriesTheWatermarkTextOnOneSafeLine) {
  constexpr int kOnOff = 2088, kNewText = 2091, kName = 2310, kText = 2312;
  LPWSTR name = const_cast<LPWSTR>(testing::kSamplePrinter);
  const LONG size = DocumentPropertiesW(nullptr, printer_, name, nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
  winsim::testing::QueueUiActions({ui::Call([](HWND sheet) {
    FrontPageWith(sheet, kNewText);
    winsim::testing::QueueUiActions({ui::Click(kNewText), ui::Type(kName, u"Secret"),
                                     ui::Type(kText, u"TOP \"SECRET\""), ui::Click(IDOK),
                                     ui::Check(kOnOff, BST_CHECKED), ui::Click(IDOK)});
  })});
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
            IDOK);
  for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
  const std::string job_start = PrintJobStart(devmode);
  EXPECT_NE(job_start.find("@PJL SET WATERMARK = \"TOP 'SECRET'\" \r\n"), std::string::npos) << job_start;

  // Watermark printing off: no watermark line.
  winsim::testing::ResetUserScript();
  winsim::testing::QueueUiActions({ui::Call([](HWND sheet) {
    FrontPageWith(sheet, kOnOff);
    winsim::testing::QueueUiActions({ui::Check(kOnOff, BST_UNCHECKED), ui::Click(IDOK)});
  })});
  std::vector<BYTE> off(devmode.size(), 0);
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(off.data()),
                                reinterpret_cast<PDEVMODEW>(devmode.data()), DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(PrintJobStart(off).find("WATERMARK"), std::string::npos);
}

}  // namespace
}  // namespace zema
