// Test views of the spooler.
#pragma once

#include "winsim/types.h"

namespace winsim::testing {

// True between RevertToPrinterSelf and ImpersonatePrinterClient on this thread.
WINSIM_API bool ThreadRunsAsSpooler();

}  // namespace winsim::testing
