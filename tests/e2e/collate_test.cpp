// Collation as an application meets it: the sample printer sorts copies, so it says so through
// DeviceCapabilitiesW, keeps an application's collate choice through DocumentPropertiesW, and
// the job printed with that devmode tells the printer. The sort type the printer's administrator
// picks in the device sheet's Sort dialog is how the printer sorts the next collated job.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace collate_test {

namespace ui = winsim::testing::ui;

class Collation : public testing::SheetPrinter {
 protected:
  // The devmode DocumentPropertiesW hands back for `in` (the printer's default without one), of
  // the sample printer or of the printer `printer` names.
  std::vector<BYTE> Properties(const std::vector<BYTE>* in, const char16_t* printer = testing::kSamplePrinter) {
    LPWSTR name = const_cast<LPWSTR>(printer);
    HANDLE handle = printer_;
    if (std::u16string_view(printer) != testing::kSamplePrinter) {
      EXPECT_TRUE(OpenPrinterW(name, &handle, nullptr));
    }
    const LONG size = DocumentPropertiesW(nullptr, handle, name, nullptr, nullptr, 0);
    EXPECT_GT(size, 0);
    std::vector<BYTE> out(static_cast<std::size_t>(size > 0 ? size : 0));
    auto* in_devmode = in ? reinterpret_cast<PDEVMODEW>(const_cast<BYTE*>(in->data())) : nullptr;
    EXPECT_EQ(DocumentPropertiesW(nullptr, handle, name, reinterpret_cast<PDEVMODEW>(out.data()), in_devmode,
                                  DM_OUT_BUFFER | (in ? DM_IN_BUFFER : 0)),
              IDOK);
    if (handle != printer_) ClosePrinter(handle);
    return out;
  }
  static DEVMODEW& Public(std::vector<BYTE>& devmode) { return *reinterpret_cast<DEVMODEW*>(devmode.data()); }

  // Runs the device sheet of `printer`, picks `radio` in its Sort dialog and closes both with OK;
  // false, with both cancelled, when the dialog does not show that button.
  static bool ChooseSortType(const char16_t* printer, int radio) {
    constexpr int kSortButton = 3602;
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer), &admin, &rights));
    bool shown = false, opened = false;
    winsim::testing::ResetUserScript();
    winsim::testing::QueueUiActions({ui::Call([&](HWND sheet) {
      ASSERT_TRUE(testing::ShowPageWith(sheet, kSortButton));
      testing::PumpMessages();
      winsim::testing::QueueUiActions({ui::Call([&](HWND dialog) {
        opened = true;
        HWND button = GetDlgItem(dialog, radio);
        shown = button && IsWindowVisible(button) && IsWindowEnabled(button);
        winsim::testing::QueueUiActions(shown ? std::vector{ui::Click(radio), ui::Click(IDOK)}
                                              : std::vector{ui::Click(IDCANCEL)});
      })});
      SendMessageW(GetDlgItem(testing::CurrentPage(sheet), kSortButton), BM_CLICK, 0, 0);
      winsim::testing::QueueUiActions({ui::Click(shown ? IDOK : IDCANCEL)});
    })});
    PrinterProperties(nullptr, admin);
    for (const auto& error : winsim::testing::UiScriptErrors()) ADD_FAILURE() << std::string(error.begin(), error.end());
    winsim::testing::ResetUserScript();
    ClosePrinter(admin);
    EXPECT_TRUE(opened) << "the Sort button opens its dialog";
    return shown;
  }

  // The COLLATE line of a collated job printed on `printer` from its defaults.
  std::string CollateLine(const char16_t* printer) {
    std::vector<BYTE> asked = Properties(nullptr, printer);
    Public(asked).dmFields |= DM_COLLATE;
    Public(asked).dmCollate = DMCOLLATE_TRUE;
    const std::string text = PrintJobStart(Properties(&asked, printer), u"Sorted", printer);
    const size_t at = text.find("@PJL SET COLLATE=");
    if (at == std::string::npos) return "(none)";
    if (text.find("@PJL SET COLLATE=", at + 1) != std::string::npos) return "(more than one)";
    return text.substr(at, text.find('\r', at) - at);
  }
};

TEST_F(Collation, IsOfferedKeptAndPrinted) {
  EXPECT_EQ(DeviceCapabilitiesW(testing::kSamplePrinter, nullptr, DC_COLLATE, nullptr, nullptr), 1);
  EXPECT_NE(DeviceCapabilitiesW(testing::kSamplePrinter, nullptr, DC_FIELDS, nullptr, nullptr) & DM_COLLATE, 0);
  std::string texts[2];
  for (const short collate : {short{DMCOLLATE_TRUE}, short{DMCOLLATE_FALSE}}) {
    SCOPED_TRACE(collate);
    std::vector<BYTE> asked = Properties(nullptr);
    Public(asked).dmFields |= DM_COLLATE;
    Public(asked).dmCollate = collate;
    std::vector<BYTE> kept = Properties(&asked);
    EXPECT_NE(Public(kept).dmFields & DM_COLLATE, 0u);
    EXPECT_EQ(Public(kept).dmCollate, collate);
    texts[collate] = PrintJobStart(kept, u"Collated");
    EXPECT_FALSE(texts[collate].empty());
  }
  EXPECT_NE(texts[DMCOLLATE_TRUE], texts[DMCOLLATE_FALSE]);
}

// Standard and Rotation on both models; Shift only on the H4810, which comes with its finisher
// fitted (the H3210 has none, so its Sort dialog does not offer Shift). A collated job of the
// printer's defaults then carries the sort type the dialog's OK kept.
TEST_F(Collation, TheSortTypeOfTheDeviceSheetReachesTheJob) {
  const char16_t* second = AddSecondModel();
  const struct {
    const char16_t* printer;
    int radio;
    const char* line;  // nullptr: the dialog does not offer the sort type
  } rows[] = {
      {testing::kSamplePrinter, 2186, "@PJL SET COLLATE=ROTATEALL"},
      {testing::kSamplePrinter, 2185, nullptr},
      {testing::kSamplePrinter, 2184, "@PJL SET COLLATE=SORT"},
      {second, 2185, "@PJL SET COLLATE=SHIFT"},
      {second, 2186, "@PJL SET COLLATE=ROTATEALL"},
      {second, 2184, "@PJL SET COLLATE=SORT"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.printer, row.printer + std::char_traits<char16_t>::length(row.printer)) + " " +
                 std::to_string(row.radio));
    const std::string before = CollateLine(row.printer);
    EXPECT_EQ(ChooseSortType(row.printer, row.radio), row.line != nullptr);
    EXPECT_EQ(CollateLine(row.printer), row.line ? row.line : before);
  }
}

}  // namespace collate_test
}  // namespace zema
