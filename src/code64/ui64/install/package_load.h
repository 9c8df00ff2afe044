// Loading a settings package's main file into a context: its settings and printer options, its
// custom paper sizes and its watermark entries, and the flag words of the package imports. A
// package is outside input: its counts are bounded by the lists they fill, and what it names is
// read only from the package file itself.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Import flags of the package preset and quality imports.
inline constexpr std::uint32_t kImportList = 0x1;
inline constexpr std::uint32_t kImportPlace = 0x2;
inline constexpr std::uint32_t kImportRewriteCopies = 0x10;
inline constexpr std::uint32_t kImportDeleteCopies = 0x20;
inline constexpr std::uint32_t kImportChecked = 0x40;
inline constexpr std::uint32_t kImportMerge = 0x80;
inline constexpr std::uint32_t kImportMarked = 0x100;
inline constexpr std::uint32_t kImportKeepCopies = 0x1000;

// Each answers 1.
int InstallLoadPackageSettings(const char16_t* package, const char16_t* language, DriverContext* context);
int InstallLoadPackageFreeSizes(const char16_t* package, const char16_t* language, DriverContext* context);
int InstallLoadPackageStamps(const char16_t* package, const char16_t* language, DriverContext* context);

}  // namespace zema
