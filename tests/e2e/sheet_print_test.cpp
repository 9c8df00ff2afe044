// From the document sheet to the printer: a person's changes made in the sheet that
// DocumentPropertiesW opens with the built zemaui.dll, then a page printed through winsim's
// printer DC with the devmode OK handed back; the job text carries the changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace sheet_print_test {

namespace ui = winsim::testing::ui;

class SheetToPrinter : public testing::SheetPrinter {};

TEST_F(SheetToPrinter, TheJobTextCarriesTheSheetsChanges) {
  constexpr int kPaper = 2017, kCopies = 3524, kLandscape = 2027;
  LPWSTR name = const_cast<LPWSTR>(testing::kSamplePrinter);
  const LONG size = DocumentPropertiesW(nullptr, printer_, name, nullptr, nullptr, 0);
  ASSERT_GT(size, 0);
  std::vector<BYTE> devmode(static_cast<size_t>(size), 0);
  winsim::testing::QueueUiActions({ui::Call([](HWND sheet) {
    // Copies are on the Basic page: bring it to the front, then pick A5 in its paper list.
    testing::ShowPageWith(sheet, kCopies);
    HWND paper = GetDlgItem(testing::CurrentPage(sheet), kPaper);
    int a5 = -1;
    for (LRESULT i = 0; i < SendMessageW(paper, CB_GETCOUNT, 0, 0) && a5 < 0; ++i) {
      char16_t text[64] = {};
      SendMessageW(paper, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      if (std::u16string(text) == u"A5") a5 = static_cast<int>(i);
    }
    winsim::testing::QueueUiActions(
        {ui::Select(kPaper, a5), ui::Type(kCopies, u"5"), ui::Click(kLandscape), ui::Click(IDOK)});
  })});
  ASSERT_EQ(DocumentPropertiesW(nullptr, printer_, name, reinterpret_cast<PDEVMODEW>(devmode.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
            IDOK);
  EXPECT_TRUE(winsim::testing::UiScriptErrors().empty());

  const std::string job_start = PrintJobStart(devmode, u"Changed settings");
  ASSERT_FALSE(job_start.empty());
  for (const char* command :
       {"@PJL SET COPIES = 5 \r\n", "@PJL SET ORIENTATION=LANDSCAPE\r\n", "@PJL SET PAPER=A5\r\n"})
    EXPECT_NE(job_start.find(command), std::string::npos) << command << " in\n" << job_start;
}

}  // namespace sheet_print_test
}  // namespace zema
