/*
 * Parses small model texts and checks the rules they yield: Judge conditions compiled to postfix
 * programs, the tables of rows that refer to them, and the statements that are dropped. Most tests
 * go through Parse of the fixture, which replaces the stored state and report on each call, so a
 * reference from an earlier call is dead after the next one. A few call the condition compiler,
 * the program check or the reference word parser directly. Names resolve against what was read
 * before them, so the order of statements within a text is part of each test.
 */
#include <gtest/gtest.h>

#include "model/model_condition.h"
#include "model/model_statements.h"
#include "model_test_support.h"

namespace zema {
namespace {

// Item 7 is ZPD_RADIOLIST_1, item 15 ZPD_IDC_PRESET_CHOICE_COLOR; IDS_COLOR stands for 38.
constexpr ProgramRecord I7{1, 7};
constexpr ProgramRecord I15{1, 15};
// Records are a kind and a 16-bit value: kind 1 is an item, kind 2 a constant, kind 3 an operator.
// Larger constants must be reduced before they are passed here.
constexpr ProgramRecord C(uint16_t v) { return {2, v}; }
constexpr ProgramRecord Op(uint16_t v) { return {3, v}; }
// End is itself a kind 3 record, and a program without it fails ModelCheckProgram.
constexpr ProgramRecord kEnd{3, 10};

class ModelRulesTest : public testing::ModelParseTest {};

struct ConditionCase {
  const char* condition;
  RuleProgram program;  // empty: the Judge is rejected
};

// Operators have no precedence: each is emitted as soon as its right operand has been read. So a
// == 1 || b == 2 becomes a 1 == b || 2 ==, which evaluates as ((a == 1) || b) == 2. Parentheses
// are the only way to get the usual grouping, as the second case shows. Constants keep their low
// 16 bits, so 70000 is stored as 4464.
TEST_F(ModelRulesTest, ConditionsCompileLeftToRightIntoPostfix) {
  const ConditionCase cases[] = {
      {"ZPD_RADIOLIST_1 == 1 || ZPD_IDC_PRESET_CHOICE_COLOR == 2",
       {I7, C(1), Op(kOpEqual), I15, Op(kOpOr), C(2), Op(kOpEqual), kEnd}},
      {"(ZPD_RADIOLIST_1 == 1) || (ZPD_IDC_PRESET_CHOICE_COLOR == 2)",
       {I7, C(1), Op(kOpEqual), I15, C(2), Op(kOpEqual), Op(kOpOr), kEnd}},
      {"!ZPD_RADIOLIST_1", {I7, Op(kOpNot), kEnd}},
      {"(!ZPD_RADIOLIST_1)&&ZPD_IDC_PRESET_CHOICE_COLOR", {I7, Op(kOpNot), I15, Op(kOpAnd), kEnd}},
      {"ZPD_RADIOLIST_1 == 1 &&", {I7, C(1), Op(kOpEqual), kEnd}},  // the dangling operator is dropped
      {"ZPD_IDC_PRESET_CHOICE_COLOR != IDS_COLOR", {I15, C(38), Op(kOpNotEqual), kEnd}},
      {"ZPD_RADIOLIST_1 >= 70000", {I7, C(70000 & 0xFFFF), Op(kOpGreaterEqual), kEnd}},
      {"ZPD_RADIOLIST_1 ZPD_IDC_PRESET_CHOICE_COLOR", {}},  // two operands in a row
      {"ZPD_RADIOLIST_1 == NoSuchName", {}},
      {"ZPD_RADIOLIST_1 == 1)", {}},      // a closing parenthesis at the top ends without End
      {"ZPD_RADIOLIST_1 &&! 1", {}},      // no such operator: nothing pending
      {"", {}},
  };
  for (const auto& c : cases) {
    auto& state = Parse(std::string("*Judge 1: ") + c.condition + "\n");
    // A refused condition takes its whole Judge with it, so rejection shows as an empty list and
    // not as an empty program.
    if (c.program.empty()) {
      EXPECT_TRUE(state.judges.empty()) << c.condition;
    } else {
      ASSERT_EQ(state.judges.size(), 1u) << c.condition;
      EXPECT_EQ(state.judges[0].program, c.program) << c.condition;
    }
  }
}

// Calls the compiler directly on a filled buffer, so the statement reader cannot refuse the text
// first. In the second text a brace comes before the closing parenthesis, and the parenthesis
// after it no longer helps. Along with the surplus parenthesis in the test above, this shows that
// imbalance in either direction is refused.
TEST_F(ModelRulesTest, AGroupMustEndAtItsClosingParenthesis) {
  ModelParseState state;
  for (const char* text : {"(ZPD_RADIOLIST_1 == 1", "(ZPD_RADIOLIST_1 == 1 } )"}) {
    TokenBuffer buffer;
    for (const char* p = text; *p; ++p) buffer.Push(*p);
    EXPECT_FALSE(ModelCompileCondition(state, buffer).has_value()) << text;
  }
}

// The limit is on values held at the same time, not on records: 127 constants are pushed before
// 126 And operators fold them into one, which makes 254 records with End and still passes.
TEST_F(ModelRulesTest, ProgramsHoldAtMost127ValuesAndEndWithOne) {
  RuleProgram program;
  for (int i = 0; i < 127; ++i) program.push_back(C(1));
  for (int i = 0; i < 126; ++i) program.push_back(Op(kOpAnd));
  program.push_back(kEnd);
  EXPECT_TRUE(ModelCheckProgram(program));
  program.insert(program.begin(), C(1));
  // The extra And goes in front of End, so the program stays balanced: 128 constants and 127
  // operators again leave one value. Only the depth of 128 can then be the reason for the refusal.
  program.insert(program.end() - 1, Op(kOpAnd));
  EXPECT_FALSE(ModelCheckProgram(program));  // 128 values at once
  EXPECT_FALSE(ModelCheckProgram({C(1)}));   // no End
  // Not comes before its operand here and finds no value to work on, although the record counts
  // are right.
  EXPECT_FALSE(ModelCheckProgram({Op(kOpNot), C(1), kEnd}));
  // Without the kind 4 record this would be a valid program made of one constant.
  EXPECT_FALSE(ModelCheckProgram({C(1), {4, 0}, kEnd}));
  EXPECT_FALSE(ModelCheckProgram({}));
}

// A name in a condition is replaced by the program of that Judge without its End record. The
// result is self-contained and needs no lookup of Judge 1 when it is evaluated.
TEST_F(ModelRulesTest, JudgesInlineEarlierJudgesByName) {
  auto& state = Parse(
      "*Judge 1=IsLandscape: ZPD_RADIOLIST_1 == IDC_PRESET_RADIO_LANDSCAPE\n"
      "*Judge 2: IsLandscape && ZPD_IDC_PRESET_CHOICE_COLOR\n"
      "*Judge 3: IsLater\n"
      "*Judge 4=IsLater: 1\n"
      "*Judge 0=Zero: 1\n");
  // Judge 3 is dropped because IsLater is declared only after it, and the last statement because 0
  // is not a usable Judge number. Zero means no Judge in the row columns.
  EXPECT_EQ(Dropped(), "Judge Judge");
  ASSERT_EQ(state.judges.size(), 3u);
  // 2027 is the constant behind IDC_PRESET_RADIO_LANDSCAPE. The first three records come from
  // Judge 1, the rest from Judge 2 itself.
  EXPECT_EQ(state.judges[1].program, (RuleProgram{I7, C(2027), Op(kOpEqual), I15, Op(kOpAnd), kEnd}));
}

// The upper 16 bits give the kind of section and the lower 16 its number, so Judge12 is 0x1000C.
// Reading the number stops at the first character that is no digit, which makes Judge7x the same
// as Judge7. AlertAction7 must not be taken for an Alert, though it begins with that word. A word
// that is no reference gives 0x70000, distinct from the 0 of NULL.
TEST_F(ModelRulesTest, SectionReferenceWords) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"Judge12", 0x10000 | 12}, {"Judge7x", 0x10000 | 7}, {"Item3", 0x20000 | 3},
      {"Action4", 0x30000 | 4},  {"Transact5", 0x40000 | 5}, {"Alert6", 0x50000 | 6},
      {"AlertAction7", 0x60000 | 7}, {"NULL", 0}, {"Duplex", 0x70000},
  };
  for (const auto& [word, ref] : cases) EXPECT_EQ(ModelParseSectionRef(word), ref) << word;
}

