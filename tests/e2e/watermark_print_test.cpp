// From the watermark dialog to the printer: a text watermark made in the document sheet and
// switched on is printed with the job as one PJL line whose quotes its text cannot close, and
// follows its edit and deletion.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace watermark_print_test {

namespace ui = winsim::testing::ui;

class WatermarkToPrinter : public testing::SheetPrinter {};

// On each sample model: a watermark made in the dialog and switched on is printed; one edited
// afterwards prints its new text; printing off, or the watermark deleted, leaves no line.
TEST_F(WatermarkToPrinter, TheJobCarriesTheWatermarkTextOnOneSafeLine) {
  constexpr int kOnOff = 2088, kList = 2089, kEdit = 2090, kNewText = 2091, kDelete = 2406;
  constexpr int kName = 2310, kText = 2312;
  const char16_t* second = AddSecondModel();
  for (const char16_t* printer_name : {testing::kSamplePrinter, second}) {
    SCOPED_TRACE(std::string(printer_name, printer_name + std::char_traits<char16_t>::length(printer_name)));
    HANDLE printer = machine_.OpenPrinter(printer_name);
    ASSERT_NE(printer, nullptr);
    LPWSTR name = const_cast<LPWSTR>(printer_name);
    const LONG size = DocumentPropertiesW(nullptr, printer, name, nullptr, nullptr, 0);
    ASSERT_GT(size, 0);
    // Runs the sheet from `in` (the printer's defaults when empty) with the actions `script`
    // makes once the watermark page is in front; the devmode it hands back.
    using Script = std::function<std::vector<winsim::testing::UiAction>(HWND page)>;
    auto run = [&](const std::vector<BYTE>& in, Script script) {
      winsim::testing::ResetUserScript();
      winsim::testing::QueueUiActions({ui::Call([script](HWND sheet) {
        ASSERT_TRUE(testing::ShowPageWith(sheet, kNewText));
        winsim::testing::QueueUiActions(script(testing::CurrentPage(sheet)));
      })});
      std::vector<BYTE> out(static_cast<size_t>(size), 0);
      const DWORD mode = in.empty() ? DM_IN_PROMPT | DM_OUT_BUFFER : DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER;
      EXPECT_EQ(DocumentPropertiesW(nullptr, printer, name, reinterpret_cast<PDEVMODEW>(out.data()),
                                    in.empty() ? nullptr : reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(in.data())),
                                    mode),
                IDOK);
      for (const auto& error : winsim::testing::UiScriptErrors())
        ADD_FAILURE() << std::string(error.begin(), error.end());
      return out;
    };
    // The list is shared by the printers, so the new entry is found by its name.
    auto row_of = [](HWND page, const std::u16string& entry) {
      const auto rows = testing::ComboEntries(GetDlgItem(page, kList));
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == entry) return static_cast<int>(i);
      ADD_FAILURE() << "no watermark entry of that name";
      return -1;
    };
    // The first five entries are the built-in ones, which a driver package brings and this
    // machine lacks: entries made first stand in for them, so "Secret" can be deleted.
    const std::vector<BYTE> on = run({}, [](HWND page) {
      std::vector<winsim::testing::UiAction> actions;
      for (int row = static_cast<int>(testing::ComboEntries(GetDlgItem(page, kList)).size()); row < 5; ++row)
        for (auto action : {ui::Click(kNewText), ui::Type(kName, u"Built in"), ui::Type(kText, u"BUILT IN"),
                            ui::Click(IDOK)})
          actions.push_back(action);
      for (auto action : {ui::Click(kNewText), ui::Type(kName, u"Secret"), ui::Type(kText, u"TOP \"SECRET\""),
                          ui::Click(IDOK), ui::Check(kOnOff, BST_CHECKED), ui::Click(IDOK)})
        actions.push_back(action);
      return actions;
    });
    EXPECT_NE(PrintJobStart(on, u"Watermarked", printer_name).find("@PJL SET WATERMARK = \"TOP 'SECRET'\" \r\n"),
              std::string::npos);

    const std::vector<BYTE> edited = run(on, [&](HWND page) {
      return std::vector<winsim::testing::UiAction>{ui::Select(kList, row_of(page, u"Secret")), ui::Click(kEdit),
                                                    ui::Type(kText, u"DRAFT"), ui::Click(IDOK), ui::Click(IDOK)};
    });
    const std::string edited_start = PrintJobStart(edited, u"Watermarked", printer_name);
    EXPECT_NE(edited_start.find("@PJL SET WATERMARK = \"DRAFT\" \r\n"), std::string::npos) << edited_start;

    const std::vector<BYTE> off = run(edited, [](HWND) {
      return std::vector<winsim::testing::UiAction>{ui::Check(kOnOff, BST_UNCHECKED), ui::Click(IDOK)};
    });
    EXPECT_EQ(PrintJobStart(off, u"Watermarked", printer_name).find("WATERMARK"), std::string::npos);

    const std::vector<BYTE> deleted = run(edited, [&](HWND page) {
      return std::vector<winsim::testing::UiAction>{
          ui::Select(kList, row_of(page, u"Secret")),
          ui::Call([](HWND) { winsim::testing::QueueMessageBoxAnswers({IDOK}); }), ui::Click(kDelete),
          ui::Click(IDOK)};
    });
    EXPECT_EQ(PrintJobStart(deleted, u"Watermarked", printer_name).find("WATERMARK"), std::string::npos);
  }
}

}  // namespace watermark_print_test
}  // namespace zema
