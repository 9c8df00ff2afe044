// The custom sizes' limits per tray and orientation in both units, the limits of the size fields
// of the two custom-size dialogs, and the exact inch entry of the input custom size: switching
// the unit back and forth never moves an entered size, and the devmode and the size fields take
// the exact inch values while the size is entered in inches.
#include <gtest/gtest.h>

#include <vector>

#include "../storage/storage_fixture.h"
#include "context/driver_context.h"
#include "devmode/public_layout.h"
#include "features/custom_sizes/free_size_limits.h"
#include "items/control_lookup.h"
#include "items/item_access.h"
#include "items/item_ids.h"
#include "items/item_units.h"
#include "modules/control_events.h"
#include "modules/module_registry.h"

namespace zema {
namespace {

constexpr int kMetric = 0, kInch = 1;

class FreeSizeLimitsTest : public testing::StorageTest {
 protected:
  void SetUp() override {
    StorageTest::SetUp();
    context_ = Open();
    ASSERT_NE(context_, nullptr);
  }
  void Unit(int unit) {
    ItemSetValue(context_, item::zdmDspUnit, unit);
    ItemSetValue(context_, item::wdmDspUnit, unit);
  }
  // The input custom size being entered on dialog 1041, from tray 4 portrait.
  void InputSize(int unit) {
    Unit(unit);
    ItemSetValue(context_, item::dmPaperSize, 256);
    ItemSetValue(context_, item::wdmInputFreeSizeType, 1);
    ItemSetValue(context_, item::zdmPaperFreeSizeTray, 4);
    ItemSetValue(context_, item::zdmPaperFreeSizeOrient, 1);
  }
  // The display unit changes in the unit dialog and its OK runs.
  void SwitchTo(int unit) {
    ItemSetValue(context_, item::zdmDspUnit, unit);
    FreeSizeSwitchUnit(context_);
  }
  std::int32_t Get(int id) { return static_cast<std::int32_t>(ItemGetValue(context_, id, nullptr)); }
  std::int32_t User(std::int32_t stored) { return ItemGetUserUnits(context_, 0, stored); }