// Unknown words inside a row do not cost the row: the field gets a neutral value and the row keeps
// its place. The named sections stand above the rows that use them, since a name has to be known
// when it is read.
TEST_F(ModelRulesTest, SectionRowsResolveNamesAndReferences) {
  auto& state = Parse(
      "*Judge 1=IsColor: ZPD_IDC_PRESET_CHOICE_COLOR == IDS_COLOR\n"
      "*OpenUI *ZPD_IDC_PRESET_CHOICE_COLOR: PickOne\n"
      "*ZPD_IDC_PRESET_CHOICE_COLOR: IDList { IDS_MONO IDS_COLOR }\n"
      "*DefaultZPD_IDC_PRESET_CHOICE_COLOR: IDS_COLOR\n"
      "*CloseUI\n"
      "*Item 5=ColorItems: { { IDS_COLOR IsColor NULL Judge9 } { NO_OPTION Alert1 Judge1 NULL } }\n"
      "*Action 6=ToMono: { { ZPD_IDC_PRESET_CHOICE_COLOR IDS_MONO } { ZPD_IDD_BASIC 7 }\n"
      "  { ZPD_IDC_PRESET_CHOICE_COLOR Default } { NoSuchTarget Unknown } }\n"
      "*Transact 7=MonoFix: { { IsColor ToMono } }\n"
      "*Transact 7: { { NULL Action1 } }\n"
      "*AlertAction 8=OnOk: { { IDOKBUTTON MonoFix ZPD_IDD_BASIC ZPD_IDC_PRESET_CHOICE_COLOR } }\n"
      "*Alert 9: { { IsColor ZPD_ScaleIllegalMessage MB_ICONSTOP MB_OKCANCEL AlertDialog OnOk }\n"
      "  { Judge1 NoSuchMessage MB_NOSUCHICON MB_OK AlertAtOnce NULL } }\n"
      "*Exclusive: { { ZPD_IDC_PRESET_CHOICE_COLOR NULL IsColor ColorItems Alert9 MonoFix Transact7 NULL }\n"
      "  { NoSuchItem NULL NULL NULL NULL NULL NULL NULL } }\n"
      "*Item 0: { }\n"
      "*Action 10: ZPD_IDD_BASIC 1\n");
  // Item is dropped for its number 0, and Action 10 because its value has no braces around the
  // rows.
  EXPECT_EQ(Dropped(), "Item Action");
  ASSERT_EQ(state.items.size(), 1u);
  ASSERT_EQ(state.items[0].rows.size(), 2u);
  const ItemRuleRow& item = state.items[0].rows[0];
  EXPECT_EQ(item.option_id, 38);
  EXPECT_EQ(item.hidden_judge, 1);
  EXPECT_EQ(item.disabled_judge, 0);
  // No Judge 9 is declared. A reference by number is stored as written, without a check that the
  // section exists, so code that uses the row must cope with a missing one.
  EXPECT_EQ(item.lock_judge, 9);
  EXPECT_EQ(state.items[0].rows[1].option_id, 0);
  EXPECT_EQ(state.items[0].rows[1].hidden_judge, 0);  // an Alert word in a Judge column
  EXPECT_EQ(state.items[0].rows[1].disabled_judge, 1);

  const auto& actions = state.actions[0].rows;
  ASSERT_EQ(actions.size(), 4u);
  EXPECT_EQ(actions[0].target, 15);
  EXPECT_EQ(actions[0].target_is_page, 0);
  EXPECT_EQ(actions[0].value, 39);
  // ZPD_IDD_BASIC names a page and not an item. The flag has to be read together with the target,
  // because the number alone does not say which of the two it is.
  EXPECT_EQ(actions[1].target, 1002);
  EXPECT_EQ(actions[1].target_is_page, 1);
  EXPECT_EQ(actions[1].value, 7);
  // Default is replaced by the option id 38 while parsing, not by the option's position in the
  // list, which would be 1.
  EXPECT_EQ(actions[2].value, 38);  // the colour item's default
  EXPECT_EQ(actions[3].target, 0);
  EXPECT_EQ(actions[3].value, 0);

  // Both statements numbered 7 are kept in the list; a repeated section number is no reason to
  // drop one.
  ASSERT_EQ(state.transacts.size(), 2u);
  EXPECT_EQ(state.transacts[0].rows[0].judge, 1);
  EXPECT_EQ(state.transacts[0].rows[0].action, 6);
  const AlertActionRow& on_ok = state.alert_actions[0].rows[0];
  EXPECT_EQ(on_ok.button_id, 1);
  EXPECT_EQ(on_ok.transact, 7);
  EXPECT_EQ(on_ok.page_id, 1002);
  const auto& alerts = state.alerts[0].rows;
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0].message_id, 411);
  EXPECT_EQ(alerts[0].icon, 0x10);
  EXPECT_EQ(alerts[0].buttons, 1);
  EXPECT_EQ(alerts[0].timing, 3);
  EXPECT_EQ(alerts[0].alert_action, 8);
  EXPECT_EQ(alerts[1].message_id, 0);
  // An unknown icon gives -1 where an unknown message gives 0. Zero is a valid icon flag in
  // Windows, meaning no icon.
  EXPECT_EQ(alerts[1].icon, -1);

  ASSERT_EQ(state.rules.size(), 2u);
  const ExclusiveRule& rule = state.rules[0];
  // Only nonzero is asked for, since the symbol number is internal to the parse and not fixed by
  // the text.
  EXPECT_NE(rule.symbol, 0);
  EXPECT_EQ(rule.disabled_judge, 1);
  // Names and numbered words may be mixed in one row: ColorItems gives 5 through its name, Alert9
  // gives 9 directly, and MonoFix and Transact7 both lead to 7.
  EXPECT_EQ(rule.item_section, 5);
  EXPECT_EQ(rule.alert_section, 9);
  EXPECT_EQ(rule.transact_section, 7);
  EXPECT_EQ(rule.second_transact_section, 7);
  EXPECT_EQ(state.rules[1].symbol, 0);  // an unknown item ties the row to no item
}

