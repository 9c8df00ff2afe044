// The machine clock: real time, or the frozen test clock of winsim/testing.h.
#pragma once

#include "winsim/types.h"

namespace winsim::internal {

// Milliseconds since the process started (or the frozen tick count).
WINSIM_API ULONGLONG TickCount64();

// UTC now in 100-ns intervals since 1601-01-01, the FILETIME scale.
WINSIM_API ULONGLONG SystemTime100ns();

// Sleep: the frozen clock moves by the interval instead of the thread waiting.
WINSIM_API void SleepMilliseconds(DWORD milliseconds);

// A FILETIME as one 100-ns count, and back.
inline ULONGLONG FromFileTime(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME ToFileTime(ULONGLONG time100ns) {
  return FILETIME{static_cast<DWORD>(time100ns), static_cast<DWORD>(time100ns >> 32)};
}

}  // namespace winsim::internal
