/*
 * Checks which values of an item may be chosen, given the other settings and the administrator's
 * locks. The tests set items in the shared context, then ask for the whole list, for a yes or no,
 * or for the verdict on a single rule and option. Conditions are linked lists of settings,
 * evaluated either by code or by direct item number. The last test goes further and tries values
 * on the devmode, which must read as before afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "context_fixture.h"
#include "items/item_ids.h"
#include "items/selectable_values.h"
#include "winsim/testing.h"

namespace zema {
namespace {

class Selectable : public testing::ItemContextTest {
 protected:
  std::vector<std::int64_t> Values(int item) {
    std::int64_t buffer[32] = {};
    int count = -1;
    // A non-void function cannot use the ASSERT macros, so a failed call is reported here and the
    // function carries on. Result 0 means that the list fitted into the 32 slots.
    EXPECT_EQ(ItemGetSelectableValues(context_, item, 32, buffer, &count), 0) << item;
    return std::vector<std::int64_t>(buffer, buffer + count);
  }
  winsim::testing::TestMachine machine_;
};

using List = std::vector<std::int64_t>;

TEST_F(Selectable, ValuesUnderRequirementsAndAdministratorLocks) {
  // Lists are compared in order. A lock needs its bit as well as its value: 10419 with 1236 at 287
  // leaves just 287, while a locked value the list lacks, 999, pins nothing. Adding 10422 to 10421
  // widens the N-up choice from four layouts to fifteen, still without 0.
  struct Case {
    const char* what;
    std::vector<std::pair<int, ItemValue>> settings;
    int item;
    List values;
  } cases[] = {
      {"sort type, no locks", {}, 119, {1, 6, 0}},
      {"trays: the cut tray needs its unit", {{10035, 0}}, 13, {7, 287, 288, 4}},
      {"trays with the cut tray", {{10035, 1}}, 13, {7, 287, 288, 295, 4}},
      {"tray lock pins the locked tray", {{10419, 1}, {1236, 287}, {10035, 0}}, 13, {287}},
      {"tray lock bit off: the locked tray pins nothing", {{1236, 287}, {10035, 0}}, 13, {7, 287, 288, 4}},
      {"media lock bit off", {{item::wdmLock002Info, 300}}, item::zdmMediaType, {300, 301, 1, 260, 263, 294}},
      {"media lock pins",
       {{item::zdmLock000InfoBitMedia, 1}, {item::wdmLock002Info, 260}},
       item::zdmMediaType,
       {260}},
      {"tray lock on a tray the list lacks", {{10419, 1}, {1236, 999}, {10035, 0}}, 13, {7, 287, 288, 4}},
      {"N-up kind lock: the layouts of the locked kind, never off",
       {{10421, 1}, {1238, 2}},
       92,
       {33, 37, 34, 38}},
      {"lock of every N-up kind: all but off", {{10421, 1}, {10422, 1}, {1238, 2}}, 92,
       {1, 2, 3, 33, 37, 34, 38, 65, 69, 66, 70, 97, 101, 98, 102}},
      {"N-up lock bit off: every value", {{1238, 2}}, 92,
       {1, 2, 3, 33, 37, 34, 38, 65, 69, 66, 70, 97, 101, 98, 102, 0}},
      {"enclosure needs N-up on", {{56, 0}}, 93, {}},
      {"item without a row", {}, 27, {}},
  };
  for (const auto& c : cases) {
    // Only the lock bits are reset between rows. Other items, such as 1236 or 10035, keep the
    // previous row's value, so a row that depends on one must set it itself.
    for (int bit = 10418; bit <= 10433; ++bit) ItemSetValue(context_, bit, 0);
    for (const auto& [item, value] : c.settings) ItemSetValue(context_, item, value);
    EXPECT_EQ(Values(c.item), c.values) << c.what;
  }
}

TEST_F(Selectable, TheFilteredFormCountsOnlyValuesOtherThanOff) {
  EXPECT_TRUE(ItemHasSelectableValues(context_, item::zdmSortType));
  EXPECT_FALSE(ItemHasSelectableValues(context_, item::dmICMMethod));
  // A list whose only selectable value is "off": the enclosure needs N-up on, OFF too.
  ItemSetValue(context_, item::zdmFuncSelectNup, 1);
  EXPECT_TRUE(ItemHasSelectableValues(context_, item::zdmNUPLine));
}

TEST_F(Selectable, BufferProtocol) {
  std::int64_t buffer[3] = {-1, -1, -1};
  int count = -1;
  // Result 1 means the buffer is too small: count reports the size needed and the buffer is
  // untouched. A null buffer of size 0 therefore works as a size query.
  EXPECT_EQ(ItemGetSelectableValues(context_, item::zdmSortType, 2, buffer, &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(buffer[0], -1);  // nothing copied
  EXPECT_EQ(ItemGetSelectableValues(context_, item::zdmSortType, 0, nullptr, &count), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ItemGetSelectableValues(context_, item::zdmSortType, 3, buffer, &count), 0);
  EXPECT_EQ(List(buffer, buffer + 3), (List{1, 6, 0}));
  winsim::testing::InjectFault("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  // The same call succeeded just before, so the failed allocation alone causes the -1, and count
  // is reset to 0 instead of keeping 3.
  EXPECT_EQ(ItemGetSelectableValues(context_, item::zdmSortType, 3, buffer, &count), -1);
  EXPECT_EQ(count, 0);
  winsim::testing::ClearFaults();
}

TEST_F(Selectable, LockTableRows) {
  // A shorter table must stop the test here, because rows[7] is read below.
  ASSERT_EQ(LockGetItemTableCount(), 8);
  const LockItemRow* rows = LockGetItemTable();
  EXPECT_EQ(rows[0].item, 13);
  EXPECT_EQ(rows[3].item, 0);
  EXPECT_EQ(rows[3].lock_bit_item, 10422);
  EXPECT_EQ(rows[7].locked_value_item, 1243);
}

// Entries {next, connective, code, value}; codes 10014.. name items 246.. .
TEST_F(Selectable, ConditionListsWalkTheirConnectives) {
  ItemSetValue(context_, item::zdmInOptionSupportDuplex, 1);  // code 10014
  ItemSetValue(context_, item::zdmInOptionSupport1, 0);       // code 10015
  // Lists are built from the tail, since an entry takes the address of the one after it. The holds
  // entries expect 1 where the item is 1; the fails entries expect 1 where it is 0.
  const SettingLink holds_last = {nullptr, 0, 10014, 1};
  const SettingLink fails_last = {nullptr, 0, 10015, 1};
  const SettingLink holds_and_holds = {&holds_last, 2, 10014, 1};
  const SettingLink holds_and_fails = {&fails_last, 2, 10014, 1};
  const SettingLink fails_and_holds = {&holds_last, 2, 10015, 1};
  const SettingLink holds_then_fails = {&fails_last, 1, 10014, 1};
  // A skipped entry counts neither for nor against: alone it leaves the list true, like an empty
  // one, and a failing entry after it still decides.
  const SettingLink unknown_code = {nullptr, 0, 9999, 1};
  const SettingLink unknown_then_fails = {&fails_last, 0, 9999, 1};
  const struct {
    const char* what;
    const SettingLink* list;
    bool holds;
  } cases[] = {
      {"empty", nullptr, true},
      {"one holding entry", &holds_last, true},
      {"one failing entry", &fails_last, false},
      {"bit 1 joins both: both hold", &holds_and_holds, true},
      {"bit 1 joins both: the second fails", &holds_and_fails, false},
      {"bit 1 joins both: the first fails", &fails_and_holds, false},
      {"connective 1 goes on to the next", &holds_then_fails, false},
      {"a code in no range is passed over", &unknown_code, true},
      {"passed over, then a failing entry", &unknown_then_fails, false},
  };
  for (const auto& c : cases) EXPECT_EQ(RuleEvalConditionList(context_, c.list), c.holds) << c.what;
  // Requirement lists name their items directly.
  const SettingLink direct = {nullptr, 0, 246, 1};
  // Both calls answer true by different routes: this one compares item 246 with 1, the next never
  // looks at the item.
  EXPECT_TRUE(ItemValueRequirementsHold(context_, &direct));
  EXPECT_TRUE(RuleEvalConditionList(context_, &direct));  // 246 is no code: passed over
}

// A rule of kind bit 3 tries each value on the devmode and puts the devmode back.
TEST_F(Selectable, ATriedValueIsSelectableWhenTheSettingsItImpliesStillStand) {
  ItemSetValue(context_, item::zdmScaleType, 1);  // the vertical scale follows the horizontal one
  ItemSetValue(context_, item::zdmScaleH, 100);
  ItemSetValue(context_, item::zdmScaleV, 100);
  // Order decides the outcome. Horizontal 50 first drags the vertical scale to 50, then 70 is
  // written, and both settings stand. With vertical 70 first, the later horizontal 50 pulls it
  // back to 50, so the 70 no longer holds and the option is refused.
  const SettingLink vertical_last = {nullptr, 0, 90, 70};
  const SettingLink horizontal_first = {&vertical_last, 1, 89, 50};
  const SettingLink horizontal_last = {nullptr, 0, 89, 50};
  const SettingLink vertical_first = {&horizontal_last, 1, 90, 70};
  const OptionValue stands = {0, 1, "A", &horizontal_first, nullptr, {0, 0}};
  const OptionValue overwritten = {0, 2, "B", &vertical_first, nullptr, {0, 0}};
  const ItemValueRule rule = {88, 0, 1 | 8, kRuleUseDocument, 1, "TRY", 0, nullptr, nullptr};
  EXPECT_TRUE(ItemIsOptionSelectable(context_, &rule, &stands));
  EXPECT_FALSE(ItemIsOptionSelectable(context_, &rule, &overwritten));
  // Both trials changed the scales, so reading 100 again shows that the devmode was restored after
  // the accepted option as well as the refused one.
  EXPECT_EQ(ItemGetValue(context_, item::zdmScaleCentering, nullptr), 0);
  EXPECT_EQ(ItemGetValue(context_, item::zdmScaleH, nullptr), 100);
  EXPECT_EQ(ItemGetValue(context_, item::zdmScaleV, nullptr), 100);
}

}  // namespace
}  // namespace zema
