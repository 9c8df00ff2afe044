#include "library/attach.h"

#include "context/context_open.h"
#include "system/services.h"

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
