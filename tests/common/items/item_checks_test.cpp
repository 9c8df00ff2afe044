/*
 * Exercises how item values are judged and repaired against a loaded model, and how built-in rules
 * take over where the model has no say. A test with a context loads a model text, sets switches
 * and item values, then calls a check, ItemValidateValue or DevmodeFallbackPass. Checks are
 * compared by result code, repairs by reading the item back. The switches must be set before the
 * call, because the model's judges read them to hide or disable options.
 */
#include <gtest/gtest.h>

#include "../model/image_context_fixture.h"
#include "items/item_ids.h"
#include "library/core_variant.h"
#include "items/builtin_items.h"
#include "items/field_checks.h"
#include "items/item_checks.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace item_checks_test {

using testing::Option;

// Output bin 53 (stored 0, 2, 13), print type 209 (stored 0, 8), duplex 58 with its type 94,
// the scales 89 and 90, copies 12 and the preset number 37 as a range that takes only 0.
// Switches 10056 (upper bin) and 10070 (hard disk) hide and disable options.
constexpr char kModel[] =
    "*OpenUI *ZPD_OptionUpperBin: Boolean\n*DefaultZPD_OptionUpperBin: False\n*CloseUI\n"
    "*OpenUI *ZPD_OptionHDD: Boolean\n*DefaultZPD_OptionHDD: False\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_CHOICE_OUTPUT: PickOne\n"
    "*DefaultZPD_IDC_PRESET_CHOICE_OUTPUT: IDS_OUTPUT_DEFAULT\n"
    "*ZPD_IDC_PRESET_CHOICE_OUTPUT IDS_OUTPUT_DEFAULT: \"Default\"\n"
    "*ZPD_IDC_PRESET_CHOICE_OUTPUT IDS_OUTPUT_STANDARD: \"Standard\"\n"
    "*ZPD_IDC_PRESET_CHOICE_OUTPUT IDS_OUTPUT_UPPERBIN: \"Upper\"\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_CHOICE_PRINTTYPE: PickOne\n"
    "*DefaultZPD_IDC_PRESET_CHOICE_PRINTTYPE: IDS_PRINTTYPE_NORMAL\n"
    "*ZPD_IDC_PRESET_CHOICE_PRINTTYPE IDS_PRINTTYPE_NORMAL: \"Normal\"\n"
    "*ZPD_IDC_PRESET_CHOICE_PRINTTYPE IDS_PRINTTYPE_HOLD: \"Hold\"\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_EDIT_CHOICE_DUPLEX: Boolean\n*DefaultZPD_IDC_EDIT_CHOICE_DUPLEX: False\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE: PickOne\n"
    "*DefaultZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE: IDB_E_DUP_L_P\n"
    "*ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE IDB_E_DUP_L_P: \"Long\"\n"
    "*ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE IDB_E_DUP_R_P: \"Right\"\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_EDIT_SCALE_H: Numeric\n*NumericValue: 0 \"0 100 20 400 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_EDIT_SCALE_V: Numeric\n*NumericValue: 0 \"0 100 20 400 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n*NumericValue: 0 \"0 1 1 999 0 0\"\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_ICONLIST: Numeric\n*NumericValue: 0 \"0 0 0 0 0 0\"\n*CloseUI\n"
    "*Judge 1=NoUpperBin: ZPD_OptionUpperBin == 0\n"
    "*Judge 2=NoHdd: ZPD_OptionHDD == 0\n"
    "*Item 1=OutputRules: { { IDS_OUTPUT_UPPERBIN NoUpperBin NULL NULL } }\n"
    "*Item 2=PrintTypeRules: { { IDS_PRINTTYPE_HOLD NULL NoHdd NULL } }\n"
    "*Item 3=DuplexRules: { { IDB_E_DUP_R_P NoUpperBin NULL NULL } }\n"
    "*Exclusive: {\n"
    "  { ZPD_IDC_PRESET_CHOICE_OUTPUT NULL NULL OutputRules NULL NULL NULL NULL }\n"
    "  { ZPD_IDC_PRESET_CHOICE_PRINTTYPE NULL NULL PrintTypeRules NULL NULL NULL NULL }\n"
    "  { ZPD_IDC_EDIT_CHOICE_DUPLEX_TYPE NULL NULL DuplexRules NULL NULL NULL NULL }\n"
    "  { ZPD_IDC_EDIT_CHOICE_DUPLEX NULL NoHdd NULL NULL NULL NULL NULL }\n"
    "}\n";

