// One-time corrections of a user's copy of the printer's settings on a terminal server, run by
// the per-user set-up before it compares install times: list entries that still point into the
// shared settings folder are repointed to the per-user folder, and settings that were kept in the
// user's LocalLow folder move into the per-user INI and folder. Each marks itself done there.
#pragma once

#include "install/csr_cleanup.h"
#include "winsim/win32.h"

namespace zema {

// Done (or nothing to do), failed, needed, or the copy must be rebuilt (it does not exist or has
// no preset list).
int InstallCheckTsIniCorrection(HANDLE printer, const PRINTER_INFO_2W* info);
// Done, failed, or rebuild (an entry could not be read).
int InstallCorrectTsIni(HANDLE printer, const PRINTER_INFO_2W* info);
// 1, also with nothing to do; 0 when its buffers cannot be had.
int InstallCorrectLocalLow(HANDLE printer, const PRINTER_INFO_2W* info);

}  // namespace zema
