#include "clients/module_services.h"

namespace zema {

int ColorEvalCondition(DriverContext*, int) { return 0; }
int JobTypeEvalCondition(DriverContext*, int) { return 0; }
bool ItemUsesSentinelDefault(int item) { return item == 526 || item == 1144; }

}  // namespace zema