// SetUp runs before each test, so test bodies can set switches and items of kModel at once.
class ItemChecks : public testing::ImageContextTest {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    UseText(kModel);
  }
  // Gets the stored form of an option by writing it through SetUi and reading the item back, so
  // the tests need not spell out the numbers. The write stays: the item holds that option until
  // something else is set.
  std::int32_t Stored(int item, const char* option) {
    SetUi(item, Option(option));
    return static_cast<std::int32_t>(ItemGetValue(context_, item, nullptr));
  }
};

TEST_F(ItemChecks, EveryResultCodeFromItsOwnCause) {
  // Judge 1 is true while 10056 is 0 and hides the upper bin through OutputRules; judge 2 is true
  // while 10070 is 0 and disables hold through PrintTypeRules.
  Set(10056, 0);  // upper bin hidden
  Set(10070, 0);  // hold disabled
  const std::int32_t upper = Stored(53, "IDS_OUTPUT_UPPERBIN");
  const std::int32_t hold = Stored(209, "IDS_PRINTTYPE_HOLD");
  // The two checks differ on options a rule blocks: the node check reports hidden and disabled as
  // such, while ItemCheckValue turns hidden into invalid and disabled into valid. An id without a
  // row, 1700, gets the same code as an item without a model symbol.
  struct Case {
    const char* what;
    int item;
    std::int32_t value;
    std::int32_t by_node;  // ItemCheckValueByNode; -1 where it is not asked
    std::int32_t check;    // ItemCheckValue
  } cases[] = {
      {"listed and shown", 53, 2, kCheckValid, kCheckValid},
      {"no value of the list", 53, 77, kCheckInvalid, kCheckInvalid},
      {"a value whose option the model lacks", 53, 15, kCheckInvalid, kCheckInvalid},
      {"hidden option", 53, upper, kCheckHidden, kCheckInvalid},
      {"disabled option", 209, hold, kCheckDisabled, kCheckValid},
      {"numeric in range", 12, 999, kCheckValid, kCheckValid},
      {"numeric above range", 12, 1000, kCheckInvalid, kCheckInvalid},
      {"no model symbol", 57, 1, -1, kCheckNoSymbol},
      {"no such item", 1700, 1, -1, kCheckNoSymbol},
      {"symbol without node", 15, 1, -1, kCheckNoNode},
  };
  for (const auto& c : cases) {
    // The last three cases have no node to pass, so only ItemCheckValue is asked.
    if (c.by_node >= 0) {
      EXPECT_EQ(ItemCheckValueByNode(ItemFind(context_, c.item), c.item, c.value, context_, Node(c.item)), c.by_node)
          << c.what;
    }
    EXPECT_EQ(ItemCheckValue(c.item, c.value, context_), c.check) << c.what;
  }
}

// The result is valid in all these cases, so a repair shows only in the value read back. In the
// numeric nodes the second to fourth numbers are default, minimum and maximum. The scales have
// 100, 20 and 400, so 401 becomes 400 with kMergeCommonImported but 100 without it. Copies has 1,
// 1 and 999, and 1000 goes to the default 1 even with that flag.
TEST_F(ItemChecks, ValidationRepairsByMergeFlags) {
  Set(10056, 0);
  const std::int32_t upper = Stored(53, "IDS_OUTPUT_UPPERBIN");
  struct Case {
    const char* what;
    int item;
    std::int32_t value;
    std::uint32_t flags;
    std::int32_t stored_after;
  } cases[] = {
      {"hidden value goes back to the default", 53, upper, 0, 0},
      {"hidden value kept on request", 53, upper, kMergeKeepHidden, upper},
      {"horizontal scale clamped to its maximum", 89, 401, kMergeCommonImported, 400},
      {"vertical scale clamped to its minimum", 90, 3, kMergeCommonImported, 20},
      {"another number goes back to its default", 12, 1000, kMergeCommonImported, 1},
      {"scale without the imported block gets its default", 89, 401, 0, 100},
  };
  for (const auto& c : cases) {
    Set(c.item, c.value);
    // Written in each round, zero included, so that one case's flags do not reach the next.
    ItemSetMergeFlags(context_, c.flags);
    EXPECT_EQ(ItemValidateValue(c.item, c.value, context_), kCheckValid) << c.what;
    EXPECT_EQ(ItemGetValue(context_, c.item, nullptr), c.stored_after) << c.what;
  }
}

