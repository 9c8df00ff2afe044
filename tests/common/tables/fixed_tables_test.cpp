// Counts, sample rows and lookups of the fixed tables beside the template.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "context/context_basic.h"
#include "context/driver_context.h"
#include "items/item_ids.h"
#include "tables/fixed_tables.h"
#include "tables/keyword_options.h"
#include "library/switches.h"
#include "items/item_access.h"

namespace {

// Pins row counts, sample rows and lookups of the fixed tables, so that a dropped, added or
// shifted row shows up. Many of the tables end in a marker row instead of carrying a count;
// RowsBefore counts the rows ahead of it, and the caller's predicate says which field marks the
// end. It has no upper bound, so the marker row must exist. Tests that depend on item values
// create a context from the template, set the items, ask, and destroy the context again.
template <class Row, class End>
int RowsBefore(const Row* rows, End is_end) {
  int n = 0;
  while (!is_end(rows[n])) ++n;
  return n;
}

TEST(LockActions, OneRowPerActionIdButOne) {
  const zema::LockActionRow* rows = zema::ModelGetItemActionTable();
  const int count = RowsBefore(rows, [](const zema::LockActionRow& r) { return r.action == 0; });
  // The ids 10000 to 11995 are 1996 numbers; 11922 has no row, which leaves 1995.
  ASSERT_EQ(count, 1995);
  EXPECT_EQ(rows[0].action, 10000);
  EXPECT_EQ(rows[0].item, 35);
  EXPECT_EQ(rows[2].item, 37);
  EXPECT_EQ(rows[count - 3].action, 11993);
  EXPECT_EQ(rows[count - 3].item, 714);
  EXPECT_EQ(rows[count - 1].action, 11995);
  EXPECT_EQ(rows[count - 1].item, 232);
  for (int i = 1; i < count; ++i) {
    // Strictly rising ids rule out duplicates. Together with the count and the two ends, this
    // makes 11922 the one gap, so a new action has to be inserted in order.
    EXPECT_GT(rows[i].action, rows[i - 1].action);
    EXPECT_NE(rows[i].action, 11922);
    // Each row has to name an item that can be found without a context.
    EXPECT_NE(zema::ItemFind(nullptr, rows[i].item), nullptr) << rows[i].action;
  }
}

TEST(BuiltinValues, RowsAndMembership) {
  const zema::BuiltinValueRow* rows = zema::ModelGetBuiltinValueTable();
  EXPECT_EQ(RowsBefore(rows, [](const zema::BuiltinValueRow& r) { return r.item == 0; }), 274);
  EXPECT_EQ(rows[0].item, 8);
  const zema::BuiltinValueRow* actions = zema::ModelFindBuiltinValueList(zema::item::wdmBuiltInFunc);
  ASSERT_NE(actions, nullptr);
  // The groups add up to 2066 values. The largest, 1996, is as long as the whole range 10000 to
  // 11995, one more than the lock action table has rows.
  EXPECT_EQ(actions->count, 4u + 25 + 6 + 1 + 32 + 2 + 1996);
  struct {
    int item;
    std::int32_t value;
    bool builtin;
  } cases[] = {{8, 256, true},  {8, 516, false}, {1050, 11995, true}, {1050, 12000, false},
               {10238, 0, true}, {1598, 1040, true}, {7, 0, false},   {12, 0, false}};
  for (const auto& c : cases) EXPECT_EQ(zema::ItemIsBuiltinValue(c.item, c.value), c.builtin) << c.item;
  EXPECT_FALSE(zema::ModelIsInValueList(nullptr, 0));
}

TEST(FixedLists, IndexesZeroToTwelve) {
  int count = 0;
  zema::ModelGetFixedListTable(&count);
  EXPECT_EQ(count, 13);
  EXPECT_EQ(zema::ModelGetFixedList(7)->count, 128u);
  EXPECT_TRUE(zema::ModelIsInFixedList(7, 10353));
  EXPECT_FALSE(zema::ModelIsInFixedList(7, 10110));
  EXPECT_TRUE(zema::ModelIsInFixedList(12, 20));
  EXPECT_EQ(zema::ModelGetFixedList(13), nullptr);
  EXPECT_EQ(zema::ModelGetFixedList(-1), nullptr);
  // Index 13 is one past the last list, so there is no list to search and even 0 is not a member.
  for (std::int32_t v : {0, 1, 20, 10004}) EXPECT_FALSE(zema::ModelIsInFixedList(13, v));
}

// The selector chooses the column a code is looked up in: 31 is listed under 64 but not under 32,
// and 32 the other way round. The code -1 is refused in both.
TEST(Finishers, CodesByColumn) {
  struct {
    int code;
    int selector;
    bool listed;
  } cases[] = {{32, 32, true},  {31, 32, false}, {31, 64, true},  {32, 64, false},
               {5, 32, true},   {-1, 64, false}, {-1, 32, false}, {45, 32, true}, {44, 64, true}};
  for (const auto& c : cases) EXPECT_EQ(zema::ModelIsFinisherCode(c.code, c.selector), c.listed) << c.code;
}

TEST(Finishers, TheFirstInstalledFinisherOrTheEndRow) {
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  // With nothing installed the lookup returns the end row, not null. Its fields can be read, but a
  // caller has to compare item with -1 to tell that no finisher was found.
  const zema::FinisherRow* none = zema::ModelFindInstalledFinisher(context);
  EXPECT_EQ(none->item, -1);
  EXPECT_EQ(none->code_a, 0);
  EXPECT_EQ(none->code_b, 0);
  zema::ItemSetValue(context, zema::item::zdmOutputOption2TypeFin50, 1);
  zema::ItemSetValue(context, zema::item::zdmOutputOptionTypeFinBF, 1);
  // Two finishers are installed now, and the lookup still answers with a single row.
  const zema::FinisherRow* found = zema::ModelFindInstalledFinisher(context);
  EXPECT_EQ(found->item, 10059);
  EXPECT_EQ(found->code_b, 34);
  zema::ContextDestroyFromTemplate(context);
}

TEST(FixedTables, SampleRows) {
  const zema::CustomMediaRow* media = zema::ModelGetCustomMediaTable();
  EXPECT_EQ(RowsBefore(media, [](const zema::CustomMediaRow& r) { return r.slot == 0; }), 16);
  EXPECT_EQ(media[15].label, 13723);
  // In the last of the 16 rows the three items lie 16 apart: 1598, 1614 and 1630.
  EXPECT_EQ(media[15].base_item, 1598);
  EXPECT_EQ(media[15].name_item, 1614);
  EXPECT_EQ(media[15].charset_item, 1630);

  const zema::ResolutionRow* res = zema::ModelGetResolutionTable();
  EXPECT_EQ(RowsBefore(res, [](const zema::ResolutionRow& r) { return r.code == 0; }), 18);
  EXPECT_EQ(res[0].code, 6);
  EXPECT_EQ(res[0].x_dpi, 200);
  // Codes 6 to 23 are 23 - 6 + 1 = 18 numbers, as many as the table has rows.
  EXPECT_EQ(res[17].code, 23);

  int nup_count = 0;
  const zema::NupRow* nup = zema::ModelGetNupTable(&nup_count);
  EXPECT_EQ(nup_count, 5);
  EXPECT_EQ(nup[4].pages, 16);

  EXPECT_EQ(zema::ModelGetItemControlCount(), 11);
  EXPECT_EQ(zema::ModelGetItemControlTable()[10].control_id, 2001);
  EXPECT_EQ(zema::ModelGetTrayAliasTable()->value, 0);
  EXPECT_EQ(zema::ModelGetAdjustRangeTable()->item, 0);
  EXPECT_EQ(zema::ModelGetFuncListTable(65)[3].item, 10035u);
  EXPECT_EQ(zema::ModelGetFuncListTableEx(65)->label, 0);
  EXPECT_EQ(zema::ModelGetOutputHotspotsEx(0)->value, 0);
  EXPECT_EQ(zema::ModelGetBidiOptionTable(0)[5].item, 10034);

  const zema::LanguageRow* languages = zema::ModelGetLanguageTable();
  EXPECT_EQ(RowsBefore(languages, [](const zema::LanguageRow& r) { return r.code == nullptr; }), 21);
  EXPECT_EQ(std::u16string(languages[16].code), u"ct");
  // Index 21 is the end row itself. Its code is null but its number is 0xFFFF, so a walk has to
  // stop on the code and not wait for a zero number.
  EXPECT_EQ(languages[21].number, 0xFFFF);

  const zema::CustomSizeLimitRow* limits = zema::ModelGetCustomSizeLimits();
  EXPECT_EQ(RowsBefore(limits, [](const zema::CustomSizeLimitRow& r) { return r.source == 0; }), 6);
  EXPECT_EQ(limits[4].inch[1], 12144);
}

TEST(FixedTables, PrinterReportMaps) {
  auto count = [](const zema::BidiMapRow* rows) {
    return RowsBefore(rows, [](const zema::BidiMapRow& r) { return r.value == 0; });
  };
  EXPECT_EQ(count(zema::ModelGetBidiPaperTable()), 62);
  EXPECT_EQ(count(zema::ModelGetBidiPaperRotatedTable()), 37);
  EXPECT_EQ(count(zema::ModelGetBidiMediaTable()), 65);
  EXPECT_EQ(count(zema::ModelGetBidiTrayBinFallback()), 15);
  EXPECT_EQ(count(zema::ModelGetBidiTrayBinTable()), 5);
  const zema::BidiMapRow* lock = zema::ModelGetBidiTrayLockFallback();
  EXPECT_EQ(count(lock), 15);
  // Index 12 is the thirteenth row, and its value is 10239 + 13 = 10252.
  EXPECT_EQ(lock[12].value, 10239 + 13);
  EXPECT_EQ(lock[12].printer_id, 70u);
  EXPECT_EQ(zema::ModelGetBidiTrayFieldFallback()[14].value, 10142);
  // Index 61 is the last of the 62 rows counted above, so a row lost or added before it moves this
  // one.
  EXPECT_EQ(zema::ModelGetBidiPaperTable()[61].value, 562);
  EXPECT_EQ(zema::ModelGetBidiPaperTable()[61].printer_id, 284u);
}

TEST(FixedTables, SmallAnswers) {
  EXPECT_STREQ(zema::ModelGetDefaultOtherText(0), "A203010007D03660");
  EXPECT_STREQ(zema::ModelGetDefaultOtherText(0x100), "A203010007D03660");  // only the low byte counts
  EXPECT_STREQ(zema::ModelGetDefaultOtherText(1), "a202010407d05160");
  for (int id : {132, 133, 134, 142, 137, 138, 12, 145}) EXPECT_TRUE(zema::ModelIsListedBidiOption(id)) << id;
  // 135 lies between listed ids such as 134 and 137, so membership cannot be tested as a range.
  EXPECT_FALSE(zema::ModelIsListedBidiOption(135));
  EXPECT_FALSE(zema::PageSubDialogMarksChanged(1020));
  EXPECT_FALSE(zema::PageSubDialogMarksChanged(1025));
  // 1021 marks a change although 1020 and 1025 on either side of it do not.
  EXPECT_TRUE(zema::PageSubDialogMarksChanged(1021));
  EXPECT_EQ(zema::ModelGetForcedPrintQuality(nullptr), 0);
  EXPECT_FALSE(zema::ModelIsFeedListPaper(nullptr, 12));  // large automatic output reads after a separator
}

TEST(KeywordOptions, RowsValuesAndChains) {
  const zema::ItemValueRuleTable* table = zema::ModelGetOptionTable(nullptr);
  ASSERT_EQ(zema::ModelGetOptionTableCount(nullptr), 34);
  const zema::ItemValueRule& outbin = table->rows[1];
  EXPECT_STREQ(outbin.keyword, "OUTBIN");
  ASSERT_EQ(zema::ModelGetOptionValueCount(outbin.values), 4);
  // The conditions of a value form a chain through next. The first chain starts with connective 1
  // and goes on with 0, the second starts with 0, so swapped chains or connectives show up here.
  const zema::SettingLink* first_lower = outbin.values->values[1].requires_;
  const zema::SettingLink* second_lower = outbin.values->values[2].requires_;
  EXPECT_EQ(first_lower->connective, 1u);
  EXPECT_EQ(first_lower->next->connective, 0u);
  EXPECT_EQ(second_lower->connective, 0u);
  EXPECT_EQ(second_lower->next->item, 10296);
  EXPECT_EQ(outbin.values->values[3].flags, zema::kOptionValueRepeat);

  const zema::ItemValueRule& paper = table->rows[19];
  EXPECT_EQ(paper.item, 46);
  EXPECT_EQ(zema::ModelGetOptionValueCount(paper.values), 26);
  EXPECT_EQ(paper.values->values[15].value, 448);

  const zema::ItemValueRule& nup = table->rows[26];
  EXPECT_EQ(zema::ModelGetOptionValueCount(nup.values), 16);
  EXPECT_EQ(nup.values->values[15].flags, zema::kOptionValueOff);
  // What a value implies is a chain as well: the first link carries the value 2, and the next one
  // names item 56.
  EXPECT_EQ(nup.values->values[3].implies->value, 2);
  EXPECT_EQ(nup.values->values[3].implies->next->item, 56);

  EXPECT_EQ(table->rows[3].values, nullptr);  // MEMORYSIZE takes a value
  EXPECT_EQ(zema::ModelGetOptionValueCount(table->rows[22].values), 0);
  EXPECT_STREQ(table->rows[33].keyword, "COLORSELECT");
  // A list that belongs to no table counts as 0 values, whatever its own first field says.
  const zema::OptionValueList stranger = {3, nullptr};
  EXPECT_EQ(zema::ModelGetOptionValueCount(&stranger), 0);
}

TEST(LibrarySwitches, DefaultBalanceMacro) {
  // Resolutions 600 and 200 give macro 17, 1200 and 150 give 18. With the lock or the user macro
  // set to 1, the 5 stored beforehand stays, even at 1200, which would otherwise give 18. As 5 is
  // neither default, it shows whether the call wrote anything.
  struct {
    zema::ItemValue locked;
    zema::ItemValue user_macro;
    int resolution;
    zema::ItemValue macro;
  } cases[] = {{0, 0, 600, 17}, {0, 0, 200, 17}, {0, 0, 1200, 18}, {0, 0, 150, 18},
               {1, 0, 1200, 5},  {0, 1, 1200, 5}};
  for (const auto& c : cases) {
    zema::DriverContext* context = zema::ContextCreateFromTemplate();
    zema::ItemSetValue(context, zema::item::zdmBalanceMacro, 5);
    zema::ItemSetValue(context, zema::item::zdmLock000InfoBitResolution, c.locked);
    zema::ItemSetValue(context, zema::item::zdmUseUserMacro, c.user_macro);
    zema::ModelSetDefaultBalanceMacro(c.resolution, context);
    EXPECT_EQ(zema::ItemGetValue(context, zema::item::zdmBalanceMacro, nullptr), c.macro) << c.resolution;
    zema::ContextDestroyFromTemplate(context);
  }
  EXPECT_EQ(zema::ModelUsesCommonFeatures(), 1);
  EXPECT_EQ(zema::ModelUsesUserCodeStore(), 0);
}

TEST(LibrarySwitches, DefaultOtherTextFollowsTheDriverType) {
  zema::DriverContext* context = zema::ContextCreateFromTemplate();
  zema::ItemSetValue(context, zema::item::zdmDriverType, 1);
  zema::ModelSetDefaultOtherText(context);
  zema::ModelItem* other = nullptr;
  // The value of this item is the address of its text, hence the cast back to a character pointer.
  // The call also hands out the item, whose state is checked below.
  const auto* bytes = reinterpret_cast<const char*>(zema::ItemGetValue(context, zema::item::zdmOther, &other));
  EXPECT_STREQ(bytes, "a202010407d05160");
  // Setting the default has to mark the item as changed, not just replace its text.
  EXPECT_EQ(other->state & zema::kItemStateChangedMask, 1u);
  zema::ContextDestroyFromTemplate(context);
}

}  // namespace
