// Calls of the devmode room into parts of the settings core that other rooms own and that are not
// in this build yet: user lists (custom-size slots and the default stamp font) and administrator locks. Each
// body is the least behaviour; the owning room replaces it.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Administrator locks of printer data (here: none stored).
void PrnDataReadLocks(HANDLE printer, DriverContext* context);

}  // namespace zema
