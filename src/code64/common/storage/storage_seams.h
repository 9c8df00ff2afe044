// Calls of the stored-settings code into parts of the core that other rooms own (public DEVMODE
// fields, devmode conversion and merge, common-settings block, user lists and presets). Each
// body is the least behaviour; the owning room replaces it.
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


// Preset and quality files: the shared folder's copy of a quality file, copied over it (here:
// no copy, 0).
int PresetMakeSharedQualityPath(char16_t* out, const char16_t* path, int size, DriverContext* context);
int PresetCopyFile(const char16_t* target, const char16_t* source, std::uint32_t flags, DriverContext* context);

}  // namespace zema
