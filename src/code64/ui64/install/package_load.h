// Loading a settings package's main file into a context: its settings and printer options, its
// custom paper sizes and its watermark entries, and the flag words of the package imports. A
// package is outside input: its counts are bounded by the lists they fill, and what it names is
// read only from the package file itself.
#pragma once

#include <cstdint>

#include "storage/preset_entries.h"

namespace zema {

struct DriverContext;

// Import flags of the package preset and quality imports (the checked import, 0x40, is the
// preset entries' own).
inline constexpr std::uint32_t kImportList = 0x1;
inline constexpr std::uint32_t kImportPlace = 0x2;
inline constexpr std::uint32_t kImportRewriteCopies = 0x10;
inline constexpr std::uint32_t kImportDeleteCopies = 0x20;
inline constexpr std::uint32_t kImportMerge = 0x80;
inline constexpr std::uint32_t kImportMarked = 0x100;
inline constexpr std::uint32_t kImportKeepCopies = 0x1000;

// A package's preset ("Deficonfiles%u") and quality ("Defqualityfiles%u") files of its language
// section: placed, copied and registered as the flags say. An entry is taken only as a bare file
// name, optionally after one leading path macro; anything else is passed over. 1; 0 when the
// settings INI's path has no drive letter; with kImportPlace the last entry's placement.
int InstallImportPackagePresets(const char16_t* package, const char16_t* language, std::uint32_t flags,
                                DriverContext* context);
int InstallImportPackageQualities(const char16_t* package, const char16_t* language, std::uint32_t flags,
                                  DriverContext* context);
// Both imports always run; true when both succeeded.
bool InstallImportPackageLists(const char16_t* package, const char16_t* language, std::uint32_t flags,
                               DriverContext* context);

// Each answers 1.
int InstallLoadPackageSettings(const char16_t* package, const char16_t* language, DriverContext* context);
int InstallLoadPackageFreeSizes(const char16_t* package, const char16_t* language, DriverContext* context);
int InstallLoadPackageStamps(const char16_t* package, const char16_t* language, DriverContext* context);

}  // namespace zema