  DriverContext* context_ = nullptr;
};

// The rows of the built-in table, rounded inwards to whole tenths of a millimetre or hundredths
// of an inch: the user-unit limits and stored limits that stay inside the row.
TEST_F(FreeSizeLimitsTest, LimitsPerTrayOrientationAndUnit) {
  struct Case {
    int tray, orientation, unit, length;
    bool found;
    std::int32_t user_min, user_max, row_min, row_max;
  } cases[] = {
      {4, 1, kMetric, 1, true, 2570, 20000, 12140, 94488},
      {4, 1, kInch, 1, true, 1012, 7874, 12144, 94488},
      {4, 1, kMetric, 0, true, 2100, 9144, 9920, 43200},
      {4, 1, kInch, 0, true, 827, 3600, 9921, 43200},
      {4, 2, kMetric, 1, true, 2570, 9144, 12140, 43200},
      {287, 1, kMetric, 1, true, 2794, 150000, 13200, 708660},
      {288, 2, kInch, 0, true, 1100, 3600, 13200, 43200},
      {4, 3, kMetric, 1, false, 0, 0, 0, 0},
      {7, 1, kInch, 1, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tray << "/" << c.orientation << " unit " << c.unit << " length " << c.length);
    Unit(c.unit);
    int maximum = -1, minimum = -1;
    EXPECT_EQ(FreeSizeGetLimits(context_, c.tray, c.orientation, &maximum, &minimum, c.length), c.found ? 1 : 0);
    if (!c.found) continue;
    EXPECT_EQ(User(minimum), c.user_min);
    EXPECT_EQ(User(maximum), c.user_max);
    EXPECT_GE(minimum, c.row_min);
    EXPECT_LE(maximum, c.row_max);
  }
}

// A printer that reports its own limit sets takes its limits from them; this build has none.
TEST_F(FreeSizeLimitsTest, ReportedLimitSetsReplaceTheTable) {
  int maximum = 0, minimum = 0;
  ASSERT_EQ(FreeSizeGetLimits(context_, 4, 1, &maximum, &minimum, 1), 1);
  ItemSetValue(context_, item::wdmPrnInfoFuncSupport0, 1);
  EXPECT_EQ(FreeSizeGetLimits(context_, 4, 1, &maximum, &minimum, 1), 0);
}

// The size fields take the limits of the size their dialog edits: dialog 1017 the slot's tray,
// dialog 1041 the input or the output size's; other controls and pages have none.
TEST_F(FreeSizeLimitsTest, FieldsTakeTheLimitsOfTheirSize) {
  Unit(kMetric);
  ItemSetValue(context_, item::wdmFreeSizeTray, 4);
  ItemSetValue(context_, item::wdmFreeSizeOrient, 2);
  ItemSetValue(context_, item::zdmPaperFreeSizeTray, 4);
  ItemSetValue(context_, item::zdmPaperFreeSizeOrient, 1);
  ItemSetValue(context_, item::zdmPrintFreeSizeTray, 287);
  ItemSetValue(context_, item::zdmPrintFreeSizeOrient, 1);
  struct Case {
    int page, control, input_type;
    bool found;
    std::int32_t user_max;
  } cases[] = {
      {1017, 2220, 1, true, 9144},   {1017, 2225, 1, true, 9144},    {1041, 2682, 1, true, 20000},
      {1041, 2595, 1, true, 20000},  {1041, 2682, 2, true, 150000},  {1041, 2596, 2, true, 9144},
      {1041, 2697, 1, false, 0},     {1002, 2220, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.page << "/" << c.control << " type " << c.input_type);
    ItemSetValue(context_, item::wdmInputFreeSizeType, c.input_type);
    int maximum = 0, minimum = 0;
    EXPECT_EQ(FreeSizeGetPageControlLimits(context_, c.page, c.control, &maximum, &minimum), c.found ? 1 : 0);
    if (c.found) {
      EXPECT_EQ(User(maximum), c.user_max);
    }
  }
  // Event 46 answers for the fields of the context's current page.
  context_->current_page = 1041;
  ItemSetValue(context_, item::wdmInputFreeSizeType, 1);
  FieldLimitsEvent limits{ControlFind(context_, PageFind(context_, 1041), 2689), 0, 0, 0};
  ModuleBroadcastEvent(context_, kEventFieldLimits, &limits);
  EXPECT_EQ(limits.answered, 1);
  EXPECT_EQ(limits.minimum, 2100);
  EXPECT_EQ(limits.maximum, 9144);
}

// An entered inch size survives a switch to millimetres and back exactly, and a size entered in
// millimetres shows its inch value and comes back to its millimetres; a size beyond the tray's
// limits comes back inside them.
TEST_F(FreeSizeLimitsTest, SwitchingUnitsKeepsTheEnteredSize) {
  // Sizes inside tray 4's portrait limits (lengths 10.12-78.74 inch, widths 8.27-36.00 inch).
  const struct {
    std::int32_t length, width;
  } sizes[] = {{1169, 850}, {1100, 827}, {1012, 3600}, {1400, 1169}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.length << " x " << size.width);
    InputSize(kInch);
    ItemSetValue(context_, item::zdmPaperINCHLength, size.length);
    ItemSetValue(context_, item::zdmPaperINCHWidth, size.width);
    ItemSetUserUnits(context_, item::zdmPaperFreeSizeLength, size.length);
    ItemSetUserUnits(context_, item::zdmPaperFreeSizeWidth, size.width);
    SwitchTo(kMetric);
    const std::int32_t length_mm = User(Get(item::zdmPaperFreeSizeLength));
    const std::int32_t width_mm = User(Get(item::zdmPaperFreeSizeWidth));
    SwitchTo(kInch);
    EXPECT_EQ(Get(item::zdmPaperINCHLength), size.length);
    EXPECT_EQ(Get(item::zdmPaperINCHWidth), size.width);
    SwitchTo(kMetric);
    EXPECT_EQ(User(Get(item::zdmPaperFreeSizeLength)), length_mm);
    EXPECT_EQ(User(Get(item::zdmPaperFreeSizeWidth)), width_mm);
  }
  InputSize(kMetric);
  ItemSetUserUnits(context_, item::zdmPaperFreeSizeLength, 2970);
  ItemSetUserUnits(context_, item::zdmPaperFreeSizeWidth, 2100);
  SwitchTo(kInch);
  EXPECT_EQ(Get(item::zdmPaperINCHLength), 1169);
  EXPECT_EQ(Get(item::zdmPaperINCHWidth), 827) << "210 mm is 8.268 inch, below the tray's smallest width of 8.27";
  // Beyond the tray's largest length: the inch value is the largest length the tray takes.
  InputSize(kMetric);
  ItemSetUserUnits(context_, item::zdmPaperFreeSizeLength, 25000);
  SwitchTo(kInch);
  EXPECT_EQ(Get(item::zdmPaperINCHLength), 7874);
}

// While the size is entered in inches, the fields of dialog 1041 show and take the exact inch
// values and a devmode's paper size comes from them; in millimetres the events change nothing.
TEST_F(FreeSizeLimitsTest, InchEntryEvents) {
  UiPage* page = PageFind(context_, 1041);
  UiControl* length = ControlFind(context_, page, 2682);
  UiControl* width = ControlFind(context_, page, 2690);
  ASSERT_TRUE(length && width);
  for (int unit : {kInch, kMetric}) {
    SCOPED_TRACE(unit);
    InputSize(unit);
    ItemSetValue(context_, item::zdmPaperINCHLength, 0);
    ItemSetValue(context_, item::zdmPaperINCHWidth, 0);
    const bool inch = unit == kInch;
    ControlValueEvent typed{length, 1169};
    ModuleBroadcastEvent(context_, kEventNumberTyped, &typed);
    EXPECT_EQ(Get(item::zdmPaperINCHLength), inch ? 1169 : 0);
    ControlValueEvent committed{width, 6600};  // 5.50 inch stored
    ModuleBroadcastEvent(context_, kEventNumberCommitted, &committed);
    EXPECT_EQ(Get(item::zdmPaperINCHWidth), inch ? 550 : 0);
    ControlValueEvent shown{length, 0};
    ModuleBroadcastEvent(context_, kEventNumberShow, &shown);
    EXPECT_EQ(shown.value, inch ? 1169 : 0);

    std::vector<std::uint8_t> devmode(1236, 0);
    DmSetShort(devmode.data(), dm::kPaperLength, 2970);
    DmSetShort(devmode.data(), dm::kPaperWidth, 2100);
    CustomSizeShownEvent fill{devmode.data(), 0};
    ModuleBroadcastEvent(context_, kEventSizeFilled, &fill);
    EXPECT_EQ(fill.handled, inch ? 1 : 0);
    EXPECT_EQ(DmShort(devmode.data(), dm::kPaperLength), 2970) << "11.69 inch is 297.0 mm";
    EXPECT_EQ(DmShort(devmode.data(), dm::kPaperWidth), inch ? 1397 : 2100);
    ModuleBroadcastEvent(context_, kEventSizeTakenOver, devmode.data());
    EXPECT_EQ(Get(item::zdmPaperINCHWidth), inch ? 550 : 0);
  }
}

}  // namespace
}  // namespace zema
