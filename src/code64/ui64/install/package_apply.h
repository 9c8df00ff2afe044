// The default package of a new printer: the one the system install INI names ("DefaultZst" of
// the printer's section), applied once and marked done, or else the driver INI's; and the
// first-run file placement that runs before it (the driver package's own default package split
// into its files, the model's install files copied out of the driver folder, the package's preset
// and quality files placed).
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// A default package the set-up of the printer would apply (the system install INI's, the driver
// INI's) whose main file fails its check (storage/package_check.h): true, with its path in
// `package` (MAX_PATH). A package without a check, or one that is missing, is no damaged one.
bool InstallFindDamagedPackage(DriverContext* context, char16_t* package);
// 1 when the system install INI's package was applied, else 0.
int InstallApplySystemIniPackage(DriverContext* context, int after_upgrade);
// 1.
int InstallApplyDriverIniPackage(std::uint32_t flags, int type, DriverContext* context);
// Non-zero (the copies' results do not change it); 0, with ERROR_INVALID_DATA as last error and
// nothing placed or imported, when the driver INI's package fails its check (changed after its
// export), so that a refresh built on it is not stamped done and runs again once it is whole.
int InstallApplyFirstRunDefaults(DriverContext* context, std::uint32_t flags);
// "Installfiles%u" of the driver INI's language section copied from the driver folder. 1.
int InstallPlaceInstallFiles(const char16_t* driver_ini, const char16_t* language, DriverContext* context);

// A base name and an extension of 1 to 3 characters, and the file exists.
bool InstallIsPackageFile(const char16_t* path);
// The extension "zsb" (any case), and the file exists.
bool InstallIsBatchPackageFile(const char16_t* path);

}  // namespace zema
