// Loading a settings package's main file into a context: its settings and printer options, its
// custom paper sizes and its watermark entries (the preset and quality imports are the core's). A
// package is outside input: its counts are bounded by the lists they fill, and what it names is
// read only from the package file itself.
#pragma once

#include <cstdint>

#include "storage/package_import.h"

namespace zema {

struct DriverContext;

// Each answers 1.
int InstallLoadPackageSettings(const char16_t* package, const char16_t* language, DriverContext* context);
int InstallLoadPackageFreeSizes(const char16_t* package, const char16_t* language, DriverContext* context);
int InstallLoadPackageStamps(const char16_t* package, const char16_t* language, DriverContext* context);

}  // namespace zema
