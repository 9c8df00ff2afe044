// The capability table of the numeric settings API: one row per capability number 1-150 and
// 257-282, then the three special numbers. A row without a handler answers 0 ("not offered");
// each group of answers brings the handlers of its numbers.
#pragma once

#include <cstdint>

#include "api/api_handles.h"

namespace zema {

struct DriverContext;

inline constexpr std::uint32_t kCapsLastLowNumber = 150;
inline constexpr std::uint32_t kCapsFirstHighNumber = 257;
inline constexpr std::uint32_t kCapsLastHighNumber = 282;
inline constexpr std::uint32_t kCapsSpecialNumbers[] = {0x30000, 0x40000, 0x50000};
inline constexpr int kCapsRows = kCapsTableRows;

// Numbers that are no table row: the status bit set, and the bulk record's build and release.
inline constexpr std::uint32_t kCapsStatusBits = 0;
inline constexpr std::uint32_t kCapsBulkBuild = 0x80000001;
inline constexpr std::uint32_t kCapsBulkFree = 0x80000002;

// A handler answers for the context's working settings; `buffer` is the caller's.
using CapsHandler = std::int32_t (*)(DriverContext* context, std::uint32_t number, void* buffer);

struct CapabilityRecord {
  std::uint32_t number;
  std::uint32_t supported;  // 0: the number exists but is never answered
  std::uint32_t version;
  std::uint16_t related_setting;  // the setting the answer concerns, 0 = none
  CapsHandler handler;
};

const CapabilityRecord* DrvCapsGetTable();
bool DrvCapsIsSpecialNumber(std::uint32_t number);
// 0 has none; 1 to the low limit of the current level: row n-1; 257 to the high limit:
// row 150 + n - 257; any other number: the special row with that number, or none.
const CapabilityRecord* DrvCapsFindRecord(std::uint32_t number);

}  // namespace zema
