// The folder keys of the install INI files: the machine's shared settings folder
// ("ZEMADirectory"), a local printer's folder for its connections ("ZEMADirectoryClient") and the
// spool folder ("SpoolDirectory", "SpoolDirectoryAll"). Each key is applied and deleted; a folder
// is taken only when it is an absolute path on one of the machine's drives, has no ".." part,
// exists and may be written by the user, otherwise it changes nothing, as a missing folder does.
#pragma once

#include "winsim/win32.h"

namespace zema {

struct DriverContext;

// The default an install INI read is given: it tells a missing key from an empty one.
inline constexpr char16_t kIniNotSet[] = u"*";

// An install INI's folder as the driver may use it: "X:\..." on a drive of the machine, without
// "." or ".." parts, an existing folder that the caller's token may add files to.
bool InstallIsUsableFolder(const char16_t* folder);

// keep_time_mode: 1 writes (deletes keys) only when the file's time could be kept (a read-only
// driver INI keeps its keys), 0 always. 1, or 0 when a buffer cannot be had.
int InstallApplyDirectoryKeys(HANDLE printer, const char16_t* section, const char16_t* ini, const PRINTER_INFO_2W* info,
                              int keep_time_mode);
int InstallApplyDriverIniDirectories(HANDLE printer, const char16_t* section, DriverContext* context);
int InstallApplySystemIniDirectories(HANDLE printer, const char16_t* section, const PRINTER_INFO_2W* info);
int InstallApplySpoolDirectory(const char16_t* ini, const char16_t* section, DriverContext* context, int keep_time_mode);

}  // namespace zema
