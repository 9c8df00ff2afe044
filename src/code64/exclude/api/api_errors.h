// Last-error codes of the numeric settings API: one code per handle, kept and answered only
// from API level 9 on, and the translation of Windows errors into the API's codes.
#pragma once

#include <cstdint>

#include "api/api_handles.h"
#include "winsim/types.h"

namespace zema {

enum DrvApiError : std::uint32_t {
  kApiErrorNone = 0,
  kApiErrorUnknownRequest = 1,
  kApiErrorStatusUnsupported = 2,
  kApiErrorCapability = 3,
  kApiErrorMissingBuffer = 5,
  kApiErrorRecordLevel = 6,
  kApiErrorRefused = 7,
  kApiErrorFontMissing = 8,
  kApiErrorWatermarkEntry = 9,
  kApiErrorBadPath = 10,
  kApiErrorBadCharacter = 11,
  kApiErrorCommandNoSet = 12,
  kApiErrorCommandNoGet = 13,
  kApiErrorNeedsAdmin = 14,
  kApiErrorConflict = 15,
  kApiErrorFailed = 100,
  kApiErrorWindows = 200,
  kApiErrorWindowsMemory = 201,
  kApiErrorWindowsEnvironment = 202,
  kApiErrorMacroNotSelected = 1000,
  kApiErrorHeaderMismatch = 1001,
  kApiErrorTerminalServer = 1002,
};

// Last errors are kept from this API level on.
inline constexpr std::int32_t kApiLastErrorLevel = 9;

// The API code of a Windows error: the first row of the translation table that names it; 0
// and errors the table does not name give 200.
std::uint32_t DrvApiMapWinError(DWORD error);

// Stores the code when the handle is valid, the API level is 9 or higher and the handle has its
// state; 1 stored, 0 not.
int DrvSetLastError(DrvApiHandle handle, std::uint32_t code);
int DrvApiSetContextError(DriverContext* context, std::uint32_t code);
// The stored code of a context's state (0 without one), whatever the level.
std::uint32_t DrvApiGetContextError(const DriverContext* context);
// Stores the translation of the calling thread's Windows last error whenever the context has
// an API state, whatever the API level.
void DrvApiRecordWinError(DriverContext* context);

}  // namespace zema
