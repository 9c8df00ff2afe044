// The API level of the numeric settings API: which capability and status numbers exist. The
// printer level comes from the driver's API INI file, the current level from the caller; both
// are process-wide, the last writer wins for every handle.
#pragma once

#include <cstdint>

namespace zema {

inline constexpr std::int32_t kApiTopLevel = 22;
inline constexpr std::int32_t kApiInitialPrinterLevel = 22;
inline constexpr std::int32_t kApiInitialLevel = 3;
// From this level on, the capability and status bit sets are 64 bytes long instead of 32.
inline constexpr std::int32_t kApiFullBitSetLevel = 6;

// The highest numbers of the low range (from 1) and of the high range (from 257) at one level.
// A high limit below 257 means that no high number exists at that level.
struct ApiLimitRow {
  std::uint32_t status_low;
  std::uint32_t status_high;
  std::uint32_t caps_low;
  std::uint32_t caps_high;
};

// The row of a level; a level above the top uses the top row, a negative level row 0.
const ApiLimitRow& DrvApiLimitRow(std::int32_t level);

std::int32_t DrvApiGetPrinterLevel();
std::int32_t DrvApiGetLevel();
void DrvApiSetPrinterLevel(std::int32_t level);
void DrvApiSetLevel(std::int32_t level);

// Limits of the current level: 0 the low range, 1 the high range. For capabilities any other
// argument answers 3.
std::uint32_t DrvApiGetStatusLimit(int which);
std::uint32_t DrvApiGetCapsLimit(int which);

// Puts the current level back to what it was when the scope began.
class ApiLevelScope {
 public:
  ApiLevelScope() : saved_(DrvApiGetLevel()) {}
  ~ApiLevelScope() { DrvApiSetLevel(saved_); }
  ApiLevelScope(const ApiLevelScope&) = delete;
  ApiLevelScope& operator=(const ApiLevelScope&) = delete;

 private:
  std::int32_t saved_;
};

}  // namespace zema
