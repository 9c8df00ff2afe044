// The dialog-free rule helpers on the first sample printer's context: hidden and disabled tests
// of items, options and symbols, and the alert and transaction runners.
#include <gtest/gtest.h>

#include "constraint_fixture.h"
#include "context/driver_context.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "model/model_vocabulary.h"
#include "resolve/constraint_object.h"
#include "resolve/resolve_rules.h"

namespace zema::testing {
namespace {

constexpr int kColorSymbol = 422, kDuplexSymbol = 458, kOrientationSymbol = 418;
// The button numbers match the Windows IDOK and IDCANCEL, so an alert is answered here as a
// message box would answer it.
constexpr int kOk = 1, kCancel = 2;

class ResolveRulesTest : public ConstraintTest {
 protected:
  void SetUp() override {
    ConstraintTest::SetUp();
    Open();
    // Borrowed from the object: the tests read and write items through it but never release it.
    context_ = static_cast<ConstraintObject*>(object_)->context;
  }
  // A name the model does not know becomes -1 instead of an exception.
  int32_t Option(const char* name) { return ModelLookupOption(name).value_or(-1); }
  // Duplex on a postcard: the sample model refuses it.
  void DuplexPostcard() {
    // Writing the two values does not settle their conflict: duplex still reads 1 until one of the
    // rule runners puts it back to 0.
    ItemSetUiValue(context_, item::dmPaperSize, Option("IDS_PAPERSIZE_POSTCARD"));
    ItemSetUiValue(context_, item::zdmFuncSelectDuplex, 1);
  }
  DriverContext* context_ = nullptr;
};

// The answers have three states: 1 for yes, 0 for no and -1 for no rule. Since -1 is also true in
// a condition, callers must compare the number.
TEST_F(ResolveRulesTest, HiddenAndDisabledTestsTellAMissingRuleApart) {
  EXPECT_EQ(RuleIsItemOptionHidden(item::dmOrientation, 0, context_), -1) << "no rule";
  EXPECT_EQ(RuleIsItemOptionHidden(item::dmPaperSize, Option("IDS_PAPERSIZE_POSTCARD"), context_), 0);
  EXPECT_EQ(RuleIsItemOptionHidden(item::dmPaperSize, Option("IDS_PAPERSIZE_A4"), context_), 1)
      << "no row for the option";
  EXPECT_EQ(RuleIsItemOptionHidden(item::zdmFuncSelectDuplex, 0, context_), 0) << "the rule has no hidden program";
  EXPECT_EQ(RuleEvalHiddenOrMissing({}, 0, context_), 1);

  EXPECT_EQ(RuleIsSymbolHidden(kColorSymbol, 0, context_), 1) << "a black-and-white printer hides colour";
  EXPECT_EQ(RuleIsSymbolHidden(kOrientationSymbol, 0, context_), -1);
  EXPECT_EQ(RuleIsSymbolDisabled(kDuplexSymbol, 0, context_), 0);
  // The disabled test reads the context at each call, so clearing this option turns the same
  // question from 0 to 1.
  ItemSetValue(context_, item::zdmSourceOptionTypeDuplex, 0);
  EXPECT_EQ(RuleIsSymbolDisabled(kDuplexSymbol, 0, context_), 1);
  EXPECT_EQ(RuleIsSymbolDisabled(kOrientationSymbol, 0, context_), -1);
}

// The duplex alert answered without a dialog: OK applies its fix, Cancel has no action.
TEST_F(ResolveRulesTest, AlertsAreAnsweredWithTheButtonGiven) {
  ImageRecord alerts = ModelGetItemRule(item::zdmFuncSelectDuplex, context_).Follow(image_rule::kAlerts);
  ASSERT_TRUE(alerts);
  DuplexPostcard();
  // Cancel goes first because it leaves duplex at 1 for OK to clear. After OK the value would
  // already be 0, and Cancel would prove nothing.
  RuleRunFirstAlertAction(alerts, kCancel, context_);
  EXPECT_EQ(ItemGetUiValue(context_, item::zdmFuncSelectDuplex, nullptr), 1);
  RuleRunFirstAlertAction(alerts, kOk, context_);
  EXPECT_EQ(ItemGetUiValue(context_, item::zdmFuncSelectDuplex, nullptr), 0);
}

TEST_F(ResolveRulesTest, TransactionsApplyWhereTheirConditionHolds) {
  ImageRecord transactions = ModelGetItemRule(item::zdmFuncSelectDuplex, context_).Follow(image_rule::kTransacts);
  ASSERT_TRUE(transactions);
  // Only duplex is set, so the condition fails: the runner answers false and the 1 stays. With the
  // postcard added, the same list answers true and duplex goes to 0.
  ItemSetUiValue(context_, item::zdmFuncSelectDuplex, 1);
  EXPECT_FALSE(RuleRunActionList(transactions, context_)) << "duplex on A4 stands";
  EXPECT_EQ(ItemGetUiValue(context_, item::zdmFuncSelectDuplex, nullptr), 1);
  DuplexPostcard();
  EXPECT_TRUE(RuleRunActionList(transactions, context_));
  EXPECT_EQ(ItemGetUiValue(context_, item::zdmFuncSelectDuplex, nullptr), 0);
}

}  // namespace
}  // namespace zema::testing
