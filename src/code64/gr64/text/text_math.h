// The integer geometry of text: vector lengths in whole pixels, directions in whole degrees,
// and 16384-scaled sines and cosines, so that every text record rounds the same way.
#pragma once

#include <cstdint>

namespace zema::gr {

extern const std::int32_t kSineTable[91];      // sin(i degrees) x 16384, i = 0..90
extern const std::int32_t kTangentTable[450];  // tan(i/10 degrees) x 32767, i = 0..449

// The length of (a, b) rounded up to a whole number: |b| when a is 0, |a| when b is 0.
std::int32_t MathHypot(std::int32_t a, std::int32_t b);
// The direction of (x, y) in whole degrees from -180 to 180, x and y taken as 16-bit values.
std::int32_t MathVectorAngle(std::int32_t x, std::int32_t y);
// The largest index from 0 to 449 whose tangent entry is below `ratio`, 0 when none is, found by
// quarter-point steps between `low` and `high` (called with 0 and 450).
std::int32_t MathTanSearch(std::int32_t low, std::int32_t high, std::int32_t ratio);
// sin and cos of whole degrees (taken modulo 360) scaled by 16384.
std::int32_t MathSin16(std::int32_t degrees);
std::int32_t MathCos16(std::int32_t degrees);
// f x n as a float product, truncated; products beyond the 32-bit range stop at its ends.
std::int32_t MathScaleFloat(float f, std::int32_t n);

}  // namespace zema::gr
