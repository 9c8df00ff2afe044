// The page choice of the watermark and overlay dialogs on each sample model: an on/off setting
// shown as a drop-down list of its two values, "All pages" for off and "First page only" for on,
// each entry carrying the value itself. The selection follows the setting, and a pick is kept
// with the watermark it was made for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace watermark_page_choice_test {

namespace ui = winsim::testing::ui;

// Watermark on, which the list and its Edit... button need.
constexpr int kOnOff = 2088, kList = 2089, kEdit = 2090, kNewText = 2091;
constexpr int kName = 2310, kText = 2312, kTextPage = 3776;

// What a page choice shows: its entries, the value each carries and the selected entry.
struct Shown {
  std::vector<std::u16string> entries;
  std::vector<LRESULT> values;
  LRESULT selected = -2;
};

Shown Read(HWND dialog, int combo) {
  Shown shown;
  HWND box = GetDlgItem(dialog, combo);
  if (!box) return shown;
  shown.entries = ComboEntries(box);
  for (size_t i = 0; i < shown.entries.size(); ++i)
    shown.values.push_back(SendMessageW(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  shown.selected = SendMessageW(box, CB_GETCURSEL, 0, 0);
  return shown;
}

const std::vector<std::u16string> kChoices = {u"All pages", u"First page only"};
const std::vector<LRESULT> kValues = {0, 1};

using WatermarkPageChoice = SheetScriptTest;

TEST_F(WatermarkPageChoice, EachDialogListsBothChoicesWithEveryPageSelectedForANewOne) {
  const struct {
    const char* dialog;
    int button;
    int combo;
  } cases[] = {{"text watermark", kNewText, kTextPage}, {"picture watermark", 2092, 3801}, {"overlay", 2407, 3930}};
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    for (const auto& c : cases) {
      SCOPED_TRACE(c.dialog);
      Shown shown;
      Buffer out;
      EXPECT_EQ(Run(p.handle, p.name,
                    {ui::Call([&](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, c.button)); }), ui::Click(c.button),
                     ui::Call([&](HWND dialog) { shown = Read(dialog, c.combo); }), ui::Click(IDCANCEL),
                     ui::Click(IDOK)},
                    out),
                IDOK);
      EXPECT_EQ(shown.entries, kChoices);
      EXPECT_EQ(shown.values, kValues);
      EXPECT_EQ(shown.selected, 0);
    }
  }
}

// A text watermark made with "First page only" opens with it selected again; "All pages" picked
// there is what the next opening shows.
TEST_F(WatermarkPageChoice, ThePickIsKeptWithTheWatermarkAndShownWhenItIsEdited) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    std::vector<Shown> seen;
    auto read = [&seen](HWND dialog) { seen.push_back(Read(dialog, kTextPage)); };
    // The list is the settings INI's, so the entry is found by its name once it is made.
    auto edit = [&](HWND sheet) {
      const std::vector<std::u16string> rows = ComboEntries(GetDlgItem(CurrentPage(sheet), kList));
      int row = -1;
      for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == u"First only") row = static_cast<int>(i);
      ASSERT_GE(row, 0);
      winsim::testing::QueueUiActions({ui::Select(kList, row), ui::Click(kEdit), ui::Call(read),
                                       ui::Select(kTextPage, 0), ui::Click(IDOK), ui::Click(kEdit), ui::Call(read),
                                       ui::Click(IDCANCEL), ui::Click(IDOK)});
    };
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name,
                  {ui::Call([](HWND sheet) { ASSERT_TRUE(ShowPageWith(sheet, kNewText)); }),
                   ui::Check(kOnOff, BST_CHECKED), ui::Click(kNewText),
                   ui::Type(kName, u"First only"), ui::Type(kText, u"FIRST"), ui::Select(kTextPage, 1),
                   ui::Call(read), ui::Click(IDOK), ui::Call(edit)},
                  out),
              IDOK);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].selected, 1) << "the pick shows at once";
    EXPECT_EQ(seen[1].selected, 1) << "the watermark keeps the pick";
    EXPECT_EQ(seen[2].selected, 0) << "and the pick made when it was edited";
    for (const Shown& s : seen) EXPECT_EQ(s.entries, kChoices);
  }
}

}  // namespace watermark_page_choice_test
}  // namespace zema::testing
