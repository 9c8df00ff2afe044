// The machine's count of store writes: one 64-bit word in a file of the machine root that every
// process of the machine maps, moved by each write to a store a caller may keep readings of (a
// registry hive, the spooler's store with printer data and default devmodes, a file written through
// the file or profile functions). A caller that read the count before it read the stores knows,
// from one load of the word later, that nothing it read can have changed while the count stays.
//
// The word holds two 32-bit halves: writes begun (high) and writes ended (low). A writer moves the
// first before it changes anything and the second once the change is in place, so a count read
// while any write is under way is not settled and vouches for nothing: a reader that took it
// could read the old state and see the count settle on the new one. A writer killed between the
// two leaves the count unsettled for good: callers then look at the stores themselves each time,
// which costs what it cost without the count but never answers from a state that has gone.
#pragma once

#include <cstdint>
#include <optional>

#include "winsim/export.h"

namespace winsim::internal {

// A write to a store, from construction to destruction.
class StoreWrite {
 public:
  WINSIM_API StoreWrite();
  WINSIM_API ~StoreWrite();
  StoreWrite(const StoreWrite&) = delete;
  StoreWrite& operator=(const StoreWrite&) = delete;

 private:
  std::uint64_t* word_;
};

// The count when no write is under way on the machine; none while one is, or when the process
// has no machine or cannot map the count.
WINSIM_API std::optional<std::uint64_t> SettledStoreChangeCount();

}  // namespace winsim::internal
