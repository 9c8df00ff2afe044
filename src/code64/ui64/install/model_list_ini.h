// The model-list INI ("orvdb.ini" in the Windows system folder): one section per device model the
// driver serves, naming the library to load, the resource library and the version, which other
// programs of the driver package read. The printer initialisation writes it; the devmode
// conversion of a local printer rewrites it when it is out of date. Also the expand-file programs
// of the driver INI, which run hidden, one after the other, at every printer initialisation.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// True; false when the driver INI names no model.
bool InstallWriteModelListIni(DriverContext* context);
bool InstallRefreshModelListIni(DriverContext* context);
// The driver INI's single "Models" name (kept in the work record), or null when it is empty.
const char16_t* ModelGetDeviceModelName(DriverContext* context);
// The single model's "LoadDll32" and "Version32" of the install INI; 1, 0 without a model name.
int InstallReadModelDllInfo(char16_t* load_dll, int load_dll_size, char16_t* version, int version_size,
                            DriverContext* context);
// What the model-list INI at `list_ini` holds for the single model; 1, 0 without a model name.
int InstallReadModelListEntry(char16_t* load_dll, int load_dll_size, char16_t* res_dll, int res_dll_size,
                              char16_t* version, int version_size, const char16_t* list_ini, DriverContext* context);

// Runs the driver INI's expand-file programs from the driver folder and waits for each.
void InstallRunExpandPrograms(DriverContext* context);

}  // namespace zema
