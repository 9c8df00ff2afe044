// Vector lengths, directions and the sine and cosine lookups of the text records.
#include "text/text_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zema::gr {

std::int32_t MathHypot(std::int32_t a, std::int32_t b) {
  const std::int64_t x = std::llabs(a), y = std::llabs(b);
  if (x == 0) return static_cast<std::int32_t>(std::min<std::int64_t>(y, INT32_MAX));
  if (y == 0) return static_cast<std::int32_t>(std::min<std::int64_t>(x, INT32_MAX));
  // The smallest r with r * r >= x * x + y * y: a square root, then corrected by whole steps.
  const std::uint64_t square = static_cast<std::uint64_t>(x * x) + static_cast<std::uint64_t>(y * y);
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(square)));
  while (r > 0 && (r - 1) * (r - 1) >= square) --r;
  while (r * r < square) ++r;
  return static_cast<std::int32_t>(std::min<std::uint64_t>(r, INT32_MAX));
}

std::int32_t MathTanSearch(std::int32_t low, std::int32_t high, std::int32_t ratio) {
  std::int32_t a = low, b = high;
  while (std::abs(a - b) >= 2) {
    const std::int32_t g = (a + 3 * b) >> 2;
    if (kTangentTable[g] >= ratio) {
      const std::int32_t m = (a + b) >> 1;
      if (kTangentTable[m] < ratio) {
        a = m;
        b = g;
      } else {
        const std::int32_t q = (3 * a + b) >> 2;
        if (kTangentTable[q] < ratio) {
          a = q;
          b = m;
        } else {
          b = q;
        }
      }
    } else {
      a = g;
    }
  }
  return a;
}

std::int32_t MathVectorAngle(std::int32_t x_in, std::int32_t y_in) {
  const std::int32_t x = static_cast<std::int16_t>(x_in), y = static_cast<std::int16_t>(y_in);
  if (y == 0) return x < 0 ? 180 : 0;
  if (x == 0) return y < 0 ? -90 : 90;
  // Folded into its quadrant as two positive parts: u along the quadrant's first axis, v across.
  std::int32_t base, u, v;
  if (x > 0 && y > 0) {
    base = 0, u = x, v = y;
  } else if (y > 0) {
    base = 90, u = y, v = -x;
  } else if (x > 0) {
    base = -90, u = -y, v = x;
  } else {
    base = -180, u = -x, v = -y;
  }
  if (u == v) return base + 45;
  const std::int32_t factor = 32767 / std::max(u, v);
  u *= factor;
  v *= factor;
  const std::int32_t smaller = std::min(u, v), larger = std::max(u, v);
  // MulDiv: the product rounded to the nearest whole quotient.
  const auto ratio = static_cast<std::int32_t>((std::int64_t{smaller} * 32767 + larger / 2) / larger);
  const std::int32_t m = MathTanSearch(0, 450, ratio);
  const std::int32_t tenths = u >= v ? m : 900 - m;
  return base + (tenths + 5) / 10;
}

std::int32_t MathSin16(std::int32_t degrees) {
  const std::int32_t n = ((degrees % 360) + 360) % 360;
  const std::int32_t quadrant = n / 90, within = n % 90;
  const std::int32_t value = kSineTable[quadrant & 1 ? 90 - within : within];
  return quadrant >= 2 ? -value : value;
}

std::int32_t MathCos16(std::int32_t degrees) { return MathSin16((degrees % 360) + 90); }

std::int32_t MathScaleFloat(float f, std::int32_t n) {
  const double product = static_cast<double>(f * static_cast<float>(n));
  if (std::isnan(product)) return 0;
  if (product >= 2147483647.0) return INT32_MAX;
  if (product <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(product);
}

}  // namespace zema::gr
