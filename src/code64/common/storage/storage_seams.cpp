#include "storage/storage_seams.h"

namespace zema {

int PrnDataStoreDeviceSection(DriverContext*) { return 1; }
int PrnDataSaveUserSections(DriverContext*) { return 1; }

bool SheetHasResultCallback(DriverContext*) { return false; }
void SheetSetResultOk(DriverContext*) {}
void SheetClearNetworkKeyControl(DriverContext*) {}

}  // namespace zema
