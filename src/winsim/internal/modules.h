// Loaded libraries as the rest of winsim sees them. An HMODULE is the handle dlopen returned for
// the library, so two loads of one library give the same HMODULE, as on Windows.
#pragma once

#include "winsim/types.h"

namespace winsim::internal {

// The address of an exported symbol of a loaded library, or null.
WINSIM_API void* ModuleSymbol(HMODULE module, const char* name);

}  // namespace winsim::internal
