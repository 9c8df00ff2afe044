// Share modes, honoured between the handles of one process and across the processes of a machine.
//
// Every open of a host file takes shared open-file-description locks on a few bytes far past any
// data: one byte for each kind of access it holds (read, write, delete) and one for each kind it
// does not share. A new open conflicts when it wants an access that a holder does not share, or
// does not share an access that a holder has. The test and the take run under one machine-wide
// flock on <root>/objects/file-shares.lock so two openers cannot both pass. The locks belong to
// the descriptor, so closing the handle (or the death of its process) frees them.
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
