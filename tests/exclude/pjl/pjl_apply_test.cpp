// Commands applied to a context in base and update mode, and what they record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <string>
#include <utility>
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
  EXPECT_EQ(ExcCmdApply(context_, recorded_, Command("TRAY"), "all", PjlMode::Base), 0);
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

// A command's node as a walk of the whole node list finds it: among the item's nodes in list
// order the first of the variant with command texts, else the last of the variant, else the
// item's first node of any variant, else its header slot.
class CommandNodeWalk {
 public:
  enum Branch { kWithCommand, kLastOfVariant, kFirstOfItem, kSlot, kBranches };
  explicit CommandNodeWalk(const ModelImage* image) : image_(image) {
    ModelForEachNode(image, [&](ImageRecord node) {
      by_id_[node.U16(image_node::kItemId)].push_back(node);
      return true;
    });
  }
  ImageRecord Of(int item, int variant, Branch* branch) const {
    *branch = kSlot;
    if (item <= 0) return {};
    ImageRecord first, last;
    if (auto nodes = by_id_.find(item); nodes != by_id_.end()) {
      for (ImageRecord node : nodes->second) {
        if (!first) first = node;
        if (node.U16(image_node::kVariant) != variant) continue;
        if (node.Follow(image_node::kCommand)) return *branch = kWithCommand, node;
        last = node;
      }
    }
    if (last) return *branch = kLastOfVariant, last;
    if (first) return *branch = kFirstOfItem, first;
    const uint32_t slot = ImageItemSlotOffset(static_cast<uint32_t>(item));
    return slot != 0 ? ImageRecord{image_, image_->HeaderRef(slot)} : ImageRecord{};
  }
  // The variants the item's nodes carry, with 0 and one that none carries.
  std::set<int> VariantsOf(int item) const {
    std::set<int> variants{0, 0x7FFF};
    if (auto nodes = by_id_.find(item); nodes != by_id_.end())
      for (ImageRecord node : nodes->second) variants.insert(node.U16(image_node::kVariant));
    return variants;
  }

 private:
  const ModelImage* image_;
  std::map<int, std::vector<ImageRecord>> by_id_;
};

class CommandNodeTest : public PjlApplyTest {
 protected:
  // Every id a node can carry and some beyond, with every variant its nodes carry, 0 and one
  // none carries, answers as the walk; the command table's rows too. Counts the walk's branches.
  void ExpectAnswersAsTheWalk(const std::string& model) {
    const CommandNodeWalk walk(image_.get());
    int wrong = 0, first_wrong = 0;
    for (int item = -1; item <= 0x10001; ++item) {
      for (int variant : walk.VariantsOf(item)) {
        CommandNodeWalk::Branch branch;
        const ImageRecord expected = walk.Of(item, variant, &branch);
        if (ModelFindCommandNode(context_, item, variant) == expected) {
          branches_[branch] += expected ? 1 : 0;
        } else if (wrong++ == 0) {
          first_wrong = item;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << model << ": the first wrong id " << first_wrong;
    for (const PjlCommand& row : PjlCommandTable()) {
      CommandNodeWalk::Branch branch;
      EXPECT_TRUE(ModelFindCommandNode(context_, row) == walk.Of(row.setting, row.variant, &branch)) << model << " " << row.keyword;
    }
  }
  // Gives the first nodes of the list one id, each its variant and with or without the command
  // texts of the first node of the list that has them, and links those nodes in the reverse of
  // their order: the compiler links nodes in one order of their places in the image, and the
  // answers must follow the list, whichever order that is.
  void Rewrite(uint16_t item, const std::vector<std::pair<uint16_t, bool>>& layout) {
    uint64_t command = 0;
    ModelForEachNode(image_.get(), [&](ImageRecord node) {
      if (node.Follow(image_node::kCommand)) command = ReadField<uint64_t>(image_->bytes().data(), node.at + image_node::kCommand);
      return command == 0;
    });
    ASSERT_NE(command, 0u);
    std::vector<uint32_t> nodes;
    ModelForEachNode(image_.get(), [&](ImageRecord node) {
      nodes.push_back(node.at);
      return nodes.size() < layout.size();
    });
    ASSERT_EQ(nodes.size(), layout.size());
    uint8_t* bytes = image_->mutable_bytes().data();
    const uint64_t rest = ReadField<uint64_t>(bytes, nodes.back() + image_node::kNext);
    WriteField<uint64_t>(bytes, image_header::kNodeList, nodes.back());
    for (size_t n = nodes.size() - 1; n > 0; --n) WriteField<uint64_t>(bytes, nodes[n] + image_node::kNext, nodes[n - 1]);
    WriteField<uint64_t>(bytes, nodes.front() + image_node::kNext, rest);
    std::reverse(nodes.begin(), nodes.end());
    for (size_t n = 0; n < layout.size(); ++n) {
      WriteField<uint16_t>(bytes, nodes[n] + image_node::kItemId, item);
      WriteField<uint16_t>(bytes, nodes[n] + image_node::kVariant, layout[n].first);
      WriteField<uint64_t>(bytes, nodes[n] + image_node::kCommand, layout[n].second ? command : 0);
    }
  }
  int branches_[CommandNodeWalk::kBranches] = {};
};

TEST_F(CommandNodeTest, AnswersAsAWalkOfTheNodeListForEveryIdAndVariant) {
  for (const char* sample : {"ZEMH3210", "ZEMH4810"}) {
    UseSample(sample);
    ExpectAnswersAsTheWalk(sample);
  }
  // Hand-made layouts of one id's nodes (variant, with command texts) in list order, under an id
  // above the slot tables and under one of them; each branch of the walk is taken.
  const std::vector<std::pair<uint16_t, bool>> kLayouts[] = {
      {{1, false}, {0, true}, {1, true}, {0, false}},   // the first with commands of each variant
      {{0, false}, {0, false}, {1, false}},             // the last of the variant without commands
      {{2, true}, {2, true}},                           // the first of two with commands
      {{3, false}, {0, true}, {3, false}, {3, true}},   // one with commands after the variant's first
  };
  for (uint16_t item : {uint16_t{1700}, uint16_t{item::dmCopies}}) {
    for (const auto& layout : kLayouts) {
      UseSample("ZEMH3210");
      Rewrite(item, layout);
      ExpectAnswersAsTheWalk("a layout under " + std::to_string(item));
    }
  }
  for (int branch = 0; branch < CommandNodeWalk::kBranches; ++branch) EXPECT_GT(branches_[branch], 0) << branch;
}

}  // namespace
}  // namespace zema
