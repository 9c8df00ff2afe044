// The status table of the numeric settings API: one row per status number 1-84 and 257-269.
// The API frame reads which rows exist and are supported; the handlers of the rows and their
// settings come with the status items.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

inline constexpr std::uint32_t kStatusLastLowNumber = 84;
inline constexpr std::uint32_t kStatusFirstHighNumber = 257;
inline constexpr std::uint32_t kStatusLastHighNumber = 269;
inline constexpr int kStatusRows = 97;

using StatusHandler = std::int32_t (*)(DriverContext* context, std::uint32_t number, void* record);

struct StatusRecord {
  std::uint32_t number;
  std::uint32_t supported;  // 0: the number exists but is refused
  std::uint32_t record_version;
  std::uint32_t main_setting;
  std::uint64_t reserved;
  StatusHandler set;
  StatusHandler verify;
  StatusHandler get;
  std::uint16_t related[8];
};

// 0 has no row; 1 to the low limit of the current level: row n-1; 257 to the high limit:
// row 84 + (n-257); anything else none.
const StatusRecord* DrvStatusFindRecord(std::uint32_t number);

}  // namespace zema
