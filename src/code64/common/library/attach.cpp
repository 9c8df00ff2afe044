// The settings core's part of a driver library's process attach and detach: the core variant and
// the process-wide locks at attach; the model cache, the context caches, the kept driver key, the
// shared loads of stored settings and fallback-pass plans, the kept texts of the language
// libraries, and the locks at detach.
#include "library/attach.h"

#include "context/context_open.h"
#include "items/builtin_items.h"
#include "storage/printer_data.h"
#include "storage/settings_stamp.h"
#include "storage/shared_loads.h"
#include "storage/store_watch.h"
#include "system/services.h"
#include "texts/strings.h"

namespace zema {

void CoreProcessAttach(CoreVariant variant) {
  SetCoreVariant(variant);
  SysInitLocks();
}

void CoreProcessDetach() {
  ModelFreeCache();
  ContextCachePurge(1);
  PrnDataCloseDriverKey();
  StoreWatchClose();
  SettingsStampFreeAll();
  SharedLoadsFreeAll();
  ResFreeKeptTexts();
  BuiltinFreeSharedPassPlans();
  SysFreeLocks();
}

}  // namespace zema
