// The option page's function list: a click on a line switches its setting and the settings the
// table ties to it, and says whether the tray table and the list must follow.
#include <gtest/gtest.h>

#include "items/item_ids.h"
#include "modules/function_list.h"
#include "page_fixture.h"

namespace zema::testing {
namespace {

class FunctionListTest : public PageTest {
 protected:
  int Roll() { return Ui(item::zdmSourceOptionTypeRoll); }
  int Single() { return Ui(item::zdmSourceOptionTypeSingle); }
  int Cut() { return Ui(item::zdmSourceOptionTypeCut); }
};

TEST_F(FunctionListTest, ALineSwitchesItsSettingAndTheSettingsTiedToIt) {
  constexpr int both = ui::kFuncListRebuild | ui::kFuncListRedraw;
  SetUi(item::zdmSourceOptionTypeRoll, 0);
  SetUi(item::zdmSourceOptionTypeSingle, 1);
  SetUi(item::zdmSourceOptionTypeCut, 0);
  struct Step {
    int key;
    int flags;
    int roll, single, cut;
  } steps[] = {
      {13665, both, 1, 0, 0},  // the roll line on: single sheets off
      {13665, both, 0, 1, 0},  // and off again: single sheets back
      {13666, both, 1, 0, 0},  // the single-sheet line off: rolls on
      {13667, both, 1, 0, 1},  // the cut line: its alternatives name no row, so only it changes
      {13667, both, 1, 0, 0},
      {13669, ui::kFuncListRedraw, 1, 0, 0},
      {9999, 0, 1, 0, 0},      // a line without a row changes nothing
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ui::FuncListToggle(context_, s.key), s.flags) << s.key;
    EXPECT_EQ(Roll(), s.roll) << s.key;
    EXPECT_EQ(Single(), s.single) << s.key;
    EXPECT_EQ(Cut(), s.cut) << s.key;
  }
  EXPECT_EQ(Ui(item::zdmOutputOption3TypeFoldingFan), 1);
  EXPECT_EQ(ui::FuncListFindRow(13668, 0), nullptr);
}

}  // namespace
}  // namespace zema::testing
