// The devmode export of the numeric settings API: the handle's settings brought up to date in
// one of four ways (rebuilt from the printer's stored settings, fresh defaults, re-validated, or
// a caller's devmode applied) and the driver devmode handed out.
#pragma once

#include <cstdint>

#include "winsim/types.h"

namespace zema {

struct DriverContext;

// Requests 1, 2 and 4 (the first of them set decides) on a context whose printer is open as
// `printer`. 1 done, 0 for flags without a request (last error 1).
int DrvApiRefreshDevmode(DriverContext* context, HANDLE printer, std::int32_t flags);

// The driver devmode of the context as it leaves the driver: DevmodeGetSize bytes into `out`,
// with the printer's name and no secret. `out` must hold DevmodeGetSize bytes.
void DrvApiCopyDevmodeOut(DriverContext* context, std::uint8_t* out);

}  // namespace zema
