// The handlers of the status items, one family a file, and the record layout they share: a
// uint32 record version at offset 0 and, unless a status says otherwise, a 32-byte record with
// its value at offset 4.
#pragma once

#include <cstdint>

#include "status/status_table.h"

namespace zema {

inline constexpr std::int32_t kStatusPlainSize = 32;
inline constexpr std::uint32_t kStatusValueOffset = 4;
inline constexpr std::uint32_t kStatusSwitchOffset = 28;

// Typed access to a caller's record; `record` is at least `offset + 4` bytes.
std::uint32_t StatusRecordU32(const void* record, std::uint32_t offset);
void StatusRecordSetU32(void* record, std::uint32_t offset, std::uint32_t value);

// A value the model refuses for the setting (check results 0, 2 and 3).
bool StatusValueRefused(DriverContext* context, int setting, std::int32_t value);

// Single-value items: input and output tray, media type, colour, orientation, copies, output
// options, emulation, print area and the job actions.
std::int32_t StatusSingleSet(DriverContext* context, std::uint32_t number, void* record, void* changed,
                             std::int32_t mode);
std::int32_t StatusSingleVerify(DriverContext* context, std::uint32_t number, void* record, void* changed,
                                std::int32_t mode);
std::int32_t StatusSingleGet(DriverContext* context, std::uint32_t number, void* record, std::uint32_t version);

}  // namespace zema