// The model accepts only 0 for item 37, so none of these values passes its range. With 5 stored
// beforehand, 125, 511 and 118 end with 5, while 300 and -2 end with the default 0.
TEST_F(ItemChecks, ARejectedPresetNumberIsReadAsAPresetOption) {
  struct Case {
    std::int32_t value;
    std::int32_t stored_after;
  } cases[] = {{125, 5}, {0x1FF, 5}, {118, 5}, {300, 0}, {-2, 0}};
  for (const auto& c : cases) {
    Set(37, 5);
    EXPECT_EQ(ItemValidateValue(item::zdmPresetNo, c.value, context_), kCheckValid) << c.value;
    EXPECT_EQ(ItemGetValue(context_, item::zdmPresetNo, nullptr), c.stored_after) << c.value;
  }
}

// Option R_P stays hidden in all three rows; only the state of item 58 changes. With both at 1 the
// switch is on and enabled, and the hidden option is reported. Duplex 0 turns it off and hard disk
// 0 lets judge NoHdd disable it; either way the same value counts as valid.
TEST_F(ItemChecks, ADependentListTestsHiddenOptionsOnlyWhileItsSwitchIsOnShownAndEnabled) {
  Set(10056, 0);  // option R_P hidden
  const std::int32_t right = Stored(94, "IDB_E_DUP_R_P");
  struct Case {
    std::int32_t duplex;  // item 58
    std::int32_t hdd;     // 10070: without it the switch is disabled
    std::int32_t answer;
  } cases[] = {{1, 1, kCheckHidden}, {0, 1, kCheckValid}, {1, 0, kCheckValid}};
  for (const auto& c : cases) {
    Set(58, c.duplex);
    Set(10070, c.hdd);
    EXPECT_EQ(
        ItemCheckValueByNode(ItemFind(context_, item::zdmDuplexType), item::zdmDuplexType, right, context_, Node(94)),
        c.answer)
        << c.duplex << " " << c.hdd;
  }
}

TEST_F(ItemChecks, FieldChecksFallBackToBuiltInValuesWhereTheModelCannotJudge) {
  // dmColor (15) has a symbol but no node here; dmPaperSize has no fallback at all.
  EXPECT_TRUE(DevmodeCheckColor(2, context_));
  EXPECT_FALSE(DevmodeCheckColor(3, context_));
  EXPECT_FALSE(DevmodeCheckPaperSize(9, context_));
  EXPECT_TRUE(DevmodeCheckDefaultSource(15, context_));
  // The model judges where it can: copies is a range.
  Set(10070, 1);
  EXPECT_EQ(ItemCheckFieldValue(item::dmCopies, 999, context_), kCheckValid);
  EXPECT_EQ(ItemCheckFieldValue(item::dmCopies, 0, context_), kCheckInvalid);
  // A hidden option fails the simple check; a disabled one passes it.
  Set(10056, 0);
  Set(10070, 0);
  // Stored runs while the arguments are evaluated, so item 53 already holds the upper bin when the
  // check starts.
  EXPECT_EQ(ItemCheckFieldValue(item::zdmOutputTrayID, Stored(53, "IDS_OUTPUT_UPPERBIN"), context_), kCheckInvalid);
  EXPECT_EQ(ItemCheckFieldValue(item::zdmPrnMethod, Stored(209, "IDS_PRINTTYPE_HOLD"), context_), kCheckValid);
}

