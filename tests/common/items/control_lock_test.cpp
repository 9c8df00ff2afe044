/*
 * Checks how ControlIsLocked decides between three sources: a lock program on the chosen option,
 * one on the rule of the whole item, and a plain lock item. A small model text declares both kinds
 * of program with the same condition, NoHdd. The fixture builds controls over that model's nodes,
 * and one test runs them through a table that sets the two deciding items before each query.
 */
#include <gtest/gtest.h>

#include "../model/image_context_fixture.h"
#include "tables/model_tables.h"
#include "items/item_helpers.h"
#include "model/control_state.h"

namespace zema {
namespace {

using testing::Option;

// The hold option carries its own lock condition; the output item's rule locks it as a whole;
// the colour item has a rule without any lock program.
constexpr char kModel[] =
    "*OpenUI *ZPD_OptionHDD: Boolean\n*DefaultZPD_OptionHDD: False\n*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_CHOICE_PRINTTYPE: PickOne\n"
    "*DefaultZPD_IDC_PRESET_CHOICE_PRINTTYPE: IDS_PRINTTYPE_NORMAL\n"
    "*ZPD_IDC_PRESET_CHOICE_PRINTTYPE IDS_PRINTTYPE_NORMAL: \"Normal\"\n"
    "*ZPD_IDC_PRESET_CHOICE_PRINTTYPE IDS_PRINTTYPE_HOLD: \"Hold\"\n"
    "*CloseUI\n"
    "*OpenUI *ZPD_IDC_PRESET_CHOICE_OUTPUT: PickOne\n"
    "*DefaultZPD_IDC_PRESET_CHOICE_OUTPUT: IDS_OUTPUT_DEFAULT\n"
    "*ZPD_IDC_PRESET_CHOICE_OUTPUT IDS_OUTPUT_DEFAULT: \"Default\"\n"
    "*CloseUI\n"
    "*Judge 1=NoHdd: ZPD_OptionHDD == 0\n"
    "*Item 1=PrintTypeRules: { { IDS_PRINTTYPE_HOLD NULL NULL NoHdd } }\n"
    "*Exclusive: {\n"
    "  { ZPD_IDC_PRESET_CHOICE_PRINTTYPE NULL NULL PrintTypeRules NULL NULL NULL NULL }\n"
    "  { ZPD_IDC_PRESET_CHOICE_OUTPUT NULL NULL NULL NULL NULL NULL NoHdd }\n"
    "}\n";

class ControlLock : public testing::ImageContextTest {
 protected:
  // Item 0 stands for a control without a node. For a pick-one item the control id is the option's
  // number, which is how the option's own program is found.
  UiControl Control(int item, int control_id, std::uint16_t lock_switch, std::uint16_t lock_item) {
    UiControl control{};
    control.control_id = static_cast<std::uint16_t>(control_id);
    control.node = item ? ModelNodeAddress(Node(item)) : nullptr;
    control.lock_string = lock_switch;
    control.lock_item = lock_item;
    return control;
  }
};

TEST_F(ControlLock, TheOptionsLockProgramThenTheRulesThenTheLockItemDecide) {
  // The text is put in use first because the table below takes its nodes and options from it.
  UseText(kModel);
  const int hold = Option("IDS_PRINTTYPE_HOLD");
  const int normal = Option("IDS_PRINTTYPE_NORMAL");
  struct Case {
    const char* what;
    UiControl control;
    ItemValue hdd;       // 10070: without it the lock conditions hold
    ItemValue tray_lock;  // 10419, the lock item of the controls below
    bool locked;
  } cases[] = {
      {"option program holds", Control(209, hold, 1, 10419), 0, 0, true},
      {"option program fails, lock item set", Control(209, hold, 1, 10419), 1, 1, false},
      {"no option program: the lock item", Control(209, normal, 1, 10419), 0, 1, true},
      {"no option program, lock item clear", Control(209, normal, 1, 10419), 0, 0, false},
      {"rule program holds", Control(53, 1, 1, 10419), 0, 0, true},
      {"rule program fails", Control(53, 1, 1, 10419), 1, 1, false},
      {"no node: the lock item", Control(0, 1, 1, 10419), 1, 1, true},
      {"no lock item", Control(0, 1, 1, 0), 1, 1, false},
      {"lock switch off", Control(209, hold, 0, 10419), 0, 1, false},
  };
  // Both values are set for each row, so no row depends on the one before. Where a program exists
  // its answer is final: with the hard disk item at 1 NoHdd fails, and the control stays unlocked
  // although the lock item is 1.
  for (const auto& c : cases) {
    Set(10070, c.hdd);
    Set(10419, c.tray_lock);
    EXPECT_EQ(ControlIsLocked(context_, &c.control), c.locked) << c.what;
  }
}

}  // namespace
}  // namespace zema
