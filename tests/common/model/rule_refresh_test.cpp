// Condition lists of value rules, and the refresh of derived items after a tentative change.
#include <gtest/gtest.h>

#include "image_context_fixture.h"
#include "items/selectable_values.h"
#include "model/rule_eval.h"
#include "winsim/devmode.h"

namespace zema {
namespace {

class RuleRefreshTest : public testing::ImageContextTest {};

// The rows sit on the edges of the ranges. Codes 10014 to 10109 map with one offset, 9768, so
// 10045 gives 277 and 10046 gives 278. The upper block changes offset in the middle: 10321 gives
// 445, but 10322 gives 481. Codes just outside a range give 0, meaning no item.
TEST_F(RuleRefreshTest, ConditionCodesNameItemsInFiveRanges) {
  const struct {
    int code;
    int item;
  } cases[] = {{10013, 0}, {10014, 246}, {10045, 277}, {10046, 278}, {10109, 341}, {10110, 0},
               {10289, 0}, {10290, 414}, {10321, 445}, {10322, 481}, {10353, 512}, {10354, 0}};
  for (const auto& c : cases) EXPECT_EQ(RuleConditionCodeItem(c.code), c.item) << c.code;
}

// Entries joined by Link bit 1 must hold together; groups that end with Link 0 are alternatives;
// a failing entry whose Link is neither fails the whole list.
TEST_F(RuleRefreshTest, ConditionListsJoinEntriesAndGroups) {
  // Each entry built below asks for the value 1, so with these two settings code 10014 holds and
  // code 10015 fails.
  Set(246, 1);  // code 10014
  Set(247, 0);  // code 10015
  constexpr uint32_t kHolds = 10014, kFails = 10015, kNoItem = 9999;
  struct Row {
    uint32_t code, link;
  };
  struct Case {
    const char* what;
    std::vector<Row> rows;
    int result;
  } cases[] = {
      {"empty list", {}, TRUE},
      {"one entry that holds", {{kHolds, 0}}, TRUE},
      {"one entry that fails", {{kFails, 0}}, FALSE},
      {"codes of no item are passed over", {{kNoItem, 0}, {kNoItem, 2}}, TRUE},
      {"a failing entry after a code of no item", {{kNoItem, 0}, {kFails, 0}}, FALSE},
      {"joined: holds and fails", {{kHolds, 2}, {kFails, 0}}, FALSE},
      {"joined: fails and holds", {{kFails, 2}, {kHolds, 0}}, FALSE},
      {"joined: both hold", {{kHolds, 2}, {kHolds, 0}}, TRUE},
      {"alternatives: the first holds", {{kHolds, 0}, {kFails, 0}}, TRUE},
      {"alternatives: the second holds", {{kFails, 0}, {kHolds, 0}}, TRUE},
      {"alternatives: neither holds", {{kFails, 0}, {kFails, 0}}, FALSE},
      {"a failing entry with Link 1", {{kFails, 1}, {kHolds, 0}}, FALSE},
      {"a holding entry with Link 1, then a failing one", {{kHolds, 1}, {kFails, 0}}, FALSE},
      {"a holding entry with Link 1, then a holding one", {{kHolds, 1}, {kHolds, 0}}, TRUE},
  };
  for (const auto& c : cases) {
    // The vector gets its full size first because the entries point at each other; growing it
    // later would move them and leave the links dangling.
    std::vector<SettingLink> entries(c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      // Every entry links to the one after it and the last to null, which ends the list. The final
      // 1 is the value the condition asks for.
      entries[i] = {i + 1 < c.rows.size() ? &entries[i + 1] : nullptr, c.rows[i].link,
                    static_cast<uint16_t>(c.rows[i].code), 1};
    }
    EXPECT_EQ(RuleEvalConditionList(context_, entries.empty() ? nullptr : entries.data()), c.result == TRUE)
        << c.what;
  }
}

TEST_F(RuleRefreshTest, RefreshingDerivedItemsRunsEveryItemsTransactions) {
  UseText(
      "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n*NumericValue: \"1 1 1 999 1 10\"\n*CloseUI\n"
      "*Judge 1=Many: ZPD_IDC_PRESET_EDIT_COPIES > 4\n"
      "*Action 1=One: { { ZPD_IDC_PRESET_EDIT_COPIES 1 } }\n"
      "*Transact 1=Fix: { { Many One } }\n"
      "*Exclusive: { { ZPD_IDC_PRESET_EDIT_COPIES NULL NULL NULL NULL Fix NULL NULL } }\n"
      // An item above the header's slot tables, whose node only the node list holds.
      "*OpenUI *ZPD_IDC_HIDDEN_FUNC: Numeric\n*NumericValue: 7 \"1 1 1 999 1 1\"\n*CloseUI\n"
      "*Judge 2=Big: ZPD_IDC_HIDDEN_FUNC > 4\n"
      "*Action 2=Small: { { ZPD_IDC_HIDDEN_FUNC 2 } }\n"
      "*Transact 2=Shrink: { { Big Small } }\n"
      "*Exclusive: { { ZPD_IDC_HIDDEN_FUNC NULL NULL NULL NULL Shrink NULL NULL } }\n");
  const int copies = ModelLookupSymbol("ZPD_IDC_PRESET_EDIT_COPIES")->item_id;
  const int hidden = ModelLookupSymbol("ZPD_IDC_HIDDEN_FUNC")->item_id;
  // Makes sure the second item really lies above the slot tables, so that its refresh depends on
  // the node list.
  ASSERT_GT(hidden, 1630);
  ASSERT_NE(ItemFind(context_, hidden), nullptr);
  Set(hidden, 9);
  ASSERT_NE(context_->working_devmode, nullptr);
  const size_t fields = offsetof(DEVMODEW, dmFields);
  // Cleared so that a print quality bit left from the setup cannot satisfy the check after the
  // refresh.
  WriteField<DWORD>(context_->working_devmode, fields, 0);
  Set(copies, 9);
  EXPECT_EQ(ItemRefreshDerived(context_), 0);
  // Both items started at 9, which is above 4, so each one's own transaction fired: copies went to
  // 1 and the hidden item to 2.
  EXPECT_EQ(ItemGetValue(context_, copies, nullptr), 1);
  EXPECT_EQ(ItemGetValue(context_, hidden, nullptr), 2);
  EXPECT_EQ(ReadField<DWORD>(context_->working_devmode, fields) & DM_PRINTQUALITY, DWORD{DM_PRINTQUALITY});
  // Values that no condition objects to stay.
  Set(copies, 3);
  // With copies at 3 the condition "> 4" fails, so a second refresh must leave the value alone.
  ItemRefreshDerived(context_);
  EXPECT_EQ(ItemGetValue(context_, copies, nullptr), 3);
}

}  // namespace
}  // namespace zema
