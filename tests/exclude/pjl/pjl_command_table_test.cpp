// Every command's every value: applied from its text and written back, on both sample models.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pjl/pjl_line.h"
#include "items/item_ids.h"
#include "pjl/pjl_texts.h"
#include "pjl_table_fixture.h"

namespace zema {
namespace {

using testing::PjlContextTest;

TEST(PjlCommandTableTest, KeywordsFindTheirRowsByAccessKind) {
  // The table size and the count of distinct keywords are both checked as 34, so no two rows share
  // a keyword. The mask therefore decides whether a keyword's row is visible, not which of several
  // rows is meant.
  EXPECT_EQ(PjlCommandTable().size(), 34u);
  std::set<std::string> keywords;
  for (const PjlCommand& row : PjlCommandTable()) keywords.insert(row.keyword);
  EXPECT_EQ(keywords.size(), 34u);
  const struct {
    const char* keyword;
    // One access bit in common with the row is enough: OUTBIN is found with 1, with 2 and with 7,
    // while MEMORYSIZE is found with 4 but not with 3.
    uint32_t mask;
    int32_t setting;  // 0: not found
  } cases[] = {
      {"TRAY", 3, 13},       {"OUTBIN", 2, 53},       {"APLPAGESIZE", 2, 0}, {"APLPAGESIZE", 1, 8},
      {"MEMORYSIZE", 3, 0},  {"USERCODE", 3, 0},      {"MEMORYSIZE", 4, 10012}, {"ROLLPAPER1", 4, 10191},
      {"COLLATE", 1, 119},   {"collate", 1, 0},       {"TRAY ", 1, 0},       {"PAPERSCALEH", 1, 90},
      {"PAPERSCALEW", 1, 89}, {"NOSUCHKEYWORD", 7, 0},
  };
  for (const auto& c : cases) {
    const PjlCommand* row = ExcCmdFind(c.keyword, c.mask);
    EXPECT_EQ(row ? row->setting : 0, c.setting) << c.keyword << " mask " << c.mask;
  }
  EXPECT_EQ(ExcCmdFindById(item::zdmOutPaperSize, 1)->keyword, std::string("PAPER"));
  // The lookup by setting respects the mask as well, so the printer memory has no row under mask
  // 1.
  EXPECT_EQ(ExcCmdFindById(item::zdmPrinterMemory, 1), nullptr);
  // The alias runs one way: the sort function leads to the sort type, and the sort type itself
  // answers 0, meaning no alias.
  EXPECT_EQ(ExcCmdAliasOf(item::zdmFuncSelectSort), item::zdmSortType);
  EXPECT_EQ(ExcCmdAliasOf(item::zdmSortType), 0);
  // Comparing vectors fixes the order as well as the members; 8 is the setting of APLPAGESIZE and
  // 13 that of TRAY in the cases above.
  const std::vector<int32_t> required(PjlRequiredCommands().begin(), PjlRequiredCommands().end());
  EXPECT_EQ(required, (std::vector<int32_t>{8, 7, 46, 13}));
}

class PjlRoundTripTest : public PjlContextTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    PjlContextTest::SetUp();
    // The parameter is the sample's name, so a test body runs once for each model named in the
    // instantiation below and must not rely on values peculiar to one of them.
    UseSample(GetParam());
  }
};

