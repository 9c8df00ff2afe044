/*
 * Pins how the conditions in a preset file decide whether the preset is offered on the machine as
 * it is set up. A small model text supplies the condition item, and a term is true when the
 * model's rules hide the option of that name. The tests follow the evaluation upwards: single
 * options, one term cut from a text, a whole expression, then the keys of a file's "condition"
 * section combined. Machine sets the driver items the rules look at, so it has to run before an
 * expression is judged.
 */
#include "storage/preset_conditions.h"

#include <gtest/gtest.h>

#include <string>

#include "../model/image_context_fixture.h"
#include "items/item_ids.h"
#include "tables/model_tables.h"
#include "model/model_lookup.h"
#include "model/rule_eval.h"
#include "winsim/win32.h"

namespace zema {
namespace {

// A model whose condition item answers each term by an installed option: the duplex unit, the
// hard disk, and one copy for the first step.
constexpr char kConditionModel[] =
    "*OpenUI *ZPD_OptionDuplex: Boolean\n"
    "*ZPD_OptionDuplex True: \"Installed\"\n"
    "*ZPD_OptionDuplex False: \"Not installed\"\n"
    "*DefaultZPD_OptionDuplex: False\n"
    "*CloseUI: *ZPD_OptionDuplex\n"
    "*OpenUI *ZPD_OptionHDD: Boolean\n"
    "*ZPD_OptionHDD True: \"Installed\"\n"
    "*ZPD_OptionHDD False: \"Not installed\"\n"
    "*DefaultZPD_OptionHDD: False\n"
    "*CloseUI: *ZPD_OptionHDD\n"
    "*OpenUI *ZPD_ConditionOption: PickOne\n"
    "*DefaultZPD_ConditionOption: Opt_Step1\n"
    "*ZPD_ConditionOption Opt_Step1: \"Step 1\"\n"
    "*ZPD_ConditionOption Opt_Duplex: \"Duplex\"\n"
    "*ZPD_ConditionOption Opt_HDD: \"Hard disk\"\n"
    "*CloseUI: *ZPD_ConditionOption\n"
    "*Judge 1=HasDuplex: ZPD_OptionDuplex == 1\n"
    "*Judge 2=HasHdd: ZPD_OptionHDD == 1\n"
    "*Judge 3=OneCopy: ZPD_IDC_PRESET_EDIT_COPIES == 1\n"
    "*Item 1=Conditions: {\n"
    "  { Opt_Duplex HasDuplex NULL NULL }\n"
    "  { Opt_HDD HasHdd NULL NULL }\n"
    "  { Opt_Step1 OneCopy NULL NULL }\n"
    "}\n"
    "*Exclusive: { { ZPD_ConditionOption NULL NULL Conditions NULL NULL NULL NULL } }\n";

// Tests share this one path, so a test with several cases has to delete the file between them.
constexpr char16_t kPreset[] = u"C:\\preset.zsd";

// Loads the condition model before each test and keeps the record of its condition item, which the
// expression tests pass on.
class PresetConditionsTest : public testing::ImageContextTest {
 protected:
  // The base comes first because it supplies the context, and the model text comes before the
  // lookup because the record is found in that model. A failed check here keeps the test body from
  // running.
  void SetUp() override {
    ImageContextTest::SetUp();
    UseText(kConditionModel);
    node_ = ModelFindNodeBySymbol(ModelFindSymbolByName(kConditionItemSymbol)->number, context_);
    ASSERT_TRUE(node_);
  }
  // Puts the three facts the model's rules test into the driver items. The first step is true for
  // exactly one copy, so 2 copies stand for "not the first step".
  void Machine(bool duplex, bool hdd, bool step1) {
    Set(item::zdmSourceOptionTypeDuplex, duplex ? 1 : 0);
    Set(item::zdmOutputOptionTypeHDD, hdd ? 1 : 0);
    Set(item::dmCopies, step1 ? 1 : 2);
  }
  // Adds one key to the "condition" section and leaves the others in place. A failed write ends
  // this helper, not the test that called it.
  void Key(const char16_t* key, const char16_t* text) {
    ASSERT_TRUE(WritePrivateProfileStringW(u"condition", key, text, kPreset));
  }

