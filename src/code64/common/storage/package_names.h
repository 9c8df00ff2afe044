// The names of a batch-install package's files: six base-36 characters made from the local time
// of the save, the quality files' six being the next name up, and one base-36 digit per entry.
// The export writes them; the administrator lock finds the package's files by them.
#pragma once

#include <cstdint>

#include "winsim/win32.h"

namespace zema {

// Seconds of a calendar of 31-day months and 372-day years since 1970-01-01 00:00.
std::uint32_t InstallPackageSeconds(const SYSTEMTIME& time);
// The six least significant base-36 digits of `number` and a terminating zero.
void InstallEncodeBase36(std::uint32_t number, char16_t* out /* 7 */);
// Steps six base-36 digits up or down in place, with carry or borrow. A lower-case letter counts
// as its capital (file names are compared without regard to case); any other character as 0.
void InstallNextPackageName(char16_t* name);
void InstallPrevPackageName(char16_t* name);
// The base-36 digit of an entry index (0-35).
char16_t InstallPackageDigit(int index);

}  // namespace zema