// A settable value list row: the value applied from its text comes back as the only line of the
// state text, with the same text; a printer-value row writes its value back without any record.
TEST_P(PjlRoundTripTest, EveryValueOfEveryListRowIsWrittenBack) {
  for (const PjlCommand& row : PjlCommandTable()) {
    // Rows with another source have no list entries to walk here; those that take their texts from
    // the model are sampled by the next test.
    if (row.source != PjlSource::ValueList) continue;
    for (const PjlValue& entry : row.values) {
      if ((entry.flags & kPjlHiddenAlias) != 0) continue;
      SCOPED_TRACE(std::string(row.keyword) + " = " + entry.text);
      // Records left by the previous entry would add lines to the state text and break the exact
      // comparison below.
      Forget();
      Satisfy(entry);
      if ((row.access & kPjlSettable) == 0) {
        // The printer's own values: set as the printer information would set them.
        Set(row.setting, ExcCmdFindValue(context_, row, entry.text)->value);
        const PjlValue* back = ExcCmdValueEntry(row, static_cast<int32_t>(ItemGetValue(context_, row.setting, nullptr)),
                                                nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->text, entry.text);
        continue;
      }
      ASSERT_TRUE(Apply(row, entry.text));
      PjlTextBuffer state;
      ASSERT_EQ(state.Start(), 0);
      ASSERT_EQ(PjlWriteState(state, context_, recorded_), 0);
      // The state text ends in a zero byte that View includes, so COLLATE set to OFF gives "@PJL
      // SET COLLATE = OFF \r\n" and then the zero. It is appended as a one-character string
      // because a zero inside a literal would end the literal's conversion to std::string.
      EXPECT_EQ(state.View(), "@PJL SET " + std::string(row.keyword) + " = " + entry.text + " \r\n" +
                                  std::string(1, '\0'));
      // Reading the written bytes with the parser closes the circle: writer and reader must agree
      // on the grammar, not just on this test's expected string.
      PjlToken value;
      ASSERT_TRUE(PjlFindValue(state.bytes, row.keyword, &value));
      EXPECT_EQ(value.View(), entry.text);
    }
  }
}

// Model-node rows take their texts from the sample model: the memory size from the option
// texts, the copies as a number.
TEST_P(PjlRoundTripTest, ModelNodeValuesAreWrittenBackThroughTheModel) {
  const PjlCommand& memory = *ExcCmdFind("MEMORYSIZE", kPjlPrinterValue);
  ImageRecord node = ModelFindCommandNode(context_, memory.setting, 0);
  ASSERT_TRUE(node);
  int options = 0;
  for (ImageRecord option = node.Follow(image_node::kValues); option; option = ModelNodeNextOption(node, option)) {
    const std::string text(option.Text(image_option::kText));
    SCOPED_TRACE(text);
    ++options;
    ASSERT_TRUE(Apply(memory, text));
    std::string back;
    // The value comes from Ui and not from recorded_, because this setting, 10012, lies far above
    // 747, the highest one that can be recorded. The copies below are within the range and are
    // read from the record.
    ASSERT_TRUE(PjlNodeValueToText(context_, node, memory.type, memory.setting, Ui(memory.setting), &back));
    EXPECT_EQ(back, text);
  }
  // Without this count a model whose node has no options would pass with nothing compared.
  EXPECT_GE(options, 2);

  const PjlCommand& copies = *ExcCmdFind("COPIES", kPjlSettable);
  node = ModelFindCommandNode(context_, copies.setting, 0);
  ASSERT_TRUE(node);
  for (const char* text : {"1", "2", "99", "999"}) {
    ASSERT_TRUE(Apply(copies, text));
    std::string back;
    ASSERT_TRUE(PjlNodeValueToText(context_, node, copies.type, copies.setting, recorded_.Value(copies.setting), &back));
    EXPECT_EQ(back, text);
  }
  // The model's command texts around the value form a line of the grammar, so it reads back.
  PjlTextBuffer line;
  ASSERT_EQ(line.Start(), 0);
  // The line carries the value passed in, 7, although the loop above left 999 recorded. Unlike the
  // state text, a single line has no closing zero byte.
  ASSERT_EQ(PjlWriteNodeLine(line, context_, copies, 7), 0);
  EXPECT_EQ(line.View(), "@PJL SET COPIES = 7 \r\n");
  PjlToken value;
  ASSERT_TRUE(PjlFindValue(line.bytes, "COPIES", &value));
  EXPECT_EQ(value.View(), "7");
}

// A further sample name added here runs both round-trip tests on that model too.
INSTANTIATE_TEST_SUITE_P(SampleModels, PjlRoundTripTest, ::testing::Values("ZEMH3210", "ZEMH4810"));

class PjlValueTest : public PjlContextTest {
 protected:
  void SetUp() override {
    PjlContextTest::SetUp();
    UseSample("ZEMH3210");
  }
  // Mask 7 finds the row whatever its access kind, but the keyword must exist, since the result is
  // dereferenced at once. A value that no entry accepts against the recorded companions comes back
  // as "(none)".
  std::string WriteBack(const char* keyword, int32_t value) {
    const PjlValue* entry = ExcCmdValueEntry(*ExcCmdFind(keyword, 7), value, &recorded_);
    return entry ? entry->text : "(none)";
  }
};