// A syntax error, an unknown keyword and an invalid Judge each lose only their own statement.
TEST_F(ModelRulesTest, BrokenStatementsLoseOnlyThemselves) {
  auto& state = Parse(
      "*Judge 1: ZPD_RADIOLIST_1 == 1\n"
      "*CommandString 1: \"broken ( text\"\n"
      "*Judge 2: ZPD_RADIOLIST_1 ZPD_RADIOLIST_1\n"
      "*Frobnicate: 1\n"
      "*Judge 3: ZPD_RADIOLIST_1 == 3\n");
  ASSERT_EQ(report_.dropped.size(), 3u);
  // The parenthesis inside the quoted text already stops the reader, so this is a syntax error.
  // Judge 2 reads well and is refused only by the compiler, hence the different reason.
  EXPECT_EQ(report_.dropped[0].reason, kReadSyntax);
  EXPECT_EQ(report_.dropped[1].reason, kRejected);
  EXPECT_EQ(report_.dropped[2].keyword, "Frobnicate");
  ASSERT_EQ(state.judges.size(), 2u);
  // Dropped Judges leave no gap: number 3 sits at index 1, so a Judge's number must not be used as
  // an index.
  EXPECT_EQ(state.judges[1].number, 3u);
}

// Rows are read in their place: a section or exclusion statement whose value ends before its
// braces close (or that never opens them) takes back the rows it read, and the rows of the
// statements around it stay as they were.
TEST_F(ModelRulesTest, AnIncompleteRowStatementLeavesTheRowsBeforeIt) {
  // The unbraced Exclusive holds ten words, one full row of eight and two words of another, so
  // both a finished and a half-read row must be withdrawn. Transact 2 likewise has one row and a
  // half, while Action 2 has a full row and lacks only its braces.
  auto& state = Parse(
      "*Judge 1=J1: ZPD_RADIOLIST_1 == 1\n"
      "*Action 1=A1: { { ZPD_RADIOLIST_1 2 } }\n"
      "*Transact 1=T1: { { J1 A1 } }\n"
      "*Exclusive: { { ZPD_RADIOLIST_1 NULL J1 NULL NULL T1 NULL NULL } }\n"
      "*Exclusive: ZPD_RADIOLIST_1 NULL J1 NULL NULL T1 NULL NULL ZPD_RADIOLIST_1 NULL\n"
      "*Transact 2=T2: J1 A1 J1\n"
      "*Action 2=A2: ZPD_RADIOLIST_1 3\n"
      "*Exclusive: { { ZPD_RADIOLIST_1 NULL NULL NULL NULL T1 NULL NULL } }\n");
  ASSERT_EQ(report_.dropped.size(), 3u);
  for (const auto& dropped : report_.dropped) EXPECT_EQ(dropped.reason, kRejected) << dropped.keyword;
  ASSERT_EQ(state.rules.size(), 2u);
  EXPECT_EQ(state.rules[0].disabled_judge, 1);
  // The withdrawn row named J1 too, so a 0 here shows that the second rule comes from the last
  // statement and not from the broken one.
  EXPECT_EQ(state.rules[1].disabled_judge, 0);
  ASSERT_EQ(state.transacts.size(), 1u);
  EXPECT_EQ(state.transacts[0].rows.size(), 1u);
  ASSERT_EQ(state.actions.size(), 1u);
  EXPECT_EQ(state.actions[0].rows.size(), 1u);
}

