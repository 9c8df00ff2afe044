// The secrets an administrator presets in the system install INI (the user code, the
// authentication user name and the network key) kept for the user who first opens the printer.
// The installation runs in another process and for another user than that opening, and the
// job-code store keeps a secret for its own user only, so the installation seals each value with
// the machine's data protection into printer data; the first regular opening opens the seals,
// hands the values to its user's job-code store and removes them. A secret is never kept in the
// clear.
#pragma once

#include <cstdint>

namespace zema {

struct DriverContext;

// Seals the texts of the secret items of `mask` (job-code field masks 0x1, 0x800, 0x2000) as
// they stand in the context; an empty text removes the kept value. The mask of the values kept.
std::uint32_t InstallKeepPresetSecrets(DriverContext* context, std::uint32_t mask);
// Opens the kept values into their items and stores those fields in the job-code store; a value
// stored is removed from printer data. The mask of the fields handed over.
std::uint32_t InstallHandOverPresetSecrets(DriverContext* context);

}  // namespace zema
