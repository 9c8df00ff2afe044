// Commands applied to a context in base and update mode, and what they record.
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "pjl/pjl_apply.h"
#include "items/item_ids.h"
#include "pjl_table_fixture.h"

namespace zema {
namespace {

class PjlApplyTest : public testing::PjlContextTest {
 protected:
  void SetUp() override {
    PjlContextTest::SetUp();
    UseSample("ZEMH3210");
  }
  const PjlCommand& Command(const char* keyword) { return *ExcCmdFind(keyword, kPjlSettable); }
};

TEST_F(PjlApplyTest, RecordsOnlyTheSettingsItCanHold) {
  EXPECT_EQ(ExcCmdRecord(recorded_, 0, 1), -1);
  EXPECT_EQ(ExcCmdRecord(recorded_, 748, 1), -1);
  EXPECT_EQ(ExcCmdRecord(recorded_, 747, 5), 0);
  EXPECT_TRUE(recorded_.Has(747));
  EXPECT_FALSE(ExcCmdIsChanged(recorded_, 747, 5));
  EXPECT_TRUE(ExcCmdIsChanged(recorded_, 747, 6));
  EXPECT_TRUE(ExcCmdIsChanged(recorded_, 746, 0));
}

// A pass over the recorded settings finds each recorded one once, in ascending order, up to its
// last setting: settings at either end, beside and across the eight flags looked at at once.
TEST_F(PjlApplyTest, APassOverTheRecordedSettingsFindsEachInOrder) {
  std::vector<int32_t> every(kPjlRecordedCount);
  std::iota(every.begin(), every.end(), 1);
  const std::vector<int32_t> kSets[] = {{}, {1}, {8}, {9}, {7, 8, 9, 16, 17}, {744, 745}, {746, 747}, {745, 747}, every};
  for (const std::vector<int32_t>& set : kSets) {
    Forget();
    for (int32_t id : set) ASSERT_EQ(ExcCmdRecord(recorded_, id, 1), 0);
    for (int32_t last : {kPjlLastWritten, kPjlRecordedCount}) {
      std::vector<int32_t> expected, found;
      for (int32_t id : set)
        if (id <= last) expected.push_back(id);
      for (int32_t id = recorded_.NextRecorded(0, last); id != 0; id = recorded_.NextRecorded(id, last)) {
        found.push_back(id);
        if (found.size() > set.size()) break;
      }
      EXPECT_EQ(found, expected) << set.size() << " recorded, last " << last;
    }
  }
}

TEST_F(PjlApplyTest, ABaseNeedsPaperOrientationOutputPaperAndTray) {
  const char* lines[][2] = {{"APLPAGESIZE", "A4"}, {"APLPAGELAYOUT", "PORTRAIT"}, {"PAPER", "SAME"}, {"TRAY", "ALL"}};
  for (const auto& line : lines) {
    EXPECT_EQ(ExcCmdCheckRequired(recorded_), -1) << line[0];
    ASSERT_TRUE(Apply(Command(line[0]), line[1]));
  }
  EXPECT_EQ(ExcCmdCheckRequired(recorded_), 0);
  // A value text the command does not know records nothing.
  Forget();
  ASSERT_FALSE(Apply(Command("TRAY"), "all"));
  ExcCmdApply(context_, recorded_, Command("TRAY"), "all", PjlMode::Base);
  EXPECT_FALSE(recorded_.Has(item::dmDefaultSource));
}

TEST_F(PjlApplyTest, BaseModeWritesAValueWithItsCompanions) {
  ASSERT_TRUE(Apply(Command("NUP"), "4IN1P1"));
  EXPECT_EQ(ItemGetValue(context_, item::zdmNUPType, nullptr), 33);
  EXPECT_EQ(ItemGetValue(context_, item::zdmNUPPOSTKind, nullptr), 2);
  EXPECT_EQ(ItemGetValue(context_, item::zdmFuncSelectNup, nullptr), 1);
  EXPECT_TRUE(ExcCmdIsActive(recorded_, Command("NUP")));
  EXPECT_FALSE(ExcCmdIsActive(recorded_, Command("NUPENCLOSURE")));
  // A catch-all sets its companions and records the setting's own value.
  Set(119, 3);
  ASSERT_TRUE(Apply(Command("COLLATE"), "OFF"));
  EXPECT_EQ(recorded_.Value(item::zdmSortType), 3);
  EXPECT_EQ(recorded_.Value(item::zdmFuncSelectSort), 0);
  EXPECT_EQ(ItemGetValue(context_, item::zdmSortType, nullptr), 3);
  // A companion above the written settings is neither written nor recorded.
  Set(10036, 0);
  ASSERT_TRUE(Apply(Command("TRAY"), "ROLL2"));
  EXPECT_EQ(ItemGetValue(context_, item::dmDefaultSource, nullptr), 288);
  EXPECT_EQ(ItemGetValue(context_, item::zdmSourceOptionTypeSingle, nullptr), 0);
}

TEST_F(PjlApplyTest, UpdateModeTouchesOnlyChangedValuesAndRunsTheirRules) {
  UseText(
      "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n*NumericValue: \"1 1 1 999 1 10\"\n*CloseUI\n"
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_COLOR: PickOne\n*DefaultZPD_IDC_PRESET_CHOICE_COLOR: IDS_COLOR\n"
      "*ZPD_IDC_PRESET_CHOICE_COLOR IDS_COLOR: \"Colour\"\n*ZPD_IDC_PRESET_CHOICE_COLOR IDS_MONO: \"Mono\"\n*CloseUI\n"
      "*Judge 1=Mono: ZPD_IDC_PRESET_CHOICE_COLOR == IDS_MONO\n"
      "*Action 1=One: { { ZPD_IDC_PRESET_EDIT_COPIES 1 } }\n"
      "*Transact 1=Fix: { { Mono One } }\n"
      "*Exclusive: { { ZPD_IDC_PRESET_CHOICE_COLOR NULL NULL NULL NULL Fix NULL NULL } }\n");
  Set(15, 2);
  Set(12, 7);
  ASSERT_EQ(ExcCmdRecord(recorded_, item::dmCopies, 7), 0);
  ASSERT_EQ(ExcCmdRecord(recorded_, item::dmColor, 1), 0);
  // The value already recorded: nothing is written and no rule runs.
  ASSERT_TRUE(Apply(Command("COLORSELECT"), "MONO", PjlMode::Update));
  EXPECT_EQ(ItemGetValue(context_, item::dmColor, nullptr), 2);
  EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), 7);
  // A changed value is written, its rules run and the recorded values follow the context.
  ASSERT_EQ(ExcCmdRecord(recorded_, item::dmColor, 2), 0);
  ASSERT_TRUE(Apply(Command("COLORSELECT"), "MONO", PjlMode::Update));
  EXPECT_EQ(ItemGetValue(context_, item::dmColor, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), 1);
  EXPECT_EQ(recorded_.Value(item::dmCopies), 1);
  // Base mode writes without running rules.
  Set(15, 2);
  Set(12, 7);
  ASSERT_TRUE(Apply(Command("COLORSELECT"), "MONO", PjlMode::Base));
  EXPECT_EQ(ItemGetValue(context_, item::dmColor, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, item::dmCopies, nullptr), 7);
}