// A name given to two sections, and a Judge number given twice, find the first, also among
// as many sections as a large model declares (the indexes grow many times on the way).
TEST_F(ModelRulesTest, ANameOrNumberGivenTwiceFindsTheFirst) {
  std::string text =
      "*Judge 1=Twice: ZPD_RADIOLIST_1 == 1\n"
      "*Judge 2=Twice: ZPD_RADIOLIST_1 == 2\n"
      "*Judge 2=Other: ZPD_RADIOLIST_1 == 3\n";
  for (int i = 3; i < 3000; ++i) {
    text += "*Judge " + std::to_string(i) + "=Many" + std::to_string(i) + ": ZPD_RADIOLIST_1 == " + std::to_string(i % 7) + "\n";
  }
  // X is declared nowhere, which leaves the rows in place; only their Judge column matters here.
  text += "*Transact 1=T: { { Twice X } { Other X } { Many2999 X } { Many3 X } }\n";
  auto& state = Parse(text);
  ASSERT_EQ(state.transacts.size(), 1u);
  const auto& rows = state.transacts[0].rows;
  const uint16_t judges[] = {1, 2, 2999, 3};
  ASSERT_EQ(rows.size(), std::size(judges));
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].judge, judges[i]) << i;
  EXPECT_EQ(state.FindJudge(2)->program, (RuleProgram{I7, C(2), Op(kOpEqual), kEnd}));
  // A name leads to a number, and the number to the first Judge that has it. Other was declared
  // with the condition == 3 but carries number 2, so the lookup returns the program of the earlier
  // Judge 2.
  EXPECT_EQ(state.JudgeByName("Other")->program, (RuleProgram{I7, C(2), Op(kOpEqual), kEnd}));
  EXPECT_EQ(state.JudgeByName("Many1234")->program, (RuleProgram{I7, C(1234 % 7), Op(kOpEqual), kEnd}));
  // The loop stops at 2999, so this name is absent and the lookup gives null.
  EXPECT_EQ(state.JudgeByName("Many3000"), nullptr);
}

