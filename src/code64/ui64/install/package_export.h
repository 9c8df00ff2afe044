// The batch-install package written beside a saved settings file: a dated folder in the shared
// client folder with the main package file, one file per registered preset and quality set, and
// a list file next to the saved settings file that names them all. An administrator hands the
// main file to an install INI ("DefaultZst") so that other printers start with the same settings.
#pragma once

#include <cstdint>

#include "storage/package_names.h"
#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// Creates the package folder of the saved file; `main` receives the main package file's path.
// False (and nothing created past the shared folder) when a folder cannot be made.
bool InstallMakePackagePath(const char16_t* saved, char16_t* main /* MAX_PATH */, DriverContext* context);
// The whole save: package path, the main file's settings, the export (its folder deleted again
// when it fails), then the saved settings file itself and last the list. Each file appears
// whole or not at all, and the package folder only with all its files, whatever instant the
// process is killed at; the next save removes what a killed one left. True when the settings
// file was written.
bool InstallSaveSettingsWithPackage(HANDLE printer, const char16_t* saved, DriverContext* context);
// Deletes the files of the folder of `path` and the folder; true when a file was deleted.
bool InstallDeletePackageFolder(const char16_t* path);
// Deletes the package named by the list file of a settings file the user deleted, when it is one
// an export made (a folder of the shared folder's "zema" folder), and the list. True.
bool InstallDeleteBatchPackage(const char16_t* saved, DriverContext* context);
int InstallWritePackageHeader(const char16_t* file, DriverContext* context);

}  // namespace zema
