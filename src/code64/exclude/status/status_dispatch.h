// The dispatch of the status exports: the checks before a handler, the snapshots that a failed
// set puts back, the update after a set and the version written into a get's record.
#pragma once

#include <cstdint>

#include "api/api_handles.h"

namespace zema {

// Length of the changed-status bits at the current API level (32 below level 6, else 64).
std::uint32_t DrvStatusBitsLength();
void DrvStatusMarkChanged(void* changed, std::uint32_t number);

std::int32_t DrvSetStatusCore(DrvApiHandle handle, std::uint32_t number, void* record, void* changed, std::int32_t mode);
std::int32_t DrvGetStatusCore(DrvApiHandle handle, std::uint32_t number, void* record, std::uint32_t version);

// Saves the stored settings of devmode area 3.
void DrvSaveArea3Settings(DriverContext* context);
// Fills the related-setting state table from the rules as they stand now.
void DrvRefreshRelatedState(DriverContext* context);
// The saved devmode copy takes the working devmode, then the related-setting state is refreshed.
void DrvPrepareStatusSet(DriverContext* context);
// Runs the rules of the settings a set touched and reports, in `changed` (may be null), the
// other status numbers whose settings changed against the saved copy.
void DrvUpdateAfterSet(DriverContext* context, const struct StatusRecord* row, const void* record, void* changed);

}  // namespace zema
