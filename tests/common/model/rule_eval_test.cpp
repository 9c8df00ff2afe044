#include <gtest/gtest.h>

#include "tables/fixed_tables.h"
#include "image_context_fixture.h"
#include "items/item_ids.h"
#include "model/model_lookup.h"
#include "model/model_vocabulary.h"
#include "model/rule_eval.h"
#include "storage/user_lists.h"
#include "tables/model_tables.h"
#include "winsim/win32.h"

namespace zema {
// Named for this file: the test files of a program are compiled together.
namespace rule_eval_test {

using testing::Option;

class RuleEvalTest : public testing::ImageContextTest {
 protected:
  // An image holding one program right after the header.
  ImageRecord Program(const RuleProgram& program) {
    std::vector<uint8_t> bytes(kImageHeaderSize + 4 * program.size() + 8, 0);
    for (size_t i = 0; i < program.size(); ++i) {
      WriteField<uint16_t>(bytes.data(), kImageHeaderSize + 4 * i, program[i].kind);
      WriteField<uint16_t>(bytes.data(), kImageHeaderSize + 4 * i + 2, program[i].value);
    }
    program_image_ = std::make_unique<ModelImage>(std::move(bytes));
    return {program_image_.get(), kImageHeaderSize};
  }

  std::unique_ptr<ModelImage> program_image_;
};

constexpr ProgramRecord Item(uint16_t id) { return {kProgramItem, id}; }
constexpr ProgramRecord Const(uint16_t value) { return {kProgramConstant, value}; }
constexpr ProgramRecord Op(uint16_t op) { return {kProgramOperator, op}; }
constexpr ProgramRecord End() { return {kProgramOperator, kOpEnd}; }

TEST_F(RuleEvalTest, ProgramsComputeOnUnsignedValuesAndStopWhereTheyCannotGoOn) {
  Set(12, 5);
  Set(727, 0xFFFFFFFF);
  ItemDescSetString(context_, ItemFind(context_, item::dmDeviceName), u"abc");
  RuleProgram too_deep(300, Const(1));
  too_deep.push_back(End());
  struct Case {
    const char* what;
    RuleProgram program;
    uint32_t result;
  } cases[] = {
      {"item > constant", {Item(12), Const(3), Op(kOpGreater), End()}, 1},
      {"constant > item", {Const(3), Item(12), Op(kOpGreater), End()}, 0},
      {"all ones > 1", {Item(727), Const(1), Op(kOpGreater), End()}, 1},
      {"all ones <= 1", {Item(727), Const(1), Op(kOpLessEqual), End()}, 0},
      {"! 7", {Const(7), Op(kOpNot), End()}, 0},
      {"! 0", {Const(0), Op(kOpNot), End()}, 1},
      {"&& pops both", {Const(0), Const(2), Op(kOpAnd), End()}, 0},
      {"|| pops both", {Const(0), Const(2), Op(kOpOr), End()}, 1},
      {"same item twice", {Item(12), Const(5), Op(kOpEqual), Item(12), Op(kOpAnd), End()}, 1},
      {"text length", {Item(1), End()}, 3},
      {"unknown item", {Const(9), Item(1700), Op(kOpEqual), End()}, 0},
      {"unknown records skipped", {{9, 9}, Const(4), Op(0), Op(11), End()}, 4},
      {"pop of an empty stack", {Op(kOpEqual), End()}, 0},
      {"more values than the stack holds", too_deep, 0},
      {"no end", {Const(1)}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RuleEvalProgram(Program(c.program), context_), c.result) << c.what;
  EXPECT_EQ(RuleEvalProgram({}, context_), 0u);
}

TEST_F(RuleEvalTest, ReservedIdsAreAnsweredByCodeNotByTheItemValue) {
  // Stored values that the item readers would answer 1 for.
  Set(864, 1);
  Set(1491, 1);
  Set(1508, 1);
  for (uint16_t id : {864, 1491, 1508}) {
    EXPECT_EQ(RuleEvalProgram(Program({Item(id), End()}), context_), 0u) << id;
  }
  struct Hook {
    const char* what;
    ItemValue front, api, quillet, preview, installed;
    int32_t result;
  } hooks[] = {
      {"all met", 0x100, 0, 0, 1, 1, 1},         {"front bit clear", 0xFF, 0, 0, 1, 1, 0},
      {"settings-API use", 0x100, 1, 0, 1, 1, 0}, {"bit 0 of 727 set", 0x100, 0, 1, 1, 1, 0},
      {"no preview", 0x100, 0, 0, 0, 1, 0},       {"728 low byte 0", 0x100, 0, 0, 1, 0, 0},
  };
  for (const auto& h : hooks) {
    Set(350, h.front);
    Set(245, h.api);
    Set(727, h.quillet);
    Set(603, h.preview);
    Set(728, h.installed);
    EXPECT_EQ(RuleEvalJudgeHookCore(context_, 1507), h.result) << h.what;
    EXPECT_EQ(RuleEvalProgram(Program({Item(1507), End()}), context_), static_cast<uint32_t>(h.result)) << h.what;
    EXPECT_EQ(RuleEvalJudgeHookCore(context_, 1508), 0) << h.what;
  }
}

TEST_F(RuleEvalTest, CustomPaperTypesByTheirMediaCode) {
  const std::pair<int, int> cases[] = {{13708, 1}, {13715, 8}, {13723, 16}, {13707, 0}, {13724, 0}};
  for (auto [code, slot] : cases) {
    const CustomMediaRow* row = RuleFindCustomMedia(code);
    EXPECT_EQ(row != nullptr ? row->slot : 0, slot) << code;
  }
}

TEST_F(RuleEvalTest, SampleModelHidesDisablesAndLocksByItsConditions) {
  UseSample("ZEMH3210");
  // Duplex is disabled without a duplex unit.
  SetUi(10014, 0);
  EXPECT_TRUE(RuleIsOptionDisabled(Node(58), 0, context_));
  SetUi(10014, 1);
  EXPECT_FALSE(RuleIsOptionDisabled(Node(58), 0, context_));
  // The upper bin is hidden without the upper bin; the other outputs never.
  const uint16_t upper = Option("IDS_OUTPUT_UPPERBIN");
  const uint16_t first_output =
      ModelGetItemOptions(item::zdmOutputTrayID, context_, nullptr).U16(image_option::kOptionId);
  SetUi(10056, 0);
  EXPECT_TRUE(ModelNodeIsHidden(context_, Node(53), upper));
  EXPECT_FALSE(ModelNodeIsHidden(context_, Node(53), first_output));
  SetUi(10056, 1);
  EXPECT_FALSE(ModelNodeIsHidden(context_, Node(53), upper));
  // Held and stored jobs need the hard disk: without it they are not offered; printing at once
  // always is.
  SetUi(10070, 0);
  EXPECT_TRUE(ModelNodeIsHidden(context_, Node(209), Option("IDS_PRINTTYPE_HOLD")));
  EXPECT_TRUE(ModelNodeIsHidden(context_, Node(209), Option("IDS_PRINTTYPE_STORED")));
  EXPECT_FALSE(ModelNodeIsHidden(context_, Node(209), Option("IDS_PRINTTYPE_NORMAL")));
  SetUi(10070, 1);
  EXPECT_FALSE(ModelNodeIsHidden(context_, Node(209), Option("IDS_PRINTTYPE_STORED")));
  // The print size is locked only while the paper is fitted to the automatic size: the option
  // rules' answer, not item 864's own value. Without a module answering the automatic size the
  // paper is never fitted.
  Set(864, 1);
  Set(350, 8);
  Set(385, 1);
  Set(46, 1024);
  EXPECT_FALSE(RuleIsOptionLocked(Node(46), 0, context_));
  EXPECT_FALSE(RuleIsOptionLocked(Node(58), 0, context_));
  // The colour item is hidden on a machine whose colour setting is not colour.
  const int color_symbol = Node(15).U16(image_node::kSymbol);
  SetUi(15, Option("IDS_COLOR"));
  EXPECT_FALSE(ItemIsHidden(context_, color_symbol));
  SetUi(15, Option("IDS_MONO"));
  EXPECT_TRUE(ItemIsHidden(context_, color_symbol));
  EXPECT_FALSE(ItemIsHidden(context_, 0));
}

TEST_F(RuleEvalTest, SampleModelAlertsAndTheirButtons) {
  UseSample("ZEMH3210");
  const uint16_t message = ModelLookupMessage("ZPD_DuplexSetMessage").value_or(0);
  const int ok = ModelLookupSymbol("IDOKBUTTON")->symbol;
  const int cancel = ModelLookupSymbol("IDCANCELBUTTON")->symbol;
  SetUi(10014, 0);
  SetUi(58, 1);
  EXPECT_EQ(RuleGetItemAlert(Node(58), context_), message);
  ImageRecord alert = RuleFindActiveAlert(Node(58).Follow(image_node::kRule).Follow(image_rule::kAlerts), context_);
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert.I16(image_alert::kIcon), 0x30);
  EXPECT_EQ(alert.I16(image_alert::kButtons), 1);
  // Cancel has no transaction; OK turns duplex off, and the alert no longer holds.
  EXPECT_EQ(RuleRunAlertAction(Node(58), alert, cancel, context_), 0);
  EXPECT_EQ(Ui(58), 1);
  EXPECT_EQ(RuleRunAlertAction(Node(58), alert, ok, context_), 0);
  EXPECT_EQ(Ui(58), 0);
  EXPECT_EQ(RuleGetItemAlert(Node(58), context_), 0);
  EXPECT_EQ(RuleRunButtonAction(alert, 77, context_), 0);
  EXPECT_EQ(RuleGetItemAlert(Node(12), context_), 0);  // the user-code hook is a module's to answer
}

TEST_F(RuleEvalTest, SampleModelTransactionsSetItemsAndNameThePage) {
  UseSample("ZEMH3210");
  SetUi(10070, 0);
  SetUi(209, Option("IDS_PRINTTYPE_HOLD"));
  EXPECT_EQ(RuleRunItemTransact(Node(209), context_), ModelLookupPage("ZPD_IDD_BASIC").value_or(0));
  EXPECT_EQ(Ui(209), Option("IDS_PRINTTYPE_NORMAL"));
  // Nothing holds any more.
  EXPECT_EQ(RuleRunItemTransact(Node(209), context_), 0);
  EXPECT_EQ(RuleRunBySymbol(Node(209).U16(image_node::kSymbol), 0, context_), 0);
  EXPECT_EQ(RuleRunItemTransact({}, context_), 0);
  EXPECT_FALSE(RuleFindBySymbol(0xFFFF, context_));
}

TEST_F(RuleEvalTest, AnEntryThatRepeatsTheConditionBeforeItIsEvaluatedAgainOnlyAfterItHeld) {
  UseText(
      "*Judge 1=Five: ZPD_IDC_PRESET_EDIT_COPIES == 5\n"
      "*Action 1=Six: { { ZPD_IDC_PRESET_EDIT_COPIES 6 } }\n"
      "*Action 2=Mark: { { ZPD_zdmQuillet 9 } }\n"
      "*Transact 1=Both: { { Five Six } { Five Mark } }\n"
      "*Exclusive: { { ZPD_IDC_PRESET_EDIT_COPIES NULL NULL NULL NULL Both NULL NULL } }\n");
  const int symbol = ModelLookupSymbol("ZPD_IDC_PRESET_EDIT_COPIES")->symbol;
  // Held: the first entry makes the condition false, so evaluating it again stops the second.
  Set(12, 5);
  Set(727, 1);
  EXPECT_EQ(RuleRunBySymbol(symbol, 0, context_), 0);
  EXPECT_EQ(Ui(12), 6);
  EXPECT_EQ(Ui(727), 1);
  // Failed: neither entry acts.
  Set(12, 4);
  EXPECT_EQ(RuleRunBySymbol(symbol, 0, context_), 0);
  EXPECT_EQ(Ui(12), 4);
  EXPECT_EQ(Ui(727), 1);
}

TEST_F(RuleEvalTest, TheBuiltInFunctionItemRunsAFixUpOnlyInTheUserInterface) {
  UseText(
      "*Judge 1=Always: ZPD_IDC_PRESET_ICONLIST == ZPD_IDC_PRESET_ICONLIST\n"
      "*Action 1=Clear: { { ZPD_BuiltInFunc BUILT_IN_FUNC_CLEAR_DIALOG } }\n"
      "*Transact 1=Run: { { Always Clear } }\n"
      "*Exclusive: { { ZPD_IDC_PRESET_ICONLIST NULL NULL NULL NULL Run NULL NULL } }\n");
  const int symbol = ModelLookupSymbol("ZPD_IDC_PRESET_ICONLIST")->symbol;
  const int32_t code = Option("BUILT_IN_FUNC_CLEAR_DIALOG");
  struct Case {
    CoreVariant variant;
    int32_t item;
  } cases[] = {{CoreVariant::Ui, 0}, {CoreVariant::Gr, code}, {CoreVariant::Exc, code}};
  for (const auto& c : cases) {
    SetCoreVariant(c.variant);
    Set(1050, 0);
    EXPECT_EQ(RuleRunBySymbol(symbol, 0, context_), 0);
    EXPECT_EQ(Ui(1050), c.item) << static_cast<int>(c.variant);
  }
}


// In the user interface the paper and zoom fix-ups a model's rule asks for on the built-in
// function item run as a control's own action would run them.
TEST_F(RuleEvalTest, TheBuiltInFixUpsOfARuleActInTheUserInterface) {
  struct Case {
    const char* code;
    void (*arrange)(DriverContext*);
    int item;  // the item the fix-up writes
    int32_t stale;
  } cases[] = {
      {"BUILT_IN_FUNC_RATE",
       [](DriverContext* c) {
         ItemSetValue(c, item::zdmOutPaperSize, 1024);
         ItemSetValue(c, item::zdmFuncSelectScale, 0);
       },
       item::zdmScaleH, 50},
      {"BUILT_IN_FUNC_PAPER_FREESIZEX", [](DriverContext* c) { ItemSetValue(c, item::dmPaperSize, 385); },
       item::wdmFreeSizeWidth, 1},
      {"BUILT_IN_FUNC_PRINT_FREESIZEX", [](DriverContext* c) { ItemSetValue(c, item::zdmOutPaperSize, 385); },
       item::wdmFreeSizeWidth, 1},
  };
  SetCoreVariant(CoreVariant::Ui);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    UseText(std::string("*Judge 1=Always: ZPD_IDC_PRESET_ICONLIST == ZPD_IDC_PRESET_ICONLIST\n"
                        "*Action 1=Fix: { { ZPD_BuiltInFunc ") + c.code + " } }\n"
                        "*Transact 1=Run: { { Always Fix } }\n"
                        "*Exclusive: { { ZPD_IDC_PRESET_ICONLIST NULL NULL NULL NULL Run NULL NULL } }\n");
    const int symbol = ModelLookupSymbol("ZPD_IDC_PRESET_ICONLIST")->symbol;
    c.arrange(context_);
    // What the fix-up leaves: the unscaled zoom, or the custom-size slot's width as a load gives it.
    int32_t expected = 100;
    if (c.item == item::wdmFreeSizeWidth) {
      UserListLoadFreeSize(context_, 1);
      expected = static_cast<int32_t>(ItemGetValue(context_, c.item, nullptr));
    }
    Set(c.item, expected == c.stale ? c.stale + 1 : c.stale);
    EXPECT_EQ(RuleRunBySymbol(symbol, 0, context_), 0);
    EXPECT_EQ(ItemGetValue(context_, c.item, nullptr), expected);
  }
}

// After an alert's button has acted, the control the alert names takes the keyboard focus when
// its page is open; with the page closed nothing is focused.
TEST_F(RuleEvalTest, AnAlertsButtonPutsTheFocusOnTheControlItNames) {
  UseSample("ZEMH3210");
  const int cancel = ModelLookupSymbol("IDCANCELBUTTON")->symbol;
  SetUi(10014, 0);
  SetUi(58, 1);
  ImageRecord alert = RuleFindActiveAlert(Node(58).Follow(image_node::kRule).Follow(image_rule::kAlerts), context_);
  ASSERT_TRUE(alert);
  ImageRecord action = alert.Follow(image_alert::kAlertActions);
  ASSERT_TRUE(action);
  UiPage* page = PageFind(context_, action.U16(image_alert_action::kPageId));
  ASSERT_NE(page, nullptr);
  const int control_id = action.U16(image_alert_action::kControlId);
  HWND window = CreateWindowExW(0, u"STATIC", u"", 0, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE, 0, 0, 20, 10, window,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id + 1)), nullptr, nullptr);
  HWND control = CreateWindowExW(0, u"BUTTON", u"", WS_CHILD | WS_VISIBLE, 0, 20, 20, 10, window,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  SetFocus(other);
  EXPECT_EQ(RuleRunAlertAction(Node(58), alert, cancel, context_), 0);
  EXPECT_EQ(GetFocus(), other) << "the page is not open";
  page->window = window;
  EXPECT_EQ(RuleRunAlertAction(Node(58), alert, cancel, context_), 0);
  EXPECT_EQ(GetFocus(), control);
  page->window = nullptr;
  DestroyWindow(window);
}

}  // namespace rule_eval_test
}  // namespace zema
