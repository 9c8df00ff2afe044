// Test records of the file layer: how many times each file was written while counting is on, so
// that a test can see that a save put each of its files in place once. A file is written when a
// profile write replaces it, when a handle first writes to it (a copy onto it included), and when
// a move puts another file in its place. Only this process's writes are counted.
#pragma once

#include <map>
#include <string>

#include "winsim/types.h"

namespace winsim::testing {

// Starts counting afresh (true) or stops and forgets the counts (false).
WINSIM_API void CountFileWrites(bool on);
// The writes of each file since counting began, by its full Windows path in upper case.
WINSIM_API std::map<std::u16string, int> FileWriteCounts();

}  // namespace winsim::testing
