// The devmode merge as the rendering library calls it, held in place until the devmode room's
// validation and merge are joined here; the body does the least a print job needs.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Merges the input devmode (or none) into the context's working devmode; non-zero on success.
// Nothing is done unless `flags` has DM_MODIFY (8) or 0x2000000. Here: a devmode with this driver's
// signature, model tag and private size replaces the working devmode's devmode bytes (others are left out), and the
// source-paper geometry items that are still 0 follow the selected paper at the resolution.
int DevmodeValidateAndMerge(DriverContext* context, const DEVMODEW* devmode, std::uint32_t flags);

}  // namespace zema
