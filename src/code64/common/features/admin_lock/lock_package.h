// The administrator lock's part in a batch-install package export: the Lock keys of the locked
// settings taken out of the package's preset files (event 63) and quality files (event 64). The
// event's argument is the address of a pointer to the package's main file path.
#pragma once

namespace zema {

struct DriverContext;

inline constexpr int kEventLockPackagePresets = 63;
inline constexpr int kEventLockPackageQualitySets = 64;

// 1; 0 when the path is not of a package's main file.
int LockStripPackagePresets(DriverContext* context, const char16_t* main);
int LockStripPackageQualitySets(DriverContext* context, const char16_t* main);

}  // namespace zema
