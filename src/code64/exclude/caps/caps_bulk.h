// The bulk capability record: every capability of the printer that belongs to a supported status
// item, gathered into one 1,256-byte record whose address travels in the 32-bit answer, and its
// release. The record is placed below 2 GB so its address survives the 32-bit answer, and the
// process remembers every record it handed out, so only those are ever freed.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

inline constexpr std::uint32_t kBulkRecordSize = 1256;

// Capability 0x80000001: the record's address, or 0 (last error 100 when a capability failed;
// untouched when the record itself could not be placed).
std::int32_t DrvGetAllCaps(DriverContext* context);
// Capability 0x80000002: frees a record handed out by DrvGetAllCaps and every list it points to;
// 1, also for no record. A record this process did not hand out, or has freed already, is
// refused: -1 with last error 7, and nothing is freed.
std::int32_t DrvFreeAllCaps(DriverContext* context, void* record);
// How many records are handed out and not yet freed.
int DrvBulkRecordCount();

}  // namespace zema
