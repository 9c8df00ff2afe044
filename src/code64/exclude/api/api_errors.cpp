/*
 * Translates Windows errors into API codes and keeps the latest code in a context's API state.
 * Explicit codes pass the level check before they are stored, while recorded Windows errors bypass
 * it.
 */
#include "api/api_errors.h"

#include "api/api_levels.h"
#include "winsim/errors.h"

namespace zema {
namespace {

struct WinErrorRow {
  DWORD windows;
  std::uint32_t code;
};

// In stored order; the first match wins.
constexpr WinErrorRow kWinErrors[] = {
    {2, 200},   {7, 200},  {14, 201}, {10, 202}, {5, 200},  {103, 200}, {59, 200}, {101, 200}, {102, 0},  {55, 200},
    {56, 201},  {57, 200}, {8, 200},  {9, 200},  {58, 200}, {60, 200},  {1, 200},  {6, 200},   {17, 200}, {18, 200},
};

}  // namespace

std::uint32_t DrvApiMapWinError(DWORD error) {
  if (error == 0) return kApiErrorWindows;
  // A listed error can map to 0: Windows error 102 does, so recording it leaves 0 stored, not 200.
  for (const WinErrorRow& row : kWinErrors)
    if (row.windows == error) return row.code;
  return kApiErrorWindows;
}

int DrvApiSetContextError(DriverContext* context, std::uint32_t code) {
  DrvApiState* state = DrvApiGetState(context);
  if (!state || DrvApiGetLevel() < kApiLastErrorLevel) return 0;
  state->last_error = code;
  return 1;
}

int DrvSetLastError(DrvApiHandle handle, std::uint32_t code) {
  return DrvApiSetContextError(DrvApiFindHandle(handle), code);
}

std::uint32_t DrvApiGetContextError(const DriverContext* context) {
  const DrvApiState* state = DrvApiGetState(context);
  return state ? state->last_error : 0;
}

// Call it directly after the failing Windows call, before another call on the thread replaces the
// last error.
void DrvApiRecordWinError(DriverContext* context) {
  if (DrvApiState* state = DrvApiGetState(context)) state->last_error = DrvApiMapWinError(GetLastError());
}

}  // namespace zema
