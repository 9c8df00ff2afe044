// The host files winsim keeps its stores in (registry hives, the spooler's store, file security):
// each read whole and replaced whole, with the Windows error of whatever the host refused.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "internal/store_file.h"
#include "winsim/types.h"

namespace winsim::internal {

// The Windows error for a failed host call (errno).
WINSIM_API DWORD ErrorFromErrno(int error);

// open(2) with O_CLOEXEC, retried while a signal interrupts it.
WINSIM_API int OpenRetrying(const char* path, int flags, mode_t mode = 0);

// Reads the whole file: 0, ERROR_FILE_NOT_FOUND when there is none, else the error that kept it
// from being read (a folder in its place is ERROR_ACCESS_DENIED).
WINSIM_API DWORD ReadHostFile(const std::filesystem::path& file, std::vector<BYTE>& bytes);

// How a file is replaced. A writer that holds its store's exclusive lock (`locked`) writes to
// one temporary file of a fixed name, made afresh: one that a killed writer left there is
// removed first, so a killed writer costs one stray file until the next writer, never more.
// Without the lock the temporary file has a name of its own.
struct ReplaceOptions {
  // The file's identity before: the new file's modification time is moved past it, and it
  // becomes the new file's, for a store that tells its states apart by one stat.
  FileIdentity* identity = nullptr;
  bool locked = false;
  mode_t mode = 0644;
  // The new contents and the rename reach the disk before the call returns.
  bool durable = false;
};

// Writes `bytes` to a temporary file beside `file` and renames it over the file, so a reader sees
// the old or the new contents whole. On any failure the old file stays as it was and the
// temporary file is gone; a full disk answers ERROR_DISK_FULL.
WINSIM_API DWORD ReplaceHostFile(const std::filesystem::path& file, std::string_view bytes,
                                 const ReplaceOptions& options = {});

// The temporary file of a writer that holds the lock of `file`'s store, and its removal: every
// such writer removes what a killed one left, whether it replaces the file or appends to it.
WINSIM_API std::filesystem::path LockedTemporaryFile(const std::filesystem::path& file);
WINSIM_API void RemoveLockedTemporaryFile(const std::filesystem::path& file);

// An advisory whole-file lock (flock) on a lock file beside a store, held while the object
// lives. A reader whose lock file cannot be made (a read-only machine) reads without it: stores
// are only ever replaced whole, so there is nothing half-written to see.
class WINSIM_API HostFileLock {
 public:
  HostFileLock(const std::filesystem::path& lock_file, bool exclusive);
  ~HostFileLock();
  HostFileLock(const HostFileLock&) = delete;
  HostFileLock& operator=(const HostFileLock&) = delete;
  // 0 when the caller may go on.
  DWORD error() const { return error_; }

 private:
  int fd_ = -1;
  DWORD error_ = 0;
};

}  // namespace winsim::internal
