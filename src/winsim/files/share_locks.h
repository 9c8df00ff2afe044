// Share modes, honoured between the handles of one process and across the processes of a machine.
//
// Every open of a host file takes open-file-description locks far past any data, in three regions
// of kSlots bytes, one for each kind of access (read, write, delete). For each kind an open has
// one of four roles:
//   - neither holds nor denies the kind: no lock;
//   - holds it and shares it: a write lock on one byte (its slot) of the kind's region;
//   - denies it (does not share it) without holding it: a read lock on the whole region;
//   - holds it and denies it: a write lock on the whole region.
// Two openers whose claims conflict (one holds what the other denies) then always ask for
// overlapping ranges of which at least one is a write lock, and openers that agree never do (two
// holders that share take different slots), so the kernel's own test-and-take of each lock
// decides: no machine-wide lock is taken on the way. An open that meets a conflict gives back
// what it took; since two openers that race may each meet the other's first lock and both give
// up, the open tries again under a machine-wide flock on <root>/objects/file-shares.lock before
// it reports ERROR_SHARING_VIOLATION. The locks belong to the descriptor, so closing the handle
// (or the death of its process) frees them.
#pragma once

#include <filesystem>

#include "winsim/types.h"

namespace winsim::files {

// Takes the share locks of an open on `fd`: 0, or ERROR_SHARING_VIOLATION.
DWORD AcquireShare(int fd, DWORD desired_access, DWORD share_mode);

// Whether an open of `host` with this access and share mode would be allowed now, without
// taking anything: 0, ERROR_SHARING_VIOLATION, or 0 when the object cannot be opened to probe.
DWORD ProbeShare(const std::filesystem::path& host, DWORD desired_access, DWORD share_mode);

}  // namespace winsim::files