// The nodes found once per image answer as a lookup does for every row, on each image the
// context is given in turn and again after it; a copy of a row is looked up as it stands.
TEST_F(PjlApplyTest, CommandNodesFoundOnceAnswerAsALookupOnEachImage) {
  std::unique_ptr<ModelImage> images[] = {
      ModelCompileImage(testing::InstallModelFile(machine_, "ZEMH3210.ZCS"), false, u"9.01"),
      ModelCompileImage(testing::InstallModelFile(machine_, "ZEMH4810.ZCS"), false, u"9.01"),
      ModelImageFromStored(ModelBuildStoredImage(ModelParseText(
          "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n*NumericValue: \"1 1 1 999 1 10\"\n*CloseUI\n")))};
  const ModelImage* own = context_->image;
  PjlCommandNodes nodes;
  int found = 0;
  for (int round = 0; round < 2; ++round) {
    for (const auto& image : images) {
      ASSERT_NE(image, nullptr);
      context_->image = image.get();
      for (const PjlCommand& row : PjlCommandTable()) {
        const ImageRecord node = nodes.Of(context_, row);
        EXPECT_TRUE(node == ModelFindCommandNode(context_, row.setting, row.variant)) << row.keyword << " " << round;
        found += node ? 1 : 0;
        const PjlCommand copy = row;
        EXPECT_TRUE(PjlCommandNode(context_, copy, &nodes) == node) << row.keyword;
      }
    }
  }
  context_->image = own;
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace zema
