// Calls of the stored-settings code into parts of the core that other rooms own (public DEVMODE
// fields, devmode conversion and merge, common-settings block and the feature modules). Each body
// is the least behaviour; the owning room replaces it.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// The devmode room's steps that the commit takes: public fields refreshed from the items, the
// spec version of a devmode, the working devmode merged into the caller's output, and the
// capability half of the common-settings block (devmode/field_apply.h, devmode_convert.h,
// common_block.h).
void DevmodeRefreshFromItems(std::uint8_t* devmode, DriverContext* context, int mode);
std::uint32_t DevmodeGetSpecVersion(const std::uint8_t* devmode);
void DevmodeMerge(DriverContext* context, const std::uint8_t* in, std::uint8_t* out);
int DevmodeExportCommonCaps(DriverContext* context);
// Module event 11: every module checks its settings again.
void ModuleRevalidateAll(DriverContext* context);

}  // namespace zema
