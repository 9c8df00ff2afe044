// Small switches at the end of the shared code whose answers depend on the library the core is
// built into. The three libraries answer alike in this system.
#pragma once

namespace zema {

struct DriverContext;

// The job-code interface, the common-settings block and (settings API) API level 3 by default.
int ModelUsesCommonFeatures();

// A hook per installed option the printer reports; nothing to do for these models.
void ModelOnBidiOption(int item, int option_id, int state, DriverContext* context);

// Default of zdmBalanceMacro for a resolution, unless the resolution is locked or a user macro
// is in use.
void ModelSetDefaultBalanceMacro(int resolution, DriverContext* context);

// Default of zdmOther from the driver type.
void ModelSetDefaultOtherText(DriverContext* context);

// User codes are neither kept nor asked from a provider.
int ModelUsesUserCodeStore();

}  // namespace zema
