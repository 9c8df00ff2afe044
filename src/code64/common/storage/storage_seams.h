// Calls of the stored-settings code into parts of the core that other rooms own (public DEVMODE
// fields, version conversion, common-settings block, item persistence and the property
// sheets). Each body is the least behaviour; the owning room replaces it.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Public DEVMODE fields: derived devmode fields refreshed from the items (here: nothing).
void DevmodeRefreshFromItems(std::uint8_t* devmode, DriverContext* context, int mode);
// Version conversion: the DEVMODE spec version of a devmode, 0 when unknown (here: the current
// DM_SPECVERSION with its public size, and the earlier versions by their sizes).
std::uint32_t DevmodeGetSpecVersion(const std::uint8_t* devmode);
// Version conversion: the working devmode merged into the caller's output devmode (here: the
// public and private part copied whole).
void DevmodeMerge(DriverContext* context, const std::uint8_t* in, std::uint8_t* out);
// Common-settings block: capability block refreshed (here: nothing).
void DevmodeExportCommonCaps(DriverContext* context);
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
