// Test records of the library loader.
#pragma once

#include <cstdint>

#include "winsim/export.h"

namespace winsim::testing {

// How many times the loader has mapped a library file anew in this process: a library taken
// back from the ones kept after their last free does not count.
WINSIM_API std::uint64_t LibraryMappings();

}  // namespace winsim::testing