TEST_F(PjlValueTest, ValueTextsAreExactAndConditionsPickTheEntry) {
  const PjlCommand& collate = *ExcCmdFind("COLLATE", 1);
  EXPECT_EQ(ExcCmdFindValue(context_, collate, "Sort"), nullptr);
  const PjlCommand& outbin = *ExcCmdFind("OUTBIN", 1);
  EXPECT_EQ(ExcCmdFindValue(context_, outbin, "LOWER")->value, 48);
  Set(10296, 1);  // a folding unit with a fan-fold output
  EXPECT_EQ(ExcCmdFindValue(context_, outbin, "LOWER")->value, 49);
  // Set back before the other setting is raised, so that each of the two is shown to turn LOWER
  // from 48 into 49 on its own.
  Set(10296, 0);
  Set(10297, 1);
  EXPECT_EQ(ExcCmdFindValue(context_, outbin, "LOWER")->value, 49);
  EXPECT_EQ(WriteBack("OUTBIN", 0), "UPPER");
  // Text and value are not inverses here: CUSTOM is read as 448, yet the ten values 384 to 393 are
  // all written as CUSTOM, so the text does not tell which of them was set.
  EXPECT_EQ(ExcCmdFindValue(context_, *ExcCmdFind("PAPER", 1), "CUSTOM")->value, 448);
  for (int32_t custom = 384; custom <= 393; ++custom) EXPECT_EQ(WriteBack("PAPER", custom), "CUSTOM");
  // A cut-sheet tray is offered only with the cut unit; its text still names it without.
  const PjlCommand& tray = *ExcCmdFind("TRAY", 1);
  EXPECT_EQ(ExcCmdFindValue(context_, tray, "CUTTRAY")->value, 295);
}

TEST_F(PjlValueTest, WritingBackComparesRecordedCompanions) {
  // With the companion recorded as 0, the values 3 and 1 both give OFF, so the companion decides
  // and not the sort type. Once it is recorded as 1, OFF no longer matches: 3 finds no entry,
  // while 6 finds ROTATEALL.
  recorded_.Record(item::zdmFuncSelectSort, 0);
  EXPECT_EQ(WriteBack("COLLATE", 3), "OFF");
  EXPECT_EQ(WriteBack("COLLATE", 1), "OFF");
  Forget();
  recorded_.Record(item::zdmFuncSelectSort, 1);
  EXPECT_EQ(WriteBack("COLLATE", 3), "(none)");
  EXPECT_EQ(WriteBack("COLLATE", 6), "ROTATEALL");
  // A companion above the recorded settings is never compared.
  Forget();
  EXPECT_EQ(WriteBack("TRAY", 288), "ROLL2");
}

TEST_F(PjlValueTest, ConditionChainsJoinTestsWithAndOrAndGroupEnds) {
  Set(176, 1);
  Set(178, 2);
  // The first number of a chain item says how it joins the next one: 2 is AND, 0 is OR, and 1 ends
  // a group. The other two are the setting and the value it is compared with, here against 176 = 1
  // and 178 = 2.
  struct Case {
    const char* what;
    std::vector<PjlSettingPair> chain;
    bool holds;
  } cases[] = {
      {"empty", {}, true},
      {"one test that holds", {{1, 176, 1}}, true},
      {"one test that fails", {{1, 176, 0}}, false},
      {"AND: both hold", {{2, 176, 1}, {1, 178, 2}}, true},
      {"AND: the second fails", {{2, 176, 1}, {1, 178, 3}}, false},
      {"AND: the first fails", {{2, 176, 0}, {1, 178, 2}}, false},
      {"OR: the second holds", {{0, 176, 0}, {1, 178, 2}}, true},
      {"OR: neither holds", {{0, 176, 0}, {1, 178, 3}}, false},
      {"groups ANDed: the second fails", {{0, 176, 1}, {1, 178, 3}, {1, 178, 9}}, false},
      {"groups ANDed: both hold", {{0, 176, 0}, {1, 178, 2}, {1, 176, 1}}, true},
      {"an OR of AND runs", {{2, 176, 0}, {0, 178, 2}, {2, 176, 1}, {1, 178, 2}}, true},
  };
  // In the last case the first AND run fails on 176 = 0, but the OR after it lets the second run,
  // 176 = 1 and 178 = 2, carry the group. In the case with a third item, the first group holds
  // through 176 = 1 and the chain still fails on 178 = 9.
  for (const auto& c : cases) EXPECT_EQ(RuleMatchItemChain(context_, c.chain), c.holds) << c.what;
}

