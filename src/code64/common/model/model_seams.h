// Calls of the model room into parts of the settings core that other rooms own and that are not
// in this build yet. Each body here is the least behaviour; the owning room replaces the body
// (or makes it call its own function) and the callers stay as they are.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// The settings mutex around the model cache and the process image list. Here: the named mutex
// "Global\ZemaMutexTse", opened once per process, waited for without time-out.
void ModelSeamLockSettings(DriverContext* context);
void ModelSeamUnlockSettings(DriverContext* context);

// The option rules' answer for a built-in condition id 746-937. Here: 0.
std::int32_t RuleSeamBuiltinCondition(DriverContext* context, int id);

// The feature modules' answer for a condition id 1347-1506. Here: 0.
std::int32_t RuleSeamModuleCondition(DriverContext* context, int id);

// The property-sheet framework's built-in fix-up or action broadcast for a rule action on the
// built-in function item. Here: nothing.
void RuleSeamControlAction(DriverContext* context, int code);

// Gives the keyboard focus to control `control_id` of page `page_id` when that page is open.
// Here: nothing (no page is open without the property-sheet framework).
void RuleSeamFocusControl(DriverContext* context, int page_id, int control_id);

// The item value check of the output paper size for a stored paper code: 1 when valid. Here:
// every code is valid.
int ModelSeamCheckOutputPaper(DriverContext* context, std::int32_t code);

}  // namespace zema
