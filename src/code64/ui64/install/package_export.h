// The batch-install package written beside a saved settings file: a dated folder in the shared
// client folder with the main package file, one file per registered preset and quality set, and
// a list file next to the saved settings file that names them all. An administrator hands the
// main file to an install INI ("DefaultZst") so that other printers start with the same settings.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Seconds of a calendar of 31-day months and 372-day years since 1970-01-01 00:00.
std::uint32_t InstallPackageSeconds(const SYSTEMTIME& time);
// The six least significant base-36 digits of `number` and a terminating zero.
void InstallEncodeBase36(std::uint32_t number, char16_t* out /* 7 */);
// Steps six base-36 digits up or down in place, with carry or borrow.
void InstallNextPackageName(char16_t* name);
void InstallPrevPackageName(char16_t* name);

// Creates the package folder of the saved file; `main` receives the main package file's path.
// False (and nothing created past the shared folder) when a folder cannot be made.
bool InstallMakePackagePath(const char16_t* saved, char16_t* main /* MAX_PATH */, DriverContext* context);
// Every file of the package after the main file's settings; the list file goes last. True when
// every file was written.
bool InstallExportBatchPackage(const char16_t* saved, const char16_t* main, DriverContext* context);
// The whole save: package path, the main file's settings, the export (its folder deleted again
// when it fails), then the saved settings file itself. True when the settings file was written.
bool InstallSaveSettingsWithPackage(HANDLE printer, const char16_t* saved, DriverContext* context);
// Deletes the files of the folder of `path` and the folder; true when a file was deleted.
bool InstallDeletePackageFolder(const char16_t* path);
// Deletes the package named by the list file of a settings file the user deleted. True.
bool InstallDeleteBatchPackage(const char16_t* saved);
int InstallWritePackageHeader(const char16_t* file, DriverContext* context);

}  // namespace zema
