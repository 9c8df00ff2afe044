// Injected failures, consulted by each call that a test can make fail.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>

#include "winsim/types.h"

namespace winsim::internal {

// How many faults are armed. Every call that a test can make fail asks, and nearly always none
// is, so the calls below cost a load until a test arms one.
WINSIM_API extern std::atomic<std::size_t> armed_faults;

// TakeFault and FailNow once a fault is armed.
WINSIM_API std::optional<DWORD> TakeArmedFault(std::string_view api);
WINSIM_API bool FailArmedNow(std::string_view api);

// The error the named call must fail with now, if a test asked for one; counts the call.
inline std::optional<DWORD> TakeFault(std::string_view api) {
  if (armed_faults.load(std::memory_order_acquire) == 0) return std::nullopt;
  return TakeArmedFault(api);
}

// TakeFault that also sets the last error: `if (FailNow("WriteFile")) return FALSE;`
inline bool FailNow(std::string_view api) {
  return armed_faults.load(std::memory_order_acquire) != 0 && FailArmedNow(api);
}

}  // namespace winsim::internal
