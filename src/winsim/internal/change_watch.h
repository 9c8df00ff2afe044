// What lets a process trust what it read of a host file without looking at the file again: the
// kernel notes every change to a watched file or folder (inotify), so one cheap call that finds
// no note proves that nothing watched changed, where a stat of the path walks every folder of it.
// A path is watched from the machine root down, the file itself included when it exists, so a
// file written in place, replaced, made, removed or renamed, or any folder above it renamed or
// replaced, leaves a note. A note ends the trust in the names it may concern (the file noted, the
// names through a folder's entry made, removed or renamed, everything beneath a folder that went
// or changed), and in every name when notes were lost; the caller then looks at those files as it
// would without the watch, and watches them again. A write to one file leaves what was read of
// another trusted. Notes are counted from the moment the watches are in place, so whatever the
// caller reads after arming is covered however coarse the file system's clock.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "winsim/export.h"

namespace winsim::internal {

// Watches `host` (a file or a name not yet made) and each folder from `root` down to the one
// holding it. The mark to hand to Unchanged, or none when the watch cannot be had (no notes in
// this process, the path outside the root, a folder on the way missing); the caller then trusts
// nothing it read. Read the file, or confirm it is as kept, only after arming.
WINSIM_API std::optional<std::uint64_t> ArmChangeWatch(std::string_view root, std::string_view host);

// Whether nothing that concerns the name `mark` was handed out for has changed since. Inside a
// batch of the thread's reads (BeginStoreReadBatch) the batch's last look that found no note
// answers for every mark while the store change count stands where it was before that look.
WINSIM_API bool UnchangedSince(std::uint64_t mark);

// The calling thread started a program inside a batch of reads: the program may write by other
// means and the thread read what it wrote, so no look is taken for another in that batch.
WINSIM_API void EndBatchTrustOnThisThread();

}  // namespace winsim::internal