// The Ui variant gets invalid for 160 and 255, since the node's range takes only 0. Gr and Exc
// accept them by item id: 160 for the print macro, 255 for the colour mode. The neighbour 161
// fails in all three, so the exception does not open the range.
TEST_F(ItemChecks, TheOtherLibrariesAcceptTheirOwnMacroAndColourModeValues) {
  for (CoreVariant variant : {CoreVariant::Ui, CoreVariant::Gr, CoreVariant::Exc}) {
    SetCoreVariant(variant);
    const std::int32_t expected = variant == CoreVariant::Ui ? kCheckInvalid : kCheckValid;
    // The preset number's range (only 0) stands in for the items' nodes: the rule looks at the id.
    EXPECT_EQ(
        ItemCheckValueByNode(ItemFind(context_, item::zdmPresetNo), item::zdmUserPrintMacro, 160, context_, Node(37)),
        expected);
    EXPECT_EQ(ItemCheckValueByNode(ItemFind(context_, item::zdmPresetNo), item::zdmColorMode, 255, context_, Node(37)),
              expected);
    EXPECT_EQ(
        ItemCheckValueByNode(ItemFind(context_, item::zdmPresetNo), item::zdmUserPrintMacro, 161, context_, Node(37)),
        kCheckInvalid);
  }
}

