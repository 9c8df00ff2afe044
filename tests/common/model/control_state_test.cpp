/*
 * Checks the disabled and hidden answers of a control and whether it must be looked at again. Each
 * test sets item values in a context that carries the ZEMH3210 image, builds a control by hand and
 * questions it. The control's state word holds the last answer, hidden in bit 0 and disabled from
 * bit 2 up, so the tests rewrite it between questions.
 */
#include <gtest/gtest.h>

#include "tables/model_tables.h"
#include "image_context_fixture.h"
#include "model/control_state.h"

namespace zema {
namespace {

using testing::Option;

class ControlStateTest : public testing::ImageContextTest {
 protected:
  void SetUp() override {
    ImageContextTest::SetUp();
    // The base must have made the context first, since the sample's image is attached to it.
    UseSample("ZEMH3210");
  }
  UiControl Control(int item, int control_id, uint16_t state) {
    UiControl control{};
    control.control_id = static_cast<uint16_t>(control_id);
    control.node = ModelNodeAddress(Node(item));
    control.state = state;
    return control;
  }
  // No item counts as changed any more.
  void ForgetChanges() {
    for (int i = 0; i < context_->items->count; ++i) context_->items->rows[i].state &= ~kItemStateChangedMask;
  }
};

TEST_F(ControlStateTest, DisabledStateFollowsTheRulesUnlessTheControlHasNoNode) {
  SetUi(10014, 0);
  UiControl duplex = Control(58, 1, 0);
  EXPECT_EQ(ControlEvalDisabled(context_, nullptr, &duplex), 1);
  EXPECT_TRUE(ControlDisabledChanged(context_, nullptr, &duplex));
  duplex.state = 1 << 2;
  // The stored 1 now matches the rules' answer; with no item marked as changed either, nothing
  // calls for another look.
  ForgetChanges();
  EXPECT_FALSE(ControlDisabledChanged(context_, nullptr, &duplex));
  // A change of the duplex unit may change the answer, so the control is looked at again.
  SetUi(10014, 1);
  EXPECT_EQ(ControlEvalDisabled(context_, nullptr, &duplex), 0);
  EXPECT_TRUE(ControlDisabledChanged(context_, nullptr, &duplex));
  // Per-option rows: a held job is hidden without the hard disk, not disabled.
  SetUi(10070, 0);
  UiControl hold = Control(209, Option("IDS_PRINTTYPE_HOLD"), 0);
  EXPECT_EQ(ControlEvalDisabled(context_, nullptr, &hold), 0);

  UiControl unbound = duplex;
  unbound.node = nullptr;
  unbound.state = 2 << 2;
  EXPECT_EQ(ControlEvalDisabled(context_, nullptr, &unbound), 2);
  EXPECT_FALSE(ControlDisabledChanged(context_, nullptr, &unbound));
  const uint8_t elsewhere[48] = {};
  // An address outside the image counts as no node: the stored 2 comes back, not an answer of the
  // rules.
  unbound.node = elsewhere;
  EXPECT_EQ(ControlEvalDisabled(context_, nullptr, &unbound), 2);
}

TEST_F(ControlStateTest, HiddenStateOfAnOptionControl) {
  SetUi(10056, 0);
  UiControl upper = Control(53, Option("IDS_OUTPUT_UPPERBIN"), 0);
  EXPECT_TRUE(ControlHiddenChanged(context_, &upper));
  upper.state = 1;
  ForgetChanges();
  EXPECT_FALSE(ControlHiddenChanged(context_, &upper));
  SetUi(10056, 1);
  EXPECT_TRUE(ControlHiddenChanged(context_, &upper));
  // With item 10056 at 1 the upper bin is shown, so a stored 0 is the settled state.
  upper.state = 0;
  ForgetChanges();
  EXPECT_FALSE(ControlHiddenChanged(context_, &upper));
}

}  // namespace
}  // namespace zema
