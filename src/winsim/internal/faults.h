// Injected failures, consulted by each call that a test can make fail.
#pragma once

#include <optional>
#include <string_view>

#include "winsim/types.h"

namespace winsim::internal {

// The error the named call must fail with now, if a test asked for one; counts the call.
WINSIM_API std::optional<DWORD> TakeFault(std::string_view api);

// TakeFault that also sets the last error: `if (FailNow("WriteFile")) return FALSE;`
WINSIM_API bool FailNow(std::string_view api);

}  // namespace winsim::internal