// Kinds own separate blocks of codes: 1 and 3 fall in kind 1, 33 and 38 in kind 2. A code outside
// the blocks gives 0, as 4 does just past 3. The N-up validation test below expects the same
// mapping when it takes layout 37 as kind 2.
TEST(NupKinds, LayoutCodesNameTheirKind) {
  const struct {
    std::int32_t layout;
    int kind;
  } cases[] = {{1, 1},  {3, 1},      {33, 2},     {38, 2},   {65, 3},  {102, 4}, {32769, 9},
               {32771, 9}, {161, 10}, {164, 10},   {129, 11}, {130, 11}, {4, 0},  {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(ItemNupKindOfLayout(c.layout), c.kind) << c.layout;
}

// Ids must rise strictly, which rules out duplicates, and a lookup must return the address of the
// row itself. The ids have gaps: rows 0 to 583 run from 35 to 649, which is 615 ids for 584 rows,
// so 31 are skipped. An id with no row gives null.
TEST(BuiltinItems, TheTableCoversItsItemRangesInOrder) {
  const BuiltinItemRow* rows = BuiltinGetItemTable();
  int callbacks = 0, defaults_only = 0;
  for (int i = 0; i < kBuiltinItemRows; ++i) {
    if (rows[i].callback) ++callbacks;
    if (!rows[i].callback && rows[i].fallback != 0) ++defaults_only;
    if (i > 0) {
      EXPECT_LT(rows[i - 1].id, rows[i].id);
    }
    EXPECT_EQ(BuiltinFindItemRow(rows[i].id), &rows[i]);
  }
  EXPECT_EQ(callbacks, 164);
  EXPECT_EQ(defaults_only, 4);
  EXPECT_EQ(rows[0].id, 35);
  EXPECT_EQ(rows[583].id, 649);
  EXPECT_EQ(rows[kBuiltinItemRows - 1].id, 712);
  EXPECT_EQ(BuiltinFindItemRow(item::zdmHidden4Func1), nullptr);
}

// Loads no model of its own: each test calls UseText first, and the last one needs kNupModel
// instead of kModel.
class FallbackPass : public testing::ImageContextTest {};

// The two passes treat an acceptable value differently: gamma 9 becomes the default 5 in pass 1
// but survives pass 2, where 10, outside the range, goes back to 5. Some items do not follow this:
// switch 57 is written in both passes, and item 172 keeps its 7 even in pass 1.
TEST_F(FallbackPass, UnnamedItemsGetBuiltInDefaultsOrKeepValuesTheBuiltInsAccept) {
  UseText(kModel);
  struct Case {
    const char* what;
    int item;
    ItemValue before;
    int pass;
    ItemValue after;
  } cases[] = {
      {"switch written in pass 1", 57, 1, kPassModelDefaults, 0},
      {"switch written in pass 2 too", 57, 1, kPassCallerDevmode, 0},
      {"plane bit set by its default", 144, 0, kPassCallerDevmode, 1},
      {"gamma kept inside its range", 401, 9, kPassCallerDevmode, 9},
      {"gamma outside its range", 401, 10, kPassCallerDevmode, 5},
      {"gamma in pass 1", 401, 9, kPassModelDefaults, 5},
      {"brightness signed range", 140, -50, kPassCallerDevmode, -50},
      {"ICM type without listed value", 131, 99, kPassCallerDevmode, 0},
      {"locale left alone", 172, 7, kPassModelDefaults, 7},
      {"model code written", 35, 3, kPassModelDefaults, 65},
      {"model code of the template kept", 35, 65, kPassCallerDevmode, 65},
      {"skip count", 447, 0, kPassModelDefaults, 2},
      // Items the model judges: a value it refuses goes back to the model's default.
      {"scale outside the model's range", 89, 401, kPassCallerDevmode, 100},
      {"scale inside the model's range", 89, 250, kPassCallerDevmode, 250},
      {"output bin the list lacks", 53, 77, kPassModelDefaults, 0},
  };
  for (const auto& c : cases) {
    Set(c.item, c.before);
    DevmodeFallbackPass(context_, c.pass);
    EXPECT_EQ(ItemGetValue(context_, c.item, nullptr), c.after) << c.what;
  }
}

// The pass asks a node's rule only for the judgements its programs can give, the rule's own and
// its option rows': an option hidden or disabled by either is still found so, and a dependent
// list still asks the switch it follows.
TEST_F(FallbackPass, FindsHiddenAndDisabledOptionsByTheProgramsOfTheirRules) {
  UseText(kModel);
  const struct {
    int item;
    bool hidden, disabled;
  } programs[] = {{53, true, false}, {209, false, true}, {58, false, true}, {94, true, false}, {12, false, false}};
  for (const auto& p : programs) {
    // Only the node is passed, so the answer is what its rules could decide, not what the switches
    // decide now. Item 53 can be hidden because an OutputRules row names a judge in its hide
    // column, 58 can be disabled by its own Exclusive row, and 12 has no rule.
    const NodeJudgements can = ItemNodeJudgements(Node(p.item));
    EXPECT_EQ(can.hidden, p.hidden) << p.item;
    EXPECT_EQ(can.disabled, p.disabled) << p.item;
  }
  auto stored = [&](int item, const char* option) {
    SetUi(item, Option(option));
    return ItemGetValue(context_, item, nullptr);
  };
  const ItemValue upper = stored(53, "IDS_OUTPUT_UPPERBIN"), hold = stored(209, "IDS_PRINTTYPE_HOLD");
  const ItemValue right = stored(94, "IDB_E_DUP_R_P"), long_edge = stored(94, "IDB_E_DUP_L_P");
  struct Case {
    const char* what;
    int item;
    ItemValue before;
    ItemValue duplex, hdd;  // items 58 and 10070; the upper bin (10056) is off throughout
    ItemValue after;
  } cases[] = {
      {"an output bin its option row hides goes back to the default", 53, upper, 0, 0, 0},
      {"a print type its option row disables stays", 209, hold, 0, 0, hold},
      {"a duplex type hidden while duplex is on and enabled goes back", 94, right, 1, 1, long_edge},
      {"a duplex type hidden while its rule disables duplex stays", 94, right, 1, 0, right},
  };
  Set(10056, 0);
  for (const auto& c : cases) {
    // Both switches go in before the pass. In the third case item 58 is on and enabled, so the
    // hidden type goes back to the default; in the fourth, hard disk 0 disables 58 and the hidden
    // type stays.
    Set(58, c.duplex);
    Set(10070, c.hdd);
    Set(c.item, c.before);
    ItemSetMergeFlags(context_, 0);
    DevmodeFallbackPass(context_, kPassCallerDevmode);
    EXPECT_EQ(ItemGetValue(context_, c.item, nullptr), c.after) << c.what;
  }
}

// N-up on (56), the kind (91) and three portrait layouts (92); layout 2B is hidden while the
// upper-bin switch is off.
constexpr char kNupModel[] =
    "*OpenUI *ZPD_OptionUpperBin: Boolean\n*DefaultZPD_OptionUpperBin: False\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_EDIT_CHOICE_NUP: Boolean\n*DefaultZPD_IDC_EDIT_CHOICE_NUP: False\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_EDIT_CHOICE_NUP_TYPE: PickOne\n"
    "*DefaultZPD_IDC_EDIT_CHOICE_NUP_TYPE: IDB_E_LAY_2A_P\n"
    "*ZPD_IDC_EDIT_CHOICE_NUP_TYPE IDB_E_LAY_2A_P: \"2A\"\n"
    "*ZPD_IDC_EDIT_CHOICE_NUP_TYPE IDB_E_LAY_2B_P: \"2B\"\n"
    "*ZPD_IDC_EDIT_CHOICE_NUP_TYPE IDB_E_LAY_4C_P: \"4C\"\n"
    "*CloseUI\n"
    "*Judge 1=NoUpperBin: ZPD_OptionUpperBin == 0\n"
    "*Item 1=NupRules: { { IDB_E_LAY_2B_P NoUpperBin NULL NULL } }\n"
    "*Exclusive: {\n"
    "  { ZPD_IDC_EDIT_CHOICE_NUP_TYPE NULL NULL NupRules NULL NULL NULL NULL }\n"
    "}\n";

// Validating the layout (92) may also rewrite the kind (91). Without a lock the layout decides: 37
// belongs to kind 2, so kind 1 becomes 2 and 37 stays. Under a locked kind the layout gives way: 1
// under locked kind 2 becomes 33, that kind's first layout. The first layouts seen here are 1 for
// kind 1, 33 for kind 2 and 97 for kind 4.
TEST_F(FallbackPass, TheNupLayoutCheckReconcilesTheNupKind) {
  UseText(kNupModel);
  Set(7, 1);  // portrait
  struct Case {
    const char* what;
    ItemValue nup_on, kind, layout, upper_bin;
    ItemValue lock;  // 0 none, 1 the administrator's N-up kind, 2 that lock leaving the kind to the user
    ItemValue kind_after, layout_after;
  } cases[] = {
      {"a 4-up layout under kind 1 takes kind 2", 1, 1, 37, 1, 0, 2, 37},
      {"a 2-up layout under kind 4 takes kind 1 and its first layout", 1, 4, 2, 1, 0, 1, 1},
      {"same kind, layout shown: no change", 1, 1, 2, 1, 0, 1, 2},
      {"same kind, layout hidden: the kind's first layout", 1, 1, 2, 0, 0, 1, 1},
      {"a kind outside the known ones: no change", 1, 5, 37, 1, 0, 5, 37},
      {"N-up off: no change", 0, 1, 37, 1, 0, 1, 37},
      // A devmode made before the lock keeps a layout of its old kind: the locked kind stays.
      {"a 2-up layout under the locked kind 2 takes that kind's first layout", 1, 2, 1, 1, 1, 2, 33},
      {"a 4-up layout under the locked kind 4 takes that kind's first layout", 1, 4, 37, 1, 1, 4, 97},
      {"a 4-up layout under the locked kind 1 takes the 2-up first layout", 1, 1, 37, 1, 1, 1, 1},
      {"a layout of the locked kind: no change", 1, 2, 37, 1, 1, 2, 37},
      {"the lock leaving the kind to the user: the layout decides", 1, 1, 37, 1, 2, 2, 37},
  };
  for (const auto& c : cases) {
    // The inputs are written again in each round, because validation can change items 91 and 92.
    Set(56, c.nup_on);
    Set(91, c.kind);
    Set(92, c.layout);
    Set(10056, c.upper_bin);
    // Lock 1 sets only this bit, lock 2 sets both, and lock 0 clears what the previous case left.
    Set(item::zdmLock000InfoBitNupKind, c.lock != 0);
    Set(item::zdmLock000InfoBitNupKindAll, c.lock == 2);
    ItemSetMergeFlags(context_, 0);
    EXPECT_EQ(ItemValidateValue(item::zdmNUPType, static_cast<std::int32_t>(c.layout), context_), kCheckValid)
        << c.what;
    EXPECT_EQ(ItemGetValue(context_, item::zdmNUPPOSTKind, nullptr), c.kind_after) << c.what;
    EXPECT_EQ(ItemGetValue(context_, item::zdmNUPType, nullptr), c.layout_after) << c.what;
  }
}

}  // namespace item_checks_test
}  // namespace zema
