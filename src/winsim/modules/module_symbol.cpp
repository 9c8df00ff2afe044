/*
 * Resolves names through dlsym, using the HMODULE unchanged as its handle.
 */
#include <dlfcn.h>

#include "internal/modules.h"

namespace winsim::internal {

void* ModuleSymbol(HMODULE module, const char* name) {
  // On Linux a null handle is RTLD_DEFAULT, which would search the global scope.
  if (!module || !name) return nullptr;
  return dlsym(reinterpret_cast<void*>(module), name);
}

}  // namespace winsim::internal
