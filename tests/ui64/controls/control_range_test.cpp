// The user-unit range of a size control: whole user units inside the stored limits of its
// numeric record, in either display unit.
#include <gtest/gtest.h>

#include "../../common/model/image_context_fixture.h"
#include "controls/control_values.h"
#include "items/item_ids.h"
#include "items/item_units.h"

namespace zema::ui {
namespace {

// One margin, in 1/1200 inch, whose limits fall between two steps of either display unit.
constexpr char kMarginModel[] = R"(*OpenUI *ZPD_IDC_MARGIN_EDIT_MARGIN: Numeric
*NumericValue: "0 0 -1000 1000 1 1 1 1"
*CloseUI: *ZPD_IDC_MARGIN_EDIT_MARGIN
)";

class ControlRange : public testing::ImageContextTest {};

TEST_F(ControlRange, ARecordsLimitsBecomeWholeUserUnitsInsideThem) {
  UseText(kMarginModel);
  UiControl control{};
  control.item = ItemFind(context_, item::zdmShiftMarginX);
  ASSERT_NE(control.item, nullptr);
  std::int32_t stored_low = 0, stored_high = 0;
  ASSERT_TRUE(ControlNumberLimits(context_, &control, &stored_low, &stored_high));
  const struct {
    const char* unit;
    ItemValue display_unit;
  } cases[] = {{"0.1 mm", 0}, {"0.01 inch", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    Set(item::zdmDspUnit, c.display_unit);
    std::int32_t low = 0, high = 0;
    ASSERT_TRUE(ItemGetControlRange(context_, &control, &low, &high));
    // Each limit shown is one the record takes, and the next step outward is not.
    EXPECT_GE(ItemSetUserUnits(context_, 0, low), stored_low);
    EXPECT_LT(ItemSetUserUnits(context_, 0, low - 1), stored_low);
    EXPECT_LE(ItemSetUserUnits(context_, 0, high), stored_high);
    EXPECT_GT(ItemSetUserUnits(context_, 0, high + 1), stored_high);
  }
}

TEST_F(ControlRange, AControlWithoutARecordHasNoRange) {
  UseText(kMarginModel);
  UiControl control{};
  control.item = ItemFind(context_, item::zdmShiftMarginY);
  std::int32_t low = 5, high = 6;
  EXPECT_FALSE(ItemGetControlRange(context_, &control, &low, &high));
  EXPECT_EQ(low, 5);
  EXPECT_EQ(high, 6);
}

}  // namespace
}  // namespace zema::ui
