// The integer geometry of text: lengths, directions, sines and the tangent search, against the
// values the records must carry and against plain floating-point answers.
#include <gtest/gtest.h>

#include <cmath>

#include "text/text_math.h"

namespace zema::gr {
namespace {

// Checks the integer helpers for lengths, angles, tangent lookup, sines and scaling, which share
// no state and are called directly. Most tests pair a table of exact answers, chosen for signs,
// axes and limits, with a sweep that compares against a definition or the floating-point library.
TEST(TextMath, HypotRoundsTheLengthUp) {
  struct Case {
    std::int32_t a, b, expected;
  };
  // Lengths that are not whole go up: (100, 1) is about 100.005 and gives 101. The last case is
  // longer than 32 bits can hold and stays at INT32_MAX.
  const Case cases[] = {{3, 4, 5}, {1, 1, 2}, {0, -7, 7}, {-9, 0, 9}, {5, 12, 13}, {6, 8, 10}, {100, 1, 101},
                        {-100, 100, 142}, {INT32_MAX, INT32_MAX, INT32_MAX}};
  for (const Case& c : cases) EXPECT_EQ(MathHypot(c.a, c.b), c.expected) << c.a << "," << c.b;
  // The smallest r with r * r >= a * a + b * b, over a range of vectors.
  for (std::int64_t a = -60; a <= 60; a += 7)
    for (std::int64_t b = 1; b < 3000; b += 37) {
      const std::int64_t r = MathHypot(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
      ASSERT_GE(r * r, a * a + b * b);
      // Together with the check above this allows a single r. It needs a vector that is not zero,
      // as r = 0 would give 1 < 0; b therefore starts at 1.
      ASSERT_LT((r - 1) * (r - 1), a * a + b * b);
    }
}

TEST(TextMath, VectorAngleGivesWholeDegrees) {
  struct Case {
    std::int32_t x, y, degrees;
  };
  // The half turn is 180, not -180, and the zero vector, which has no direction, gives 0.
  const Case cases[] = {{100, 0, 0},      {0, 100, 90},    {-100, 0, 180},  {0, -100, -90}, {100, 100, 45},
                        {100, -100, -45}, {-100, 100, 135}, {-100, -100, -135}, {0, 0, 0},   {-5000, 0, 180}};
  for (const Case& c : cases) EXPECT_EQ(MathVectorAngle(c.x, c.y), c.degrees) << c.x << "," << c.y;
  // Within half a degree and a tenth of the atan2 answer all around the circle.
  for (int tenth = -1799; tenth <= 1800; tenth += 13) {
    const double radians = tenth / 10.0 * M_PI / 180.0;
    const auto x = static_cast<std::int32_t>(std::lround(5000 * std::cos(radians)));
    const auto y = static_cast<std::int32_t>(std::lround(5000 * std::sin(radians)));
    // Rounding x and y to integers shifts the direction slightly, so the answer is taken from the
    // rounded vector and not from tenth.
    const double expected = std::atan2(y, x) * 180.0 / M_PI;
    double diff = MathVectorAngle(x, y) - expected;
    // Angles either side of the half turn are close but differ by nearly 360: 180 against -179.9
    // gives 359.9, which becomes -0.1.
    if (diff > 180) diff -= 360;
    if (diff < -180) diff += 360;
    ASSERT_LE(std::fabs(diff), 0.61) << x << "," << y;
  }
}

TEST(TextMath, TangentSearchFindsTheLastEntryBelowTheRatio) {
  for (std::int32_t ratio = -5; ratio <= 33000; ratio += 3) {
    std::int32_t expected = 0;
    // Strictly below: an entry equal to the ratio is not taken. When no entry is below it, the
    // result stays 0.
    for (std::int32_t i = 0; i < 450; ++i)
      if (kTangentTable[i] < ratio) expected = i;
    ASSERT_EQ(MathTanSearch(0, 450, ratio), expected) << ratio;
  }
}

TEST(TextMath, SineAndCosineFollowTheQuadrants) {
  struct Case {
    std::int32_t degrees, sin16, cos16;
  };
  // 16384 stands for 1, so sine 30 is 8192. At 21 degrees the exact sine is about 5871.5 and 5871
  // is expected, within the tolerance of one used below.
  const Case cases[] = {{0, 0, 16384},    {30, 8192, 14189},   {90, 16384, 0},  {180, 0, -16384},
                        {210, -8192, -14189}, {270, -16384, 0}, {359, -286, 16382}, {21, 5871, 15296}};
  for (const Case& c : cases) {
    EXPECT_EQ(MathSin16(c.degrees), c.sin16) << c.degrees;
    EXPECT_EQ(MathCos16(c.degrees), c.cos16) << c.degrees;
  }
  for (int d = 0; d < 360; ++d) {
    ASSERT_NEAR(MathSin16(d), 16384 * std::sin(d * M_PI / 180), 1.0) << d;
    ASSERT_NEAR(MathCos16(d), 16384 * std::cos(d * M_PI / 180), 1.0) << d;
  }
}

TEST(TextMath, ScaleFloatTruncatesAndStaysInRange) {
  EXPECT_EQ(MathScaleFloat(0.5f, 7), 3);
  // -3.5 goes toward zero to -3; rounding down would give -4.
  EXPECT_EQ(MathScaleFloat(-0.5f, 7), -3);
  EXPECT_EQ(MathScaleFloat(1e10f, 1000), INT32_MAX);
  EXPECT_EQ(MathScaleFloat(-1e10f, 1000), INT32_MIN);
  // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these results
  // must come from explicit handling.
  EXPECT_EQ(MathScaleFloat(std::nanf(""), 5), 0);
}

}  // namespace
}  // namespace zema::gr
