// Text beyond the machine's code page, typed into the document sheet and given as a document's
// name: a preset name and a watermark (fields the code page holds) keep every character in its
// place, one "?" standing for each character the code page lacks (a pair of UTF-16 units is one
// character), and so do the job's name and the watermark the job carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_printer.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace code_page_text_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kPresetCombo = 2036, kSavePreset = 2080, kSaveName = 2452;
constexpr int kWatermarkOn = 2088, kWatermarkList = 2089, kNewWatermark = 2091, kWatermarkName = 2310,
              kWatermarkText = 2312;

struct ForeignText {
  const char* what;
  std::u16string typed;
  std::string ansi;  // as the machine's code page (1252) keeps it
};

const ForeignText kTexts[] = {
    {"Japanese between Latin letters", u"ab\u65E5\u672Ccd", "ab??cd"},
    {"emoji of two units each", u"Secret \U0001F600\U0001F512", "Secret ??"},
    {"right-to-left override and Arabic", u"\u202E\u0645\u0631\u062D\u0628\u0627 abc", "?????? abc"},
    {"combining marks", u"Cafe\u0301 de\u0300", "Cafe? de?"},
    {"letters the code page holds", u"Caf\u00E9 \u00C5se", "Caf\xE9 \xC5se"},
};

std::u16string Shown(const std::string& ansi) {
  std::u16string wide;
  for (char c : ansi) wide.push_back(static_cast<unsigned char>(c));  // 1252 keeps Latin-1 in place
  return wide;
}

bool Lists(HWND combo, const std::u16string& entry) {
  for (const std::u16string& row : testing::ComboEntries(combo))
    if (row == entry) return true;
  return false;
}

class CodePageText : public testing::SheetPrinter {};

TEST_F(CodePageText, CharactersBeyondTheCodePageAreReplacedInPlaceOneForOne) {
  for (const ForeignText& t : kTexts) {
    SCOPED_TRACE(t.what);
    const std::u16string shown = Shown(t.ansi);
    const std::vector<BYTE> devmode = ConfirmedSheet(
        testing::kSamplePrinter,
        {ui::Call([](HWND sheet) { ASSERT_TRUE(testing::ShowPageWith(sheet, kSavePreset)); }), ui::Click(kSavePreset),
         ui::Type(kSaveName, t.typed), ui::Click(IDOK), ui::Call([shown](HWND sheet) {
           ASSERT_TRUE(testing::ShowPageWith(sheet, kPresetCombo));
           EXPECT_TRUE(Lists(GetDlgItem(testing::CurrentPage(sheet), kPresetCombo), shown)) << "the saved preset";
           ASSERT_TRUE(testing::ShowPageWith(sheet, kNewWatermark));
         }),
         ui::Click(kNewWatermark), ui::Type(kWatermarkName, t.typed), ui::Type(kWatermarkText, t.typed),
         ui::Click(IDOK), ui::Check(kWatermarkOn, BST_CHECKED), ui::Call([shown](HWND sheet) {
           EXPECT_TRUE(Lists(GetDlgItem(testing::CurrentPage(sheet), kWatermarkList), shown)) << "the new watermark";
           winsim::testing::QueueUiActions({ui::Click(IDOK)});
         })});

    HDC dc = CreateDCW(nullptr, testing::kSamplePrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
    ASSERT_NE(dc, nullptr);
    const int job = testing::PrintOnePage(dc, t.typed.c_str());
    const auto frames = testing::ReadJobFrames(machine_.root(), job);
    ASSERT_FALSE(frames.empty());
    std::string text;
    for (const auto& frame : frames) text += frame.Text();
    EXPECT_NE(text.find("@PJL SET WATERMARK = \"" + t.ansi + "\" \r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@PJL SET JOBNAME = \"" + t.ansi + "\" \r\n"), std::string::npos) << text;
  }
}

}  // namespace code_page_text_test
}  // namespace zema
