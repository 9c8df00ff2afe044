#include "storage/storage_seams.h"

#include "modules/module_registry.h"

namespace zema {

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

bool PresetMakeFileName(DriverContext*, char16_t* out) {
  if (out) out[0] = u'\0';
  return false;
}
void PresetRefreshAll(DriverContext*) {}
void UserListRefreshQualities(DriverContext*) {}
void UserListRefreshStamps(DriverContext*) {}
void UserListRefreshFreeSizes(DriverContext*) {}
int UserListLoadDefaultFreeSize(DriverContext*, int) { return 0; }
int UserListLoadDefaultStamp(DriverContext*, int) { return 0; }

bool SheetHasResultCallback(DriverContext*) { return false; }
void SheetSetResultOk(DriverContext*) {}
void SheetClearNetworkKeyControl(DriverContext*) {}

}  // namespace zema
