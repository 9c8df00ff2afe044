#include "install/install_seams.h"

namespace zema {

int InstallApplyFirstRunDefaults(DriverContext*, std::uint32_t) { return 1; }
int InstallApplySystemIniPackage(DriverContext*, int) { return 0; }
int InstallApplyDriverIniPackage(int, int, DriverContext*) { return 1; }
int InstallImportPackagePresets(const char16_t*, std::uint32_t, DriverContext*) { return 1; }
int InstallImportPackageQualities(const char16_t*, std::uint32_t, DriverContext*) { return 1; }

bool ServerSyncGetServerDevmode(DriverContext*, std::uint8_t*, int*) { return false; }
void ServerSyncClearSavedInfo(DriverContext*) {}
int UserCodeInitialise(DriverContext*) { return 1; }
void PluginSetCapability(DriverContext*, int) {}

}  // namespace zema
