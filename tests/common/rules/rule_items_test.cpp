// The condition item readers: the same value as the item accessors, through a slot that the
// first read fills and that keeps the item the model chose.
#include "rule_fixture.h"
#include "items/item_ids.h"
#include "rules/rule_items.h"

namespace zema {
namespace {

using namespace ::zema::testing;

class RuleItemsTest : public testing::RuleTest {
 protected:
  int Filled() {
    int n = 0;
    for (ModelItem* slot : context_->work->rule_items) n += slot != nullptr;
    return n;
  }
};
ZEMA_RULE_TEST_SUITE(RuleItemsTest);

TEST_P(RuleItemsTest, ReadersAnswerWhatTheAccessorsAnswer) {
  // Signed 16-bit, unsigned 16-bit, a bit, and an item without a reader.
  const std::pair<int, ItemValue> cases[] = {{7, -2}, {10175, 0xFFFE}, {10239, 1}, {14, 1200}, {127, 4}};
  for (auto [id, value] : cases) {
    Set(id, value);
    EXPECT_EQ(RuleCachedValue(context_, id), ItemGetValue(context_, id, nullptr)) << id;
    EXPECT_EQ(RuleCachedValue(context_, id), value) << id;
    EXPECT_EQ(RuleItemValue(context_, id), value) << id;
  }
}

TEST_P(RuleItemsTest, TheFirstReadFillsTheSlotAndAMissingItemLeavesItEmpty) {
  EXPECT_EQ(Filled(), 0);
  Set(10176, 9);
  EXPECT_EQ(RuleCachedValue(context_, item::zdmTray2Paper), 9);
  EXPECT_EQ(Filled(), 1);
  RuleCachedValue(context_, item::zdmBackCoverInputTray);  // no reader: no slot
  EXPECT_EQ(Filled(), 1);
  // An item the table does not hold reads 0 and is searched for again on the next read.
  ModelItem* item = ItemFind(context_, item::zdmTray3Paper);
  ASSERT_NE(item, nullptr);
  Set(10177, 12);
  item->id = 0;
  EXPECT_EQ(RuleCachedValue(context_, item::zdmTray3Paper), 0);
  EXPECT_EQ(Filled(), 1);
  item->id = 10177;
  EXPECT_EQ(RuleCachedValue(context_, item::zdmTray3Paper), 12);
  EXPECT_EQ(Filled(), 2);
}

TEST_P(RuleItemsTest, TheModelChoosesTheFifthTrayAndTheFin4MembersOnce) {
  Set(10179, 11);
  Set(10200, 22);
  Set(10147, 1);
  Set(10168, 0);
  Set(10243, 0);
  Set(10264, 1);
  struct Case {
    int model;
    ItemValue paper, orientation, lock;
  } cases[] = {{150, 11, 1, 0}, {144, 11, 1, 0}, {151, 22, 0, 1}, {65, 22, 0, 1}};
  for (const Case& c : cases) {
    Model(c.model);
    EXPECT_EQ(RuleFifthTrayPaper(context_), c.paper) << c.model;
    EXPECT_EQ(RuleFifthTrayOrientation(context_), c.orientation) << c.model;
    EXPECT_EQ(RuleFifthTrayLock(context_), c.lock) << c.model;
  }
  const std::pair<int, int> members[] = {{158, 10098}, {165, 10098}, {151, 10090}};
  for (auto [model, first] : members) {
    Model(model);
    for (int member = 1; member <= 4; ++member) {
      EXPECT_EQ(RuleFin4MemberItem(context_, member), first + member - 1) << model;
      Set(first + member - 1, 1);
      EXPECT_EQ(RuleFin4Member(context_, member), 1) << model << " member " << member;
      Set(first + member - 1, 0);
    }
  }
  // Once read, a slot keeps the item the model chose.
  Model(150);
  EXPECT_EQ(RuleFifthTrayPaper(context_), 11);
  context_->record->model_code = 151;
  EXPECT_EQ(RuleFifthTrayPaper(context_), 11);
}

}  // namespace
}  // namespace zema
