#include "storage/storage_seams.h"

#include <cstring>
#include <initializer_list>

#include "context/devmode_sizes.h"
#include "devmode/byte_fields.h"
#include "items/item_access.h"
#include "modules/module_registry.h"

namespace zema {
namespace {

constexpr std::uint32_t kSpecVersionOffset = 64;

}  // namespace

void DevmodeRefreshFromItems(std::uint8_t*, DriverContext*, int) {}

std::uint32_t DevmodeGetSpecVersion(const std::uint8_t* devmode) {
  if (!devmode) return 0;
  const std::uint16_t version = ReadU16(devmode, kSpecVersionOffset);
  const std::uint16_t size = ReadU16(devmode, kDmSizeOffset);
  struct Known {
    std::uint16_t version, size;
  };
  for (const Known& known : {Known{0x0401, 220}, Known{0x0400, 214}, Known{0x0320, 156}, Known{0x0300, 148}})
    if (version == known.version && size == known.size) return version;
  return 0;
}

void DevmodeMerge(DriverContext* context, const std::uint8_t*, std::uint8_t* out) {
  const std::uint8_t* working = ContextGetDevmode(context);
  if (working && out) std::memcpy(out, working, DevmodeGetSize());
}

void DevmodeExportCommonCaps(DriverContext*) {}

void ModuleRevalidateAll(DriverContext* context) { ModuleBroadcastEvent(context, kEventRevalidate, nullptr); }

void ItemLoadUserInformation(DriverContext*) {}
void ItemLoadDriverSettingsEnabled(DriverContext*) {}
void ItemLoadPrinterInformation(DriverContext*) {}
int PrnDataReadLockDefaultData(HANDLE, DriverContext*) { return 0; }

void UserListSaveFreeSize(DriverContext*, int) {}
void UserListStoreFreeSize(DriverContext*, int) {}
void UserListStoreSourceFreeSize(DriverContext*, int) {}
void UserListSelectFreeSize(DriverContext*, int) {}
void UserListLoadSourceFreeSize(DriverContext*, int) {}
void UserListSaveStamp(DriverContext*, int) {}
void UserListLoadStamp(DriverContext*, int) {}
void UserListSaveQuality(DriverContext*, int) {}
void UserListApplyQuality(DriverContext*, int) {}
int UserListGetStampCount(DriverContext*) { return 0; }
int ModuleRequestDeferredLoad(DriverContext* context) {
  ModuleDeferredLoadEvent query{1};
  ModuleBroadcastEvent(context, kEventDeferredLoad, &query);
  return query.answer;
}

int PresetMakeSharedQualityPath(char16_t* out, const char16_t*, int size, DriverContext*) {
  if (out && size > 0) out[0] = u'\0';
  return 0;
}
int PresetCopyFile(const char16_t*, const char16_t*, std::uint32_t, DriverContext*) { return 0; }

bool SheetHasResultCallback(DriverContext*) { return false; }
void SheetSetResultOk(DriverContext*) {}
void SheetClearNetworkKeyControl(DriverContext*) {}

}  // namespace zema
