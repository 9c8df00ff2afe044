// The host file that carries a named object across processes. Record locks on single bytes
// give the cross-process facts: byte 0 is held by the owning process, byte 1 is shared by every
// process with the object open, byte 2 guards creating and opening; the byte at offset 8 says
// whether an owner holds the object, so a lock freed by a process that died while owning it
// shows as abandoned.
#pragma once

#include <filesystem>

#include "winsim/types.h"

namespace winsim::internal {

class ObjectLockFile {
 public:
  ObjectLockFile() = default;
  ~ObjectLockFile();
  ObjectLockFile(const ObjectLockFile&) = delete;
  ObjectLockFile& operator=(const ObjectLockFile&) = delete;

  // Opens the file and joins the processes that have the object open. `existed` tells whether
  // another process had it open; when none had, the owner mark is cleared. With `only_existing`
  // the call fails (false, ERROR_FILE_NOT_FOUND) unless another process has it.
  bool Open(const std::filesystem::path& path, bool only_existing, bool& existed);

  bool IsOpen() const { return fd_ >= 0; }
  // Takes the ownership lock without waiting; `abandoned` when the last owner died owning it.
  bool TryOwn(bool& abandoned);
  // True when another process holds the ownership lock.
  bool OwnedElsewhere() const;
  // Gives the ownership lock back; `clean` clears the owner mark, else it stays as abandoned.
  void Disown(bool clean);

 private:
  int fd_ = -1;
};

}  // namespace winsim::internal
