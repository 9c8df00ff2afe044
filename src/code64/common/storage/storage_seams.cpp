#include "storage/storage_seams.h"

#include "modules/module_registry.h"

namespace zema {

void ModuleRevalidateAll(DriverContext* context) { ModuleBroadcastEvent(context, kEventRevalidate, nullptr); }


int PresetMakeSharedQualityPath(char16_t* out, const char16_t*, int size, DriverContext*) {
  if (out && size > 0) out[0] = u'\0';
  return 0;
}
int PresetCopyFile(const char16_t*, const char16_t*, std::uint32_t, DriverContext*) { return 0; }

}  // namespace zema
