// Windows paths on the machine root: "C:\Windows\System32" lives in <root>/drive/c/Windows/System32,
// and each component matches an existing host name without regard to case.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "winsim/types.h"

namespace winsim::internal {

// The last component of a Windows or host path: what follows its last separator.
inline std::u16string_view LastComponent(std::u16string_view path) {
  size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

struct ResolvedPath {
  DWORD error = 0;              // 0, or the Windows error the path itself causes
  std::u16string full;          // the full Windows path ("C:\Dir\name")
  std::string host;             // where it lives on the host
  bool exists = false;          // the host object exists
  bool is_directory = false;    // ... and is a folder
  bool parent_exists = false;   // the folder that would hold it exists
  bool extended = false;        // written as "\\?\C:\...", which the MAX_PATH limit does not bind
  struct stat info {};          // the host object's stat, when it exists
};

// Makes a Windows path full (a leading "\\?\" is dropped) (current directory, ".", "..", trailing dots and blanks of
// components, forward slashes) without touching the disk.
WINSIM_API DWORD FullWindowsPath(std::u16string_view path, std::u16string& full);

// Resolves a path for opening or creating. `allow_wildcards` lets the last component keep
// '*' and '?' (for FindFirstFileW).
WINSIM_API ResolvedPath ResolvePath(std::u16string_view path, bool allow_wildcards = false);
// The same into `result`, whose strings keep their room: a caller that resolves path after path
// through one ResolvedPath allocates nothing for the usual path.
WINSIM_API void ResolvePath(std::u16string_view path, bool allow_wildcards, ResolvedPath& result);

// The host file a full path (as FullWindowsPath makes it, in the same letter case) was last
// opened at on this machine, or none. A hint only: the caller confirms it by opening the host file, and resolves the path when
// that fails. A file found by ResolvePath is remembered by whoever opens it.
// The answer goes into `host` (whose room is kept for the next call): false when none is known.
WINSIM_API bool KnownFile(const std::u16string& full, std::string& host);
WINSIM_API void RememberFile(const std::u16string& full, const std::string& host);

// The process's current directory ("C:\" at start).
WINSIM_API std::u16string CurrentDirectory();
WINSIM_API void SetCurrentDirectoryPath(std::u16string full);

}  // namespace winsim::internal
