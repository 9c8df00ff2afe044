/*
 * Settles the user-code INI when the model uses a user-code store, and otherwise answers 1.
 */
#include "install/install_seams.h"

#include "clients/user_code.h"
#include "library/switches.h"

namespace zema {

int UserCodeInitialise(DriverContext* context) { return ModelUsesUserCodeStore() ? UserCodeSettleIni(context) : 1; }
void PluginSetCapability(DriverContext*, int) {}

}  // namespace zema
