// The watermark list in the document sheet of each sample model, driven as a person drives it:
// new text watermarks made in their dialog, one edited and one deleted; the built-in entries keep
// their delete button disabled; the preview shows the text of the selected watermark.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ui_library.h"
#include "../sheet_script.h"
#include "winsim/user_script.h"
#include "winsim/win32.h"

namespace zema::testing {
// Named for this file: the test files of a program are compiled together.
namespace watermark_sheet_test {

namespace ui = winsim::testing::ui;
using winsim::testing::UiAction;

constexpr int kOnOff = 2088, kList = 2089, kEdit = 2090, kNewText = 2091, kDelete = 2406;
constexpr int kName = 2310, kText = 2312;

std::u16string Digit(int i) { return std::u16string(1, static_cast<char16_t>(u'0' + i)); }

TEST_F(SheetScriptTest, WatermarksAreAddedEditedAndDeleted) {
  for (const SamplePrinter& p : Printers()) {
    SCOPED_TRACE(NarrowText(p.name));
    winsim::testing::ResetUserScript();
    // The list is the settings INI's, so the second printer finds the first one's entries.
    std::vector<std::u16string> before, added, edited, deleted;
    bool builtin_delete_enabled = true, sixth_delete_enabled = false;
    // The script needs the rows the list starts with, so it is queued once they are read.
    auto script = [&](int base) {
      // The list, Edit... and Delete take part once Watermark is on.
      std::vector<UiAction> actions{ui::Check(kOnOff, BST_CHECKED)};
      for (int i = 0; i < 6; ++i) {
        actions.push_back(ui::Click(kNewText));  // the text watermark dialog opens
        actions.push_back(ui::Type(kName, u"Mark " + Digit(i)));
        actions.push_back(ui::Type(kText, u"TEXT " + Digit(i)));
        actions.push_back(ui::Click(IDOK));
      }
      actions.push_back(ui::Call([&](HWND sheet) { added = ComboEntries(GetDlgItem(CurrentPage(sheet), kList)); }));
      actions.push_back(ui::Select(kList, 0));
      actions.push_back(ui::Call([&](HWND sheet) {
        builtin_delete_enabled = IsWindowEnabled(GetDlgItem(CurrentPage(sheet), kDelete)) != 0;
      }));
      actions.push_back(ui::Select(kList, base + 5));
      actions.push_back(ui::Call([&](HWND sheet) {
        sixth_delete_enabled = IsWindowEnabled(GetDlgItem(CurrentPage(sheet), kDelete)) != 0;
      }));
      actions.push_back(ui::Click(kEdit));
      actions.push_back(ui::Type(kName, u"Renamed"));
      actions.push_back(ui::Click(IDOK));
      actions.push_back(ui::Call([&](HWND sheet) { edited = ComboEntries(GetDlgItem(CurrentPage(sheet), kList)); }));
      actions.push_back(ui::Call([](HWND) { winsim::testing::QueueMessageBoxAnswers({IDOK}); }));
      actions.push_back(ui::Click(kDelete));
      actions.push_back(ui::Call([&](HWND sheet) {
        deleted = ComboEntries(GetDlgItem(CurrentPage(sheet), kList));
        EXPECT_EQ(IsDlgButtonChecked(CurrentPage(sheet), kOnOff), static_cast<UINT>(BST_UNCHECKED))
            << "deleting switches watermark printing off";
      }));
      actions.push_back(ui::Click(IDOK));
      return actions;
    };
    std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
      ASSERT_TRUE(ShowPageWith(sheet, kNewText));
      before = ComboEntries(GetDlgItem(CurrentPage(sheet), kList));
      winsim::testing::QueueUiActions(script(static_cast<int>(before.size())));
    })};
    Buffer out;
    EXPECT_EQ(Run(p.handle, p.name, std::move(actions), out), IDOK);
    std::vector<std::u16string> marks = before;
    for (int i = 0; i < 6; ++i) marks.push_back(u"Mark " + Digit(i));
    EXPECT_EQ(added, marks);
    EXPECT_FALSE(builtin_delete_enabled) << "a built-in entry cannot be deleted";
    EXPECT_TRUE(sixth_delete_enabled);
    marks.back() = u"Renamed";
    EXPECT_EQ(edited, marks);
    marks.pop_back();
    EXPECT_EQ(deleted, marks);
  }
}

// A new text watermark starts at the model's numbers (density 50, size 72, angle 0), whatever the
// preset the manager applies and re-applies left in the watermark settings.
TEST_F(SheetScriptTest, ANewWatermarkStartsAtTheDefaultNumbers) {
  constexpr int kManage = 2079, kDensity = 3781, kSize = 3783, kAngle = 3785;
  const SamplePrinter p = Printers().front();
  winsim::testing::ResetUserScript();
  std::vector<std::u16string> numbers;
  std::vector<UiAction> actions{ui::Call([&](HWND sheet) {
    ASSERT_TRUE(ShowPageWith(sheet, kNewText));
    winsim::testing::QueueUiActions(
        {ui::Click(kManage), ui::Key(VK_ESCAPE), ui::Click(kNewText), ui::Call([&](HWND dialog) {
           for (int id : {kDensity, kSize, kAngle}) numbers.push_back(TextOf(GetDlgItem(dialog, id)));
         }),
         ui::Click(IDCANCEL), ui::Click(IDCANCEL)});
  })};
  Buffer out;
  Run(p.handle, p.name, std::move(actions), out);
  EXPECT_EQ(numbers, (std::vector<std::u16string>{u"50", u"72", u"0"}));
}

}  // namespace watermark_sheet_test
}  // namespace zema::testing
