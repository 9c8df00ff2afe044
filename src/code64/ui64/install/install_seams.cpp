#include "install/install_seams.h"

namespace zema {


bool ServerSyncGetServerDevmode(DriverContext*, std::uint8_t*, int*) { return false; }
void ServerSyncClearSavedInfo(DriverContext*) {}
int UserCodeInitialise(DriverContext*) { return 1; }
void PluginSetCapability(DriverContext*, int) {}

}  // namespace zema
