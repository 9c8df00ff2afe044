// The host file that carries a named object across processes. Open-file-description locks on
// single bytes give the cross-process facts: byte 0 is held by the owning process, byte 1 is
// shared by every process with the object open, byte 2 guards creating, opening and removing;
// the byte at offset 8 says whether an owner holds the object, so a lock freed by a process that
// died while owning it shows as abandoned. From offset 16 the file keeps the object's security
// descriptor (a 32-bit length, then the self-relative bytes), written once by its creator.
//
// The owner mark is read and written through a shared mapping of the file's first page, so taking
// and giving back the object costs one lock call each; the mark still lives in the file.
//
// The locks belong to the open file description, not to the process: another descriptor of the
// same file opened and closed in this process (which would drop classic record locks) leaves
// them alone, and they go only with the last descriptor, that is when the process dies.
#pragma once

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
  // another process had it open: then `descriptor` receives the security it was made with;
  // else the object is new, its owner mark is cleared and `descriptor` is stored for it. With
  // `only_existing` the call fails (false, ERROR_FILE_NOT_FOUND) unless another process has it.
  bool Open(const std::filesystem::path& path, bool only_existing, bool& existed, std::vector<BYTE>& descriptor);
  // Leaves the object; the last process to leave removes the file.
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // Takes the ownership lock without waiting; `abandoned` when the last owner died owning it.
  bool TryOwn(bool& abandoned);
  // True when another process holds the ownership lock.
  bool OwnedElsewhere() const;
  // Gives the ownership lock back; `clean` clears the owner mark, else it stays as abandoned.
  void Disown(bool clean);

  // In a child made by fork(): opens the file anew under the same descriptor number.
  void ReopenInChild();

 private:
  void MapMark();
  void UnmapMark();
  char ReadMark() const;
  void SetMark(char mark);

  int fd_ = -1;
  std::filesystem::path path_;
  volatile char* page_ = nullptr;  // the file's first page, shared, or null when it cannot be mapped
};

}  // namespace winsim::internal
