// Applying a PJL command to a context: the command base sets and records every setting it names
// (base mode); an update touches a setting only when its value changes, and then runs that
// setting's own rules at once (update mode). The rules of the whole base run in the resolution
// that follows.
#pragma once

#include <string_view>

#include "pjl/pjl_command_table.h"
#include "pjl/pjl_recorded.h"

namespace zema {

struct DriverContext;

enum class PjlMode { Base, Update };

// 0; -1 for an id outside 1 to 747.
int ExcCmdRecord(PjlRecorded& recorded, int32_t setting, int32_t value);
// False only when the setting is recorded with that value.
bool ExcCmdIsChanged(const PjlRecorded& recorded, int32_t setting, int32_t value);
// The recorded values of settings 1 to 745 as the context holds them now; -1 without context.
int ExcCmdSnapshot(DriverContext* context, PjlRecorded& recorded);
// True when the command's setting and every companion of its row are recorded.
bool ExcCmdIsActive(const PjlRecorded& recorded, const PjlCommand& command);
// 0 when every setting a command base requires is recorded, else -1.
int ExcCmdCheckRequired(const PjlRecorded& recorded);

void ExcCmdSetSetting(DriverContext* context, PjlRecorded& recorded, int32_t setting, int32_t value, PjlMode mode);
// Applies the value text: 1 when it took effect, 0 for a text the command does not know, which
// has no effect.
int ExcCmdApply(DriverContext* context, PjlRecorded& recorded, const PjlCommand& command, std::string_view text,
                PjlMode mode);
// Runs the rule transaction of the item's model node.
void ExcCmdRunItemRules(DriverContext* context, int32_t item);

}  // namespace zema
