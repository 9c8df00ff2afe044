/*
 * Checks the conversion between stored counts, in dots at a given resolution, and the values a
 * user sees, in tenths of a millimetre or hundredths of an inch. Writing rounds down to an even
 * count and reading rounds up, and the two roundings together bring a user value back unchanged.
 * The first tests call the bare arithmetic; those on the fixture go through the context, whose
 * zdmDspUnit item selects millimetres (0) or inches (1).
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "context/model_record.h"
#include "context_fixture.h"
#include "items/item_ids.h"
#include "items/item_units.h"

namespace zema {
namespace {

using Units = testing::ItemContextTest;

// The direction depends on the test: in is a user value and out a dot count in the first table,
// and the reverse in the second.
struct ConversionCase {
  int mode;
  std::uint32_t in;
  std::uint32_t out;
};

TEST(ItemUnits, UserValuesBecomeTheLargestEvenCountThatDoesNotShowAsMore) {
  // 2100 tenths of a millimetre are 2100 * 1200 / 254 = 9921.26 dots, and the largest even count
  // below that is 9920. A mode other than metric or inch gives 0.
  const ConversionCase cases[] = {
      {kUnitsMetric, 0, 0},        {kUnitsMetric, 1, 4},      {kUnitsInch, 1, 12},
      {kUnitsMetric, 2100, 9920},  {kUnitsMetric, 2970, 14030}, {kUnitsInch, 850, 10200},
      {3, 100, 0},                 {0, 100, 0},
      // Far past any paper: the count stays at the top of the range instead of wrapping.
      {kUnitsInch, 0xFFFFFFFF, 0xFFFFFFFE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemUserUnitsToDots(c.mode, c.in, 1200), c.out) << c.mode << " " << c.in;
  }
  // At another resolution the count is rescaled: 210.0 mm at 600 dpi.
  EXPECT_EQ(ItemUserUnitsToDots(kUnitsMetric, 2100, 600), 4960u);
}

TEST(ItemUnits, StoredCountsShowAsTheSmallestUserValueThatCoversThem) {
  // 5 dots are 5 * 254 / 1200 = 1.06 tenths of a millimetre and round up to 2; 9920 dots are
  // 2099.73 and show as 2100.
  const ConversionCase cases[] = {
      {kUnitsMetric, 9920, 2100}, {kUnitsMetric, 9921, 2100}, {kUnitsMetric, 4, 1}, {kUnitsMetric, 5, 2},
      {kUnitsInch, 12, 1},        {kUnitsInch, 13, 2},        {kUnitsInch, 0, 0},   {7, 9920, 0},
      // The top of the range answers without walking every value up to it.
      {kUnitsInch, 0xFFFFFFFF, 357913942}, {kUnitsMetric, 0xFFFFFFFF, 909101411},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemDotsToUserUnits(c.mode, c.in, 1200), c.out) << c.mode << " " << c.in;
  }
  EXPECT_EQ(ItemDotsToUserUnits(kUnitsMetric, 4960, 600), 2100u);
  EXPECT_EQ(ItemDotsToUserUnits(kUnitsMetric, 4960, 0), 0u);
}

TEST(ItemUnits, EveryUserValueOfTheCustomSizeRangeSurvivesARoundTrip) {
  // The widest custom range of the template: 9920 to 708660 in 1/1200 inch.
  const ModelRecord& record = ModelGetBuiltinRecord();
  for (int mode : {kUnitsMetric, kUnitsInch}) {
    const std::uint32_t low = ItemDotsToUserUnits(mode, record.custom_width_min, 1200);
    const std::uint32_t high = ItemDotsToUserUnits(mode, record.custom_length_max, 1200);
    // One user step is at least 4.72 dots, and rounding down to even loses less than 2. The stored
    // count therefore stays above the previous user value's limit, and rounding up returns u.
    for (std::uint32_t u = low; u <= high; ++u) {
      const std::uint32_t stored = ItemUserUnitsToDots(mode, u, 1200);
      ASSERT_EQ(stored % 2, 0u) << mode << " " << u;
      ASSERT_EQ(ItemDotsToUserUnits(mode, stored, 1200), u) << mode << " " << u;
    }
  }
}

TEST_F(Units, SignedValuesConvertByMagnitudeInTheDisplayUnit) {
  ItemSetValue(context_, item::zdmDspUnit, 0);
  EXPECT_TRUE(ItemIsMetric(context_));
  // Item 0 converts the number passed in. 25 gives 118.11 dots, cut to 118, and the sign is put
  // back afterwards.
  EXPECT_EQ(ItemSetUserUnits(context_, 0, -25), -118);
  EXPECT_EQ(ItemSetUserUnits(context_, 0, 25), 118);
  EXPECT_EQ(ItemGetUserUnits(context_, 0, -118), -25);
  ItemSetValue(context_, item::zdmDspUnit, 1);
  EXPECT_FALSE(ItemIsMetric(context_));
  EXPECT_EQ(ItemSetUserUnits(context_, 0, -25), -300);
  EXPECT_EQ(ItemGetUserUnits(context_, 0, -300), -25);
  // The most negative number has no positive twin: its magnitude is taken unsigned.
  EXPECT_EQ(ItemGetUserUnits(context_, 0, INT32_MIN), -178956971);
}

TEST_F(Units, AnItemIsWrittenInStoredUnitsAndReadBackInTheUserUnitOrMillimetres) {
  ItemSetValue(context_, item::zdmDspUnit, 1);  // inches on screen
  EXPECT_EQ(ItemSetUserUnits(context_, item::wdmFreeSizeWidth, 827), 9924);
  EXPECT_EQ(ItemGetValue(context_, item::wdmFreeSizeWidth, nullptr), 9924);
  // With a real item the stored value is read and the 0 passed along is not used: 9924 / 12 = 827.
  EXPECT_EQ(ItemGetUserUnits(context_, item::wdmFreeSizeWidth, 0), 827);
  EXPECT_EQ(ItemGetValueMm(context_, item::wdmFreeSizeWidth), 2101);
}

TEST_F(Units, CustomSizeLimitsLieInsideTheStoredLimits) {
  struct Case {
    int unit_item_value;
    int id;
    std::int32_t minimum, maximum;
  } cases[] = {
      {0, 939, 2100, 9144}, {1, 939, 827, 3600}, {0, 940, 2570, 150000}, {1, 940, 1012, 59055},
  };
  for (const auto& c : cases) {
    ItemSetValue(context_, item::zdmDspUnit, c.unit_item_value);
    std::int32_t minimum = -1, maximum = -1;
    ASSERT_TRUE(ItemGetCustomSizeLimits(context_, c.id, &minimum, &maximum)) << c.id;
    EXPECT_EQ(minimum, c.minimum) << c.id << " unit " << c.unit_item_value;
    EXPECT_EQ(maximum, c.maximum) << c.id << " unit " << c.unit_item_value;
    // Limits must round inwards: 9920 dots are 826.67 hundredths of an inch, so the minimum is
    // 827, stored as 9924.
    EXPECT_GE(ItemSetUserUnits(context_, 0, minimum), c.id == 939 ? 9920 : 12140);
    EXPECT_LE(ItemSetUserUnits(context_, 0, maximum), c.id == 939 ? 43200 : 708660);
  }
  std::int32_t minimum = 0, maximum = 0;
  EXPECT_FALSE(ItemGetCustomSizeLimits(context_, item::wdmFreeSizeTray, &minimum, &maximum));
}

}  // namespace
}  // namespace zema
