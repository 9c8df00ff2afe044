// Calls of the stored-settings code into parts of the core that other rooms own (public DEVMODE
// fields, version conversion, common-settings block, item persistence and the property
// sheets). Each body is the least behaviour; the owning room replaces it.
#pragma once

#include <cstdint>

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
// Item persistence: the device section and font tables into printer data; the user sections
// into the settings INI (here: nothing is stored, 1).
int PrnDataStoreDeviceSection(DriverContext* context);
int PrnDataSaveUserSections(DriverContext* context);
// Property sheets: whether the context has the sheet's result callback, telling it CPSUI_OK,
// and emptying the network-key control (here: no sheet, no callback).
bool SheetHasResultCallback(DriverContext* context);
void SheetSetResultOk(DriverContext* context);
void SheetClearNetworkKeyControl(DriverContext* context);

}  // namespace zema
