// Share modes, honoured between the handles of one process and across the processes of a machine.
//
// Every open of a host file takes open-file-description locks far past any data, in three regions
// of kSlots bytes, one for each kind of access (read, write, delete). In each region one side of
// the kind (for read the openers that hold it, for write and delete those that deny it) takes a
// read lock on the whole region, the other side a write lock on one byte of its own (its slot),
// and an open that both holds and denies the kind takes a write lock on the whole region. Two
// openers whose claims conflict (one holds what the other denies) then always ask for
// overlapping ranges of which at least one is a write lock, and openers that agree never do, so
// the kernel's own test-and-take of each lock decides: no machine-wide lock is taken on the way,
// and the usual open (reading, sharing reading) takes one read lock. An open that meets a
// conflict gives back what it took; since two openers that race may each meet the other's first
// lock and both give up, the open tries again under a machine-wide flock on
// <root>/objects/file-shares.lock before it reports ERROR_SHARING_VIOLATION. A descriptor open
// for reading alone (a file this process may not write) cannot take write locks: instead of a
// slot it checks that no claim meets it, and instead of the exclusive region lock it keeps the
// region's read lock. The locks belong to the descriptor, so closing the handle (or the death of
// its process) frees them.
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
