// The font list of the text watermark dialog, opened from the document sheet: it lists the
// TrueType faces the machine has installed, starts at the first of them while the default
// watermark font is not installed, its default button goes back there, and the face picked for a
// watermark is the one its dialog shows when the watermark is edited again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../sheet_script.h"
#include "../ui_library.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace watermark_font_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

// Watermark on, which the list and its Edit... button need.
constexpr int kOnOff = 2088, kList = 2089, kEdit = 2090, kNewText = 2091;
constexpr int kName = 2310, kText = 2312, kFonts = 2314, kFontDefault = 2330;

LRESULT Selected(HWND dialog) { return SendMessageW(GetDlgItem(dialog, kFonts), CB_GETCURSEL, 0, 0); }

TEST_F(SheetScriptTest, TheTextWatermarkPicksAnInstalledFace) {
  std::vector<std::u16string> faces;
  LRESULT first = -1, after_default = -1, edited = -1;
  std::vector<UiAction> actions{
      ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kNewText)); }),
      ui::Check(kOnOff, BST_CHECKED),
      ui::Click(kNewText),
      ui::Call([&](HWND dialog) {
        faces = ComboEntries(GetDlgItem(dialog, kFonts));
        first = Selected(dialog);
      }),
      ui::Select(kFonts, 1),
      ui::Click(kFontDefault),
      ui::Call([&](HWND dialog) { after_default = Selected(dialog); }),
      ui::Select(kFonts, 1),
      ui::Type(kName, u"Faced"),
      ui::Type(kText, u"FACED"),
      ui::Click(IDOK),
      ui::Click(kEdit),  // the new entry is the selected one
      ui::Call([&](HWND dialog) { edited = Selected(dialog); }),
      ui::Click(IDCANCEL),
      ui::Click(IDOK),
  };
  Buffer out;
  EXPECT_EQ(Run(printer_, kSamplePrinter, std::move(actions), out), IDOK);
  ASSERT_GE(faces.size(), 2u) << "the machine's TrueType faces";
  EXPECT_NE(std::find(faces.begin(), faces.end(), u"DejaVu Sans"), faces.end());
  for (const std::u16string& face : faces) EXPECT_FALSE(face.empty() || face[0] == u'@');
  EXPECT_EQ(first, 0) << "the default watermark font is not installed: the first face";
  EXPECT_EQ(after_default, 0);
  EXPECT_EQ(edited, 1) << "the watermark keeps the face picked for it";
}

}  // namespace watermark_font_test
}  // namespace zema::testing
