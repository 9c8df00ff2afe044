#include "context/context_basic.h"

#include "context/context_open.h"
#include "context/context_parts.h"
#include "context/devmode_sizes.h"
#include "context/driver_context.h"
#include "system/memory.h"
#include "devmode/byte_fields.h"
#include "devmode/private_devmode.h"

namespace zema {
namespace {

// A kind above 3: a context without printer, model image or cache, which tests and table
// lookups fill themselves.
constexpr std::uint32_t kTemplateOnlyMode = kModeNoSettingsLock | kModeNoAdminCheck | 4;

}  // namespace

void DevmodeStampAreaBases(unsigned char* image) {
  WriteU16(image, kDevmodeAreaBaseOffset[1], 0);
  WriteU16(image, kDevmodeAreaBaseOffset[2], static_cast<std::uint16_t>(DevmodeGetSize()));
  WriteU16(image, kDevmodeAreaBaseOffset[3], static_cast<std::uint16_t>(DevmodeGetSize() + DevmodeGetArea2Size()));
}

DriverContext* ContextCreateFromTemplate() {
  DriverContext* context = ContextCreate(nullptr, nullptr, kTemplateOnlyMode, kClassSheets, 0, nullptr, nullptr, nullptr);
  if (!context) return nullptr;
  // Zeroed with the header stamped: the tests that use it set the items they need themselves.
  context->working_devmode = static_cast<std::uint8_t*>(MemAllocZero(DevmodeGetWorkSize()));
  if (!context->working_devmode) {
    ContextRelease(context, kReleaseDestroy);
    return nullptr;
  }
  DevmodeStampPrivateHeader(context->working_devmode, context);
  DevmodeMakeSavedCopy(context);
  if (context->work->lock_default_devmode) DevmodeStampAreaBases(context->work->lock_default_devmode);
  return context;
}

void ContextDestroyFromTemplate(DriverContext* context) { ContextRelease(context, kReleaseDestroy); }

}  // namespace zema
