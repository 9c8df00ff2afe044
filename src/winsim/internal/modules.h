// Loaded libraries as the rest of winsim sees them. An HMODULE is the handle dlopen returned for
// the library, so two loads of one library give the same HMODULE, as on Windows.
#pragma once

#include <string>

#include "winsim/types.h"

namespace winsim::internal {

// The address of an exported symbol of a loaded library, or null.
WINSIM_API void* ModuleSymbol(HMODULE module, const char* name);

// Lets go every library kept loaded after its last free (each is told of its detach and
// unmapped): what one machine's libraries keep does not follow the process to another.
void LetGoKeptLibraries();
// Lets go the library kept loaded from the host file `host`, if any: the file is about to be
// written, and its new bytes must never reach a mapping whose code still runs.
void LetGoKeptLibraryFile(const std::string& host);

}  // namespace winsim::internal
