// The settings API's way to the job-code library: the devmode refreshes bring the fields in,
// the status items that change one hand it back. Both go through the core's job-code client,
// which opens the store, moves the fields and closes it again.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// The fields every devmode refresh imports: 1 to 5, 8, 9, 10, 11 and 16.
inline constexpr std::uint32_t kApiJobCodeFields = 0x789F;

DWORD DrvJobCodeImport(DriverContext* context, std::uint32_t mask);
DWORD DrvJobCodeExport(DriverContext* context, std::uint32_t bits);

}  // namespace zema
