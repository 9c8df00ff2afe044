// The services of installation and upgrade that the settings core calls: the system install INI,
// its "DrvInstSet" mark, the client-name test, the locale defaults and the default settings
// package.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// The system folder followed by "\ZEMA.ini", built in the context's work record.
const char16_t* InstallGetSystemIniPath(DriverContext* context);
int InstallIsDrvInstSet(const char16_t* ini_path, const char16_t* section);
int InstallSetDrvInstSet(const char16_t* ini_path, const char16_t* section, int value);
int InstallHasClientName(HANDLE printer);
// The locale rule: 1, 2 or 5 by the first character of the user's country code, else 0.
int InstallGetLocaleCountry(DriverContext* context);
// Country, paper and unit of the installation defaults by the locale rule; writes only the
// country item (zdmLocaleID).
void InstallApplyLocaleCountry(DriverContext* context);
// "DefaultZst" of the driver INI's language section, of the printer's section of the system
// install INI or of the settings INI, into 260 characters: true when it is not empty (and the
// INI's path has a drive letter).
bool InstallGetDriverIniDefaultPackage(char16_t* path, DriverContext* context);
bool InstallGetSystemIniDefaultPackage(char16_t* path, DriverContext* context);
bool InstallGetSettingsIniDefaultPackage(char16_t* path, DriverContext* context);
// "ZstVersion" of the language section of a settings INI against the model's settings-file
// version: true (and `missing` 1) when absent, else true when their hundreds differ.
bool InstallIsSettingsVersionChanged(const char16_t* ini_path, const char16_t* unused, int* missing,
                                     DriverContext* context);
// One string key of a preset or quality file into `value` of 260 characters; true when non-empty.
bool PresetReadFileKey(const char16_t* file, const char16_t* section, const char16_t* key, char16_t* value);

}  // namespace zema