// A file cut off inside an open value must not compile as if it were whole.
TEST_F(ModelRulesTest, ACutOffFileDoesNotCompile) {
  // An open brace or quote at the end of the text fails the whole parse, unlike a bad statement,
  // which is merely dropped. The line end in the second text does not close its quote.
  EXPECT_EQ(ModelParseText("*Judge 1: ZPD_RADIOLIST_1 == 1\n*Exclusive: { { ZPD_RADIOLIST_1 NULL\n"), nullptr);
  EXPECT_EQ(ModelParseText("*CommandString 1: \"@PJL unterminated\n"), nullptr);
  // A complete last statement without its line end is dropped, and the parse still succeeds.
  auto state = ModelParseText("*Judge 1: ZPD_RADIOLIST_1 == 1\n*Judge 2: ZPD_RADIOLIST_1 == 2");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->judges.size(), 1u);
}

// Each Judge holds the one before it twice plus an And: 3 records, then 7, then 15. Judge 20 would
// reach 2097151 records before its End. The parse must succeed all the same and drop the Judges
// that grow too large; those after them then name an undeclared Judge and go too.
TEST_F(ModelRulesTest, JudgeProgramsInlinedOverAndOverAreBounded) {
  std::string text = "*Judge 1=J1: ZPD_RADIOLIST_1 == 1\n";
  for (int i = 2; i <= 20; ++i) {
    text += "*Judge " + std::to_string(i) + "=J" + std::to_string(i) + ": (J" + std::to_string(i - 1) + ") && (J" +
            std::to_string(i - 1) + ")\n";
  }
  auto& state = Parse(text);
  EXPECT_LT(state.judges.size(), 20u);
  for (const auto& judge : state.judges) EXPECT_LE(judge.program.size(), kMaxProgramRecords + 1);
}

}  // namespace
}  // namespace zema
