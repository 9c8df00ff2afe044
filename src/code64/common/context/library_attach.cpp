/*
 * Attach sets the variant and locks; detach frees the model cache and purges contexts before the
 * locks go.
 */
#include "context/library_attach.h"

#include "context/context_open.h"
#include "context/sys_services.h"

namespace zema {

void CoreProcessAttach(CoreVariant variant) {
  SetCoreVariant(variant);
  SysInitLocks();
}

void CoreProcessDetach() {
  ModelFreeCache();
  ContextCachePurge(1);
  SysFreeLocks();
}

}  // namespace zema
