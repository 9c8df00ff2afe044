// The status table of the numeric settings API: one row per status number 1-84 and 257-269,
// with the setting whose rules gate a set, the settings watched after it and the handlers of
// the status item. Each family of status items brings the handlers of its rows.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

inline constexpr std::uint32_t kStatusLastLowNumber = 84;
inline constexpr std::uint32_t kStatusFirstHighNumber = 257;
inline constexpr std::uint32_t kStatusLastHighNumber = 269;
inline constexpr int kStatusRows = 97;
inline constexpr int kStatusRelated = 8;

// Set and verify: 1 done, -1 refused (a set handler may store its own last error first).
using StatusSetHandler = std::int32_t (*)(DriverContext* context, std::uint32_t number, void* record, void* changed,
                                          std::int32_t mode);
// Get: the record size of the requested version, or -1; with a null record only the size.
using StatusGetHandler = std::int32_t (*)(DriverContext* context, std::uint32_t number, void* record,
                                          std::uint32_t version);

struct StatusRecord {
  std::uint32_t number;
  std::uint32_t supported;  // 0: the number exists but is refused
  std::uint32_t record_version;
  std::uint32_t main_setting;  // setting id in the low 16 bits, 0 = none
  std::uint64_t reserved;
  StatusSetHandler set;
  StatusSetHandler verify;
  StatusGetHandler get;
  std::uint16_t related[kStatusRelated];  // ends at the first 0
};

// The on/off setting of a switchable status and how it filters the changed report.
inline constexpr std::uint32_t kSwitchQuietWhileOff = 0x1;    // related changes unreported while hidden/greyed
inline constexpr std::uint32_t kSwitchQuietSheetTypes = 0x2;  // cover/slip-sheet type unreported while off
struct StatusSwitchRow {
  std::uint32_t number;
  std::uint16_t setting;
  std::uint32_t flags;
};
// The switch row of a status, or null when it has none.
const StatusSwitchRow* DrvStatusToSetting(std::uint32_t number);
// The setting of a status's switch row, or 0 when it has none.
inline int StatusSwitchSetting(std::uint32_t number) {
  const StatusSwitchRow* row = DrvStatusToSetting(number);
  return row ? row->setting : 0;
}

// 0 has no row; 1 to the low limit of the current level: row n-1; 257 to the high limit:
// row 84 + (n-257); anything else none.
const StatusRecord* DrvStatusFindRecord(std::uint32_t number);
// The row of a number whatever the API level (null outside 1-84 and 257-269).
const StatusRecord* DrvStatusRowOf(std::uint32_t number);
// The main setting of a status that has a row.
inline int StatusMainSetting(std::uint32_t number) {
  return static_cast<int>(DrvStatusRowOf(number)->main_setting & 0xFFFF);
}

}  // namespace zema
