// The files of the stores a process keeps in memory between calls (registry hives, the spooler's
// store), and what tells one state of such a file from another with a single stat. Every change makes the
// file longer or replaces it, and the writer moves its modification time strictly past that of
// the state it replaces, so no two states of one file share all of these, however coarse the
// file system's clock.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <optional>

#include "winsim/export.h"

namespace winsim::internal {

struct FileIdentity {
  bool absent = true;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};  // the status change: a new mode or name shows even when the content does not

  static FileIdentity Of(const struct stat& info) {
    return FileIdentity{false, info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
  }
  bool operator==(const FileIdentity& other) const {
    return absent == other.absent && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// Whether a file (or folder) read from `started` on was already in its last state then: the file
// system stamps changes with a coarse clock, so a change made within one tick of a read can leave
// the stat as it was, and what was read answers for the stat only once the last change lies
// further back than any tick (two seconds on a file system that keeps whole seconds only).
WINSIM_API bool SettledBefore(const FileIdentity& state, const timespec& started);

// The identity of the file now: absence for a missing file, none when it cannot be looked at.
WINSIM_API std::optional<FileIdentity> IdentifyFile(const std::filesystem::path& file);

// Sets the modification time of the file open as `fd` to now, or just past `before`'s when the
// clock has not moved past it.
WINSIM_API void StampAfter(int fd, const FileIdentity& before);

// Writes all of `bytes` at `at`; false on any failure (a full disk).
WINSIM_API bool WriteAllAt(int fd, const void* bytes, size_t size, off_t at);

}  // namespace winsim::internal