TEST_F(PjlValueTest, NumbersScaleBetweenTextAndSetting) {
  // A numeric record with text factor 10 and setting factor 1.
  UseText(
      "*OpenUI *ZPD_IDC_PRESET_EDIT_COPIES: Numeric\n*NumericValue: \"1 1 1 999 1 10 10 1\"\n"
      "*OptionCommand: { \"@PJL SET COPIES = \" \" <0D><0A>\" }\n*CloseUI\n");
  ImageRecord node = ModelFindCommandNode(context_, item::dmCopies, 0);
  ASSERT_TRUE(node);
  std::string text;
  // Towards text the value is multiplied by the text factor and divided by the setting factor: 1 *
  // 10 / 1 = 10.
  ASSERT_TRUE(PjlNodeValueToText(context_, node, kPjlNumber, item::dmCopies, 1, &text));
  EXPECT_EQ(text, "10");
  // 5 / 10 truncates to 0, yet the answer is 1, so this small number does not vanish. It is not
  // rounding: the largest number below gives 2147483647 / 10 = 214748364, where rounding would
  // give 214748365.
  EXPECT_EQ(PjlNodeTextToValue(node, kPjlNumber, "5"), 1);
  EXPECT_EQ(PjlNodeTextToValue(node, kPjlNumber, "250"), 25);
  EXPECT_EQ(PjlNodeTextToValue(node, kPjlNumber, "0"), 0);
  EXPECT_EQ(PjlNodeTextToValue(node, kPjlNumber, "x"), 0);
    // A number beyond 32 bits is taken as the largest one.
  EXPECT_EQ(PjlNodeTextToValue(node, kPjlNumber, "99999999999999999999"), INT32_MAX / 10);
  // With a command text of the grammar, the written line reads back.
  Forget();
  // 30 is stored as 3 and written as 30 again. A text that is no multiple of ten would not
  // survive: 5 is stored as 1 and would come back as 10.
  ASSERT_TRUE(Apply(*ExcCmdFind("COPIES", 1), "30"));
  PjlTextBuffer state;
  ASSERT_EQ(state.Start(), 0);
  ASSERT_EQ(PjlWriteState(state, context_, recorded_), 0);
  PjlToken value;
  ASSERT_TRUE(PjlFindValue(state.bytes, "COPIES", &value));
  EXPECT_EQ(value.View(), "30");
}

TEST_F(PjlValueTest, UserCodeIsWrittenInQuotesThatItCannotClose) {
  UseText("*OpenUI *ZPD_IDC_USERCODE_EDIT_USERCODE: String\n*StringValue: 8 ASCII\n*CloseUI\n");
  ImageRecord node = ModelFindCommandNode(context_, item::zdmUserCode, 0);
  ASSERT_TRUE(node);
  ItemDescSetString(context_, ItemFind(context_, item::zdmUserCode), u"a\"b\r\nc");
  std::string text;
  ASSERT_TRUE(PjlNodeValueToText(context_, node, kPjlString, item::zdmUserCode, 0, &text));
  // The inner quote turns into an apostrophe and the line break is dropped, since either could end
  // the quoted value or its line early. The text is taken from the context's string; the number 0
  // passed in plays no part in it.
  EXPECT_EQ(text, "\"a'bc\"");
  ItemDescSetString(context_, ItemFind(context_, item::zdmUserCode), u"");
  text.clear();
  EXPECT_FALSE(PjlNodeValueToText(context_, node, kPjlString, item::zdmUserCode, 0, &text));
}

}  // namespace
}  // namespace zema
