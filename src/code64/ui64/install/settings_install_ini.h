// The settings-folder install INI ("orvdrv.ini" in the settings folder): per-printer first-run
// defaults (display language, paper, unit, log user code) that whoever prepares a machine writes
// with "ZemaInstDone" = 0 and the next printer initialisation loads once; without waiting values
// the user's locale gives the defaults, which are written into the file. A user code prepared
// there is a secret: it is taken into the job-code library and its key deleted, and the driver
// writes back only whether a user code is in use, never the code.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Writes `value` in decimal as `key` of `section` of the INI `file`; false when it cannot be written.
bool InstallWriteNumber(const char16_t* section, const char16_t* key, int value, const char16_t* file);

// The file's path in the settings folder into `buffer` of MAX_PATH characters; false when it
// does not fit.
bool InstallGetSettingsIniPath(char16_t* buffer, DriverContext* context);
// Loads or creates the defaults and sets the language, country, unit and paper items.
void InstallApplyInstallIni(const char16_t* section, DriverContext* context);
// Waiting values into the installation defaults, marked loaded; true when values were loaded.
bool InstallLoadInstallIni(const char16_t* section, DriverContext* context);
// The installation defaults from the user's locale; 1.
int InstallLocaleDefaults(const char16_t* section, DriverContext* context);
// The current language, paper, unit and user code written back as waiting values and loaded
// again (a printer whose name changed keeps its defaults); 1.
int InstallRewriteInstallIni(const char16_t* section, DriverContext* context);
// Mode 0: "UserCode" and "UserCodeFIX" from the items ("UserCodeString" is deleted); mode 2:
// only "UserCode" and "UserCodeFIX" cleared.
bool InstallWriteUserCodeKeys(const char16_t* section, int mode, DriverContext* context);

}  // namespace zema
