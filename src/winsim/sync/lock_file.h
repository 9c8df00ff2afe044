// The host file that carries a named object across processes. Open-file-description locks on
// single bytes give the cross-process facts of the file: byte 1 is shared by every process with
// the object open, byte 2 guards creating, opening and removing. The file's first page is mapped
// in every process that has it open and holds the ownership lock, a robust lock shared between
// processes (taken and given back without a system call while nobody waits), and at offset 8 a
// mark that says whether an owner holds the object: a lock given back by the system because its
// holder died, or by a thread that ended owning the object, shows as abandoned. At offset 12 the
// file names its layout, and from offset 128 it keeps the object's security descriptor (a 32-bit
// length, then the self-relative bytes), written once by its creator.
//
// The byte locks belong to the open file description, not to the process: another descriptor of
// the same file opened and closed in this process (which would drop classic record locks) leaves
// them alone, and they go only with the last descriptor, that is when the process dies. The file
// is made afresh, whatever it held, by whoever opens it while no other process has it open.
#pragma once

#include <pthread.h>

#include <atomic>
#include <filesystem>
#include <vector>

#include "winsim/types.h"

namespace winsim::internal {

class ObjectLockFile {
 public:
  ObjectLockFile() = default;
  ~ObjectLockFile();
  ObjectLockFile(const ObjectLockFile&) = delete;
  ObjectLockFile& operator=(const ObjectLockFile&) = delete;

  // Opens the file and joins the processes that have the object open. `existed` tells whether
  // another process had it open: then `descriptor` receives the security it was made with (and
  // a file of another layout fails the open with ERROR_INVALID_HANDLE); else the object is new,
  // made with a free ownership lock, and `descriptor` is stored for it. With `only_existing`
  // the call fails (false, ERROR_FILE_NOT_FOUND) unless another process has it.
  bool Open(const std::filesystem::path& path, bool only_existing, bool& existed, std::vector<BYTE>& descriptor);
  // Leaves the object; the last process to leave removes the file. Left by the thread that holds
  // the ownership lock, the object is abandoned.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // Takes the ownership lock for the calling thread without waiting; `abandoned` when the last
  // owner died owning it.
  bool TryOwn(bool& abandoned);
  // True when another process holds the ownership lock (asked while no thread of this one does).
  bool OwnedElsewhere() const;
  // Gives the ownership lock back, from the thread that took it; `clean` clears the owner mark,
  // else it stays as abandoned.
  void Disown(bool clean);

  // In a child made by fork(): opens the file anew under the same descriptor number.
  void ReopenInChild();

 private:
  bool MapHeader(int fd);
  void UnmapHeader();
  bool MakeOwnerLock();
  bool HasLayout() const;
  pthread_mutex_t* OwnerLock() const;
  volatile char& Mark() const;

  int fd_ = -1;
  std::filesystem::path path_;
  char* page_ = nullptr;          // the file's first page, shared, while the file is open
  // Whether a thread of this process holds the ownership lock, and which. Set and cleared by
  // that thread; read by another only to learn that it is not the holder.
  std::atomic<bool> held_{false};
  pthread_t holder_{};
};

}  // namespace winsim::internal
