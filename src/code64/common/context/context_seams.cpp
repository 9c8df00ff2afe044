#include "context/context_seams.h"

#include <cstring>

#include "context/context_basic.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "context/memory.h"
#include "context/sys_services.h"
#include "devmode/private_devmode.h"
#include "items/item_access.h"
#include "model/model_cache.h"

namespace zema {

const ModelImage* ModelLoadImage(DriverContext* context) { return ModelCacheLoadImage(context); }

std::uint8_t* DevmodeCreateDefault(DriverContext* context, int) {
  auto* devmode = static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetWorkSize()));
  if (devmode) DevmodeStampPrivateHeader(devmode, context);
  return devmode;
}

void PresetCacheValues(DriverContext*, int) {}

}  // namespace zema