  // Belongs to the model loaded in SetUp; a test that loads another text must not go on using it.
  ImageRecord node_;
};

// The numbers are the constants' own values, not places in the model's list: Opt_Duplex is second
// there but has 3, and Opt_HDD is third but has 6. Hidden means that the option's rule holds, so
// it reads as a true term.
TEST_F(PresetConditionsTest, EachOptionsHiddenConditionAnswersItsTerm) {
  Machine(true, false, true);
  EXPECT_TRUE(RuleIsOptionHidden(node_, 3, context_));   // Opt_Duplex
  EXPECT_FALSE(RuleIsOptionHidden(node_, 6, context_));  // Opt_HDD
  EXPECT_TRUE(RuleIsOptionHidden(node_, 1, context_));   // Opt_Step1
}

// There is no precedence between the operators. With duplex on and the other two off, "Opt_Duplex
// | Opt_HDD & Opt_Step1" is False: Opt_HDD is skipped, and the "&" then applies Opt_Step1 to the
// true value. If "&" bound tighter, the same text would be True.
TEST_F(PresetConditionsTest, ExpressionsAreReadLeftToRight) {
  using A = ConditionAnswer;
  struct Case {
    const char16_t* text;
    bool duplex, hdd, step1;
    ConditionAnswer answer;
  } cases[] = {
      {u"Opt_Duplex & !Opt_HDD", true, false, false, A::True},
      {u"Opt_Duplex & !Opt_HDD", true, true, false, A::False},
      {u"Opt_Duplex & !Opt_HDD", false, false, false, A::False},
      // A true value skips the terms after "|" up to the next "&": only Opt_Step1 is looked at.
      {u"Opt_Duplex | Opt_HDD & Opt_Step1", true, false, true, A::True},
      {u"Opt_Duplex | Opt_HDD & Opt_Step1", true, true, false, A::False},
      // A false term before "&" ends the alternative without looking further.
      {u"Opt_Duplex & Opt_HDD | Opt_Step1", false, true, true, A::False},
      {u"Opt_Duplex & Opt_HDD | Opt_Step1", true, false, true, A::True},
      {u"Opt_Duplex | Opt_HDD", false, true, false, A::True},
      // Two names without an operator are read as "|".
      {u"Opt_Duplex Opt_HDD", false, true, false, A::True},
      {u"Opt_Duplex Opt_HDD", false, false, false, A::False},
      // A name that is no named constant is false, negated too.
      {u"Opt_Unknown", true, true, true, A::False},
      {u"!Opt_Unknown", true, true, true, A::False},
      {u"!Opt_Duplex", false, false, false, A::True},
      {u"\t Opt_Duplex\t&\tOpt_HDD ", true, true, false, A::True},
      // Texts that do not scan: an operator or "!" with nothing to work on, a name longer than
      // any constant's, a character outside printable ASCII.
      {u"& Opt_Duplex", true, true, true, A::Malformed},
      {u"Opt_Duplex &", true, true, true, A::Malformed},
      {u"Opt_Duplex | | Opt_HDD", true, true, true, A::Malformed},
      {u"!", true, true, true, A::Malformed},
      {u"Opt_Duplex & ! & Opt_HDD", true, true, true, A::Malformed},
      {u"Opt_Duplex | Opt_\u00e9", true, true, true, A::Malformed},
      {u"Opt_Duplex | Opt\x01HDD", true, true, true, A::Malformed},
  };
  for (const auto& c : cases) {
    Machine(c.duplex, c.hdd, c.step1);
    // The second argument is the value carried in. These cases start from true, and a first term
    // that is false still makes the answer False.
    EXPECT_EQ(PresetEvalCondition(c.text, true, node_, context_), c.answer)
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  // The name is one character over the limit. The last case left every option on, so Opt_Duplex is
  // true and the long name is one that evaluation would skip; the text is malformed all the same,
  // because skipped terms are scanned too.
  const std::u16string too_long = u"Opt_Duplex | " + std::u16string(kConditionNameChars + 1, u'x');
  EXPECT_EQ(PresetEvalCondition(too_long.c_str(), true, node_, context_), ConditionAnswer::Malformed);
  std::u16string long_text;
  while (long_text.size() <= kConditionTextChars) long_text += u"Opt_Duplex | ";
  // Ending on a name leaves no dangling "|", so the length is the one thing wrong with this text.
  long_text += u"Opt_HDD";
  EXPECT_EQ(PresetEvalCondition(long_text.c_str(), true, node_, context_), ConditionAnswer::Malformed);
  // An empty text leaves the carried value as it was.
  EXPECT_EQ(PresetEvalCondition(u"", false, node_, context_), ConditionAnswer::False);
  EXPECT_EQ(PresetEvalCondition(u"  ", true, node_, context_), ConditionAnswer::True);
}

TEST_F(PresetConditionsTest, ATermIsReadUpToItsOperator) {
  ConditionTerm term{};
  // The result is the number of characters used up, operator included: 2 blanks, "!", 7 for the
  // name, 2 blanks and "&" make 13. The next scan starts right behind the "&".
  EXPECT_EQ(PresetScanConditionTerm(u"  !Opt_HDD  & Opt_Step1", &term), 13);
  EXPECT_STREQ(term.name, "Opt_HDD");
  EXPECT_TRUE(term.negated);
  EXPECT_TRUE(term.and_follows);
  EXPECT_FALSE(term.malformed);
  // Another name follows without an operator: it is left for the next term.
  EXPECT_EQ(PresetScanConditionTerm(u"Opt_HDD Opt_Step1", &term), 8);
  // The same term was filled with and_follows set by the call before, so this also shows that a
  // scan writes the flag afresh. The 8 characters are the name and the blank behind it.
  EXPECT_FALSE(term.and_follows);
  // A count of 0 means that no term was left, which is how a loop over the text knows its end.
  EXPECT_EQ(PresetScanConditionTerm(u" \t", &term), 0);
  // An overlong name is still used up whole, so the scan does not resume in its middle. The term
  // keeps the first kConditionNameChars characters with a terminator, and the flag tells that the
  // name is not complete.
  const std::u16string overlong(200, u'A');
  EXPECT_EQ(PresetScanConditionTerm(overlong.c_str(), &term), 200);
  EXPECT_TRUE(term.malformed);
  EXPECT_EQ(std::string(term.name).size(), static_cast<size_t>(kConditionNameChars));
}

// In "ConditionOption1_0" the first number is the group and the second the alternative. One
// alternative that holds is enough for its group, but each group that has keys must hold: with
// duplex on and no hard disk, group 0 holds, group 1 fails and the result is 0.
TEST_F(PresetConditionsTest, GroupsAreAndedAndTheirAlternativesOred) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char16_t*, const char16_t*>> keys;
    bool duplex, hdd;
    int result;
  } cases[] = {
      {"no condition section", {}, false, false, 1},
      {"one group holds", {{u"ConditionOption0_0", u"Opt_Duplex"}}, true, false, 1},
      {"one group fails", {{u"ConditionOption0_0", u"Opt_Duplex"}}, false, false, 0},
      {"second alternative holds",
       {{u"ConditionOption0_0", u"Opt_Duplex"}, {u"ConditionOption0_1", u"Opt_HDD"}},
       false,
       true,
       1},
      {"both groups must hold",
       {{u"ConditionOption0_0", u"Opt_Duplex"}, {u"ConditionOption1_0", u"Opt_HDD"}},
       true,
       false,
       0},
      // Alternative 1 is missing, so alternative 2 is never read.
      {"alternatives end at the first gap",
       {{u"ConditionOption0_0", u"Opt_Duplex"}, {u"ConditionOption0_2", u"Opt_HDD"}},
       false,
       true,
       0},
      // A group without keys is passed over; the next one is still examined.
      {"group 1 without group 0", {{u"ConditionOption1_0", u"Opt_HDD"}}, false, false, 0},
      {"group 9", {{u"ConditionOption9_0", u"Opt_HDD"}}, false, true, 1},
      {"malformed alternative does not hold", {{u"ConditionOption0_0", u"Opt_Duplex &"}}, true, true, 0},
      {"malformed alternative, the next one holds",
       {{u"ConditionOption0_0", u"& Opt_Duplex"}, {u"ConditionOption0_1", u"Opt_HDD"}},
       true,
       true,
       1},
  };
  for (const auto& c : cases) {
    // Keys of the case before would otherwise stay in the file and add groups or alternatives. For
    // the case without keys it also means that there is no file at all, which counts as no
    // condition.
    DeleteFileW(kPreset);
    for (const auto& [key, text] : c.keys) Key(key, text);
    Machine(c.duplex, c.hdd, false);
    EXPECT_EQ(PresetCheckConditions(kPreset, context_), c.result) << c.what;
  }
}

TEST_F(PresetConditionsTest, AnOverlongKeyTextIsRefusedNotCut) {
  // Cut at the reader's limit the text would end in "Opt_Duplex" and hold.
  std::u16string text;
  while (text.size() < kConditionTextChars - 10) text += u"Opt_HDD | ";
  // Ten characters are left below the limit, just the length of "Opt_Duplex", so " & Opt_HDD" lies
  // wholly beyond it.
  text.resize(kConditionTextChars - 10);
  text += u"Opt_Duplex & Opt_HDD";
  Key(u"ConditionOption0_0", text.c_str());
  // Duplex on and the hard disk off make the lost ending matter: "Opt_Duplex" alone would be true,
  // while the "& Opt_HDD" behind it turns the value false.
  Machine(true, false, false);
  EXPECT_EQ(PresetCheckConditions(kPreset, context_), 0);
}

TEST_F(PresetConditionsTest, AModelWithoutTheConditionItemOffersEveryFile) {
  // Replaces the model from SetUp with one that has the hard disk option but no condition item.
  // The key's text then has nothing to answer it, and the file counts as fitting (1) and is not
  // turned down.
  UseText(
      "*OpenUI *ZPD_OptionHDD: Boolean\n*ZPD_OptionHDD True: \"Installed\"\n"
      "*ZPD_OptionHDD False: \"Not installed\"\n*DefaultZPD_OptionHDD: False\n*CloseUI: *ZPD_OptionHDD\n");
  Key(u"ConditionOption0_0", u"Opt_HDD");
  EXPECT_EQ(PresetCheckConditions(kPreset, context_), 1);
}

// A missing key reads the same as "0", so a caller cannot tell the two apart by this answer.
TEST_F(PresetConditionsTest, AKeyIsSetWhenPresentAndNotZero) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"one", u"1", kPreset));
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"zero", u"0", kPreset));
  EXPECT_TRUE(IniIsKeySet(kPreset, u"s", u"one"));
  EXPECT_FALSE(IniIsKeySet(kPreset, u"s", u"zero"));
  EXPECT_FALSE(IniIsKeySet(kPreset, u"s", u"absent"));
}

}  // namespace
}  // namespace zema
