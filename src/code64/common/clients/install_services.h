// The services of installation and upgrade that the settings core calls: the system install INI,
// its "DrvInstSet" mark, the client-name test, the locale defaults and the default settings
// package. No installation is in progress on its own, so the preset refresh has nothing to do.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// The system folder followed by "\ZEMA.ini", built in the context's work record.
const char16_t* InstallGetSystemIniPath(DriverContext* context);
int InstallIsDrvInstSet(const char16_t* ini_path, const char16_t* section);
int InstallSetDrvInstSet(const char16_t* ini_path, const char16_t* section, int value);
int InstallHasClientName(HANDLE printer);
int InstallRefreshPresetsOnce(DriverContext* context, int mode);
void InstallApplyLocaleCountry(DriverContext* context);
bool InstallGetDriverIniDefaultPackage(char16_t* path, DriverContext* context);
bool InstallGetSystemIniDefaultPackage(char16_t* path, DriverContext* context);

}  // namespace zema
