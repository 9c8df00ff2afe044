// The test model that uses every statement form the reader knows (tests/common/model/
// ALLFORMS.ZCS): what each form compiles to, and the image it builds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "image_context_fixture.h"
#include "model/model_vocabulary.h"
#include "model/rule_eval.h"

namespace zema {
namespace {

using testing::Option;

std::string EveryFormText() {
  // The models folder lies two levels below the root the test path starts from. Binary mode keeps
  // the line ends as they are in the file; a file that does not open gives an empty text.
  std::ifstream in(testing::ModelsFolder().parent_path().parent_path() / "tests/common/model/ALLFORMS.ZCS",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An unknown name throws here, so a misspelt one fails the test instead of being compared as some
// number.
uint16_t Symbol(const char* name) { return ModelLookupSymbol(name).value().symbol; }

// Most checks read the parse state directly, before any image is built. The base's context has no
// compiled image until a test calls UseText.
class EveryFormTest : public testing::ImageContextTest {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    ModelParseReport report;
    state_ = ModelParseText(EveryFormText(), &report);
    ASSERT_NE(state_, nullptr);
    // The message is only evaluated when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(report.dropped.empty()) << report.dropped.front().keyword;
  }
  // Gives the nodes of one symbol in the order the parse state lists them, so a variant block
  // comes as a further entry under the same name. The pointers belong to state_ and hold only
  // while it lives.
  std::vector<const ModelNode*> Nodes(const char* name) {
    std::vector<const ModelNode*> nodes;
    for (const auto& node : state_->nodes) {
      if (node->symbol == Symbol(name)) nodes.push_back(node.get());
    }
    return nodes;
  }
  // Keeps the options' order, which the default indexes count by. The node must have values.
  static std::vector<uint16_t> OptionIds(const ModelNode& node) {
    std::vector<uint16_t> ids;
    for (const auto& option : node.values->options) ids.push_back(option.option_id);
    return ids;
  }

  // Owns the nodes, rules and command blocks the tests point into.
  std::unique_ptr<ModelParseState> state_;
};

TEST_F(EveryFormTest, ItemsAndTheirValues) {
  const ModelNode& many = *Nodes("ZPD_LanguageID").at(0);
  EXPECT_EQ(many.ui_type, kUiPickMany);
  EXPECT_EQ(OptionIds(many), (std::vector<uint16_t>{Option("ZDMLANG_ENGLISH"), Option("ZDMLANG_GERMAN"),
                                                    Option("ZDMLANG_FRENCH")}));
  EXPECT_FALSE(many.values->options[0].text.has_value());  // a bare name has no text
  EXPECT_EQ(many.default_index, 0);

  // The variant block shares the first block's options (its option line goes to them) and keeps
  // its own default and command.
  auto stamp = Nodes("ZPD_StampKind");
  ASSERT_EQ(stamp.size(), 2u);
  EXPECT_EQ(stamp[1]->variant, 2);
  EXPECT_EQ(stamp[1]->values, stamp[0]->values);
  EXPECT_EQ(OptionIds(*stamp[0]), (std::vector<uint16_t>{Option("ZDMWATER_OFF"), Option("ZDMWATER_TXT"),
                                                         Option("ZDMWATER_IMG")}));
  // Both defaults count from 0 in the shared list: 1 is ZDMWATER_TXT for the first block, 2 is
  // ZDMWATER_IMG for the variant.
  EXPECT_EQ(stamp[0]->default_index, 1);
  EXPECT_EQ(stamp[1]->default_index, 2);
  EXPECT_EQ(stamp[0]->command->second, "\r\n");
  EXPECT_EQ(stamp[1]->command->first, "@PJL SET OVERLAY=");
  // The command's second part is optional, and leaving it out is told apart from giving an empty
  // text.
  EXPECT_FALSE(stamp[1]->command->second.has_value());

  const ModelNode& paper = *Nodes("ZPD_IDC_PRESET_CHOICE_PAPERSIZE").at(0);
  const auto& a4 = paper.values->options.at(0).page_values;
  ASSERT_EQ(a4.size(), 3u);
  EXPECT_EQ(a4[0].resolution, Option("ZDMRESO_300DPI"));
  EXPECT_EQ(a4[1].resolution, 1200);  // a number where no named constant stands
  EXPECT_EQ(a4[1].paper_length, 14031);
  // The third entry depends on an item's value: it carries the symbol of ZPD_OptionDuplex and the
  // value 1 to compare with.
  EXPECT_EQ(a4[2].cond_symbol, Symbol("ZPD_OptionDuplex"));
  EXPECT_EQ(a4[2].cond_value, 1);
  EXPECT_EQ(a4[2].height, 4763);
  EXPECT_EQ(a4[2].paper_width, 0);
  EXPECT_EQ(paper.values->options.at(1).mm_width, 1480);
  EXPECT_EQ(paper.values->options.at(1).mm_length, 0);

  const ModelNode& tray = *Nodes("ZPD_Tray1PaperSize").at(0);
  // The type is a set of flags, so an identity item still says what kind of choice it offers.
  EXPECT_EQ(tray.ui_type, kUiIdentity | kUiPickPage);
  EXPECT_EQ(tray.values, paper.values);

  const auto& slots = Nodes("ZPD_IDC_PRESET_CHOICE_SOURCETRAY").at(0)->values->options;
  EXPECT_EQ(slots.at(0).papers, (std::vector<uint16_t>{Option("IDS_PAPERSIZE_A4"), Option("IDS_PAPERSIZE_A5")}));
  EXPECT_TRUE(slots.at(1).papers.empty());

  const NumericRecord& copies = *Nodes("ZPD_IDC_PRESET_EDIT_COPIES").at(0)->values->numeric;
  // All nine columns are compared in one go, in their order; the last three, 10, 7 and 8, differ
  // so that a mix-up among them shows.
  EXPECT_EQ((std::vector<int32_t>{copies.lead, copies.first, copies.default_value, copies.minimum, copies.maximum,
                                  copies.fifth, copies.sixth, copies.seventh, copies.eighth}),
            (std::vector<int32_t>{3, 1, 1, 1, 999, 1, 10, 7, 8}));

  const StringRecord& name = *Nodes("ZPD_DeviceName").at(0)->values->string;
  EXPECT_EQ(name.max_length, 31);
  EXPECT_EQ(name.kind, 2);      // ASCII
  EXPECT_EQ(name.show, 0x200);  // ShowCapital
  // The default is kept as the id of a named constant, not as its text.
  EXPECT_EQ(name.default_value, Option("ZDMLANG_GERMAN"));

  const auto& fonts = Nodes("ZPD_IDC_USER_OTHERS_CHOICE_TTF").at(0)->values->options.at(0);
  EXPECT_EQ(fonts.second_texts.at(1), "Times");
  EXPECT_EQ(state_->device_fonts.size(), 2u);
  ASSERT_EQ(state_->font_cartridges.size(), 1u);
  EXPECT_EQ(state_->font_cartridges[0].number, 7);
}

TEST_F(EveryFormTest, RuleSectionsByNameAndByNumber) {
  // Judge 3 names the two Judges before it and copies their programs.
  RuleProgram both = state_->FindJudge(1)->program;
  // A program closes with an end entry. It is taken off both copies so that their terms can be
  // joined, giving the first Judge's terms, the second's, then And and a single end: the operator
  // follows its operands. The programs in state_ stay whole.
  both.pop_back();
  RuleProgram many = state_->FindJudge(2)->program;
  many.pop_back();
  both.insert(both.end(), many.begin(), many.end());
  both.push_back({kProgramOperator, kOpAnd});
  both.push_back({kProgramOperator, kOpEnd});
  EXPECT_EQ(state_->FindJudge(3)->program, both);

  // The row's columns name three different Judges, 1 for hidden, 2 for disabled and 3 for lock, so
  // a swapped column is noticed.
  const ItemRuleRow& row = state_->items.at(0).rows.at(0);
  EXPECT_EQ((std::vector<int>{row.option_id, row.hidden_judge, row.disabled_judge, row.lock_judge}),
            (std::vector<int>{Option("ZDMWATER_IMG"), 1, 2, 3}));

  const auto& copy_fix = state_->transacts.at(0).rows;
  ASSERT_EQ(copy_fix.size(), 2u);
  EXPECT_EQ(copy_fix[0].judge, 2);   // Judge2
  EXPECT_EQ(copy_fix[0].action, 1);  // Action1
  EXPECT_EQ(copy_fix[1].judge, 0);   // NULL
  EXPECT_EQ(copy_fix[1].action, 1);  // OneCopy

  // Rows of all sections are put into one list in section order, so the comparison also pins which
  // row follows which.
  std::vector<std::vector<int>> answers;
  for (const auto& section : state_->alert_actions) {
    for (const auto& r : section.rows) answers.push_back({r.button_id, r.transact, r.page_id, r.control_id});
  }
  // The control id is taken from the first row, so the comparison asks that the second row names
  // the same control and that the last two name none, as 0.
  const int basic = 1002, copies_control = answers.at(0).at(3);
  EXPECT_EQ(answers, (std::vector<std::vector<int>>{{6, 1, basic, copies_control}, {7, 0, basic, copies_control},
                                                    {4, 2, basic, 0}, {3, 0, basic, 0}}));

  std::vector<std::vector<int>> alerts;
  for (const auto& section : state_->alerts) {
    for (const auto& r : section.rows) alerts.push_back({r.judge, r.icon, r.buttons, r.timing, r.alert_action});
  }
  EXPECT_EQ(alerts, (std::vector<std::vector<int>>{
                        {2, 0x20, 4, 3, 1},  // question icon, YES/NO
                        {1, 0x10, 5, 0, 2},  // RETRY/CANCEL
                        {3, 0x30, 2, 1, 2},  // ABORT/RETRY/IGNORE; numbered Judge and AlertAction
                    }));
  EXPECT_EQ(state_->alerts.at(0).rows.at(0).message_id, ModelLookupMessage("ZPD_DuplexSetMessage").value());

  ASSERT_EQ(state_->rules.size(), 2u);
  const ExclusiveRule& stamp = state_->rules[1];
  EXPECT_EQ(stamp.symbol, Symbol("ZPD_StampKind"));
  // The columns hold section numbers, not positions: this rule's second transact is section 1,
  // while the first rule's, checked below, is section 2.
  EXPECT_EQ((std::vector<int>{stamp.hidden_judge, stamp.disabled_judge, stamp.item_section, stamp.alert_section,
                              stamp.transact_section, stamp.second_transact_section, stamp.lock_judge}),
            (std::vector<int>{1, 3, 1, 2, 2, 1, 2}));
  EXPECT_EQ(state_->rules[0].second_transact_section, 2);
}

TEST_F(EveryFormTest, CommandGroupsWithNumberedJudgesAndGroupTypes) {
  const CommandBlock& start = *state_->command_groups[kJobStart];
  // Entries keep the order of the text: a string, an item, then two conditional blocks. The count
  // is asserted because the lines below index up to 3.
  ASSERT_EQ(start.then_entries.size(), 4u);
  EXPECT_EQ(start.then_entries[0].kind, kEntryString);
  EXPECT_EQ(start.then_entries[1].kind, kEntryItem);
  EXPECT_EQ(start.then_entries[1].symbol, Symbol("ZPD_IDC_PRESET_EDIT_COPIES"));
  EXPECT_EQ(start.then_entries[1].number, 2);
  const CommandBlock& many = *start.then_entries[2].block;
  EXPECT_EQ(many.judge, 2);
  EXPECT_EQ(many.then_entries.at(0).kind, kEntryFonts);
  EXPECT_EQ(many.else_entries.at(0).symbol, Symbol("ZPD_StampKind"));
  const CommandBlock& numbered = *start.then_entries[3].block;
  EXPECT_EQ(numbered.judge, 1);  // Judge1
  ASSERT_EQ(numbered.else_entries.size(), 1u);
  // An ElseIf has no kind of its own here: it becomes a nested block, the sole else entry of the
  // block before it. When Judge 1 says no, Judge 3 is asked next.
  EXPECT_EQ(numbered.else_entries[0].block->judge, 3);  // ElseIf
  for (int event = 0; event < kEventCount; ++event) EXPECT_NE(state_->command_groups[event], nullptr) << event;
}

// The image of the model passes its check, and its rules act as their columns say.
TEST_F(EveryFormTest, TheImageAppliesTheLockAndSecondTransactColumns) {
  // Node lookups and rule evaluation work on the context's image, so the text is parsed again and
  // built into one; state_ plays no part in this test.
  UseText(EveryFormText());
  const int copies = ModelLookupSymbol("ZPD_IDC_PRESET_EDIT_COPIES")->item_id;
  const int stamp = ModelLookupSymbol("ZPD_StampKind")->item_id;
  ImageRecord node = Node(stamp);
  ASSERT_TRUE(node);
  ImageRecord rule = node.Follow(image_node::kRule);
  // Both columns lead to the same record in the image: the stamp's second transact is the section
  // the copies rule uses as its first.
  EXPECT_EQ(rule.Follow(image_rule::kSecondTransacts),
            Node(copies).Follow(image_node::kRule).Follow(image_rule::kTransacts));
  // The stamp's lock column names Judge 2, whose answer turns with the number of copies: yes at 9,
  // no at 2. The same rule record serves both times, so the answer is worked out from the context
  // at each call.
  Set(copies, 9);
  EXPECT_TRUE(RuleEvalLock(rule, 0, context_));
  Set(copies, 2);
  EXPECT_FALSE(RuleEvalLock(rule, 0, context_));
}

}  // namespace
}  // namespace zema
