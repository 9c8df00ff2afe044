#include "files/share_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>

#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/machine.h"

namespace winsim::files {
namespace {

// The lock bytes sit at the top of the offset range, where no file's data reaches.
constexpr off_t kHoldBase = INT64_MAX - 16;  // + kind: a holder has this access
constexpr off_t kDenyBase = INT64_MAX - 8;   // + kind: a holder does not share this access
constexpr int kKinds = 3;                    // read, write, delete

unsigned AccessKinds(DWORD access) {
  unsigned kinds = 0;
  if (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE)) kinds |= 1;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) kinds |= 2;
  if (access & (GENERIC_ALL | DELETE)) kinds |= 4;
  return kinds;
}

unsigned SharedKinds(DWORD share) {
  unsigned kinds = 0;
  if (share & FILE_SHARE_READ) kinds |= 1;
  if (share & FILE_SHARE_WRITE) kinds |= 2;
  if (share & FILE_SHARE_DELETE) kinds |= 4;
  return kinds;
}

struct flock OneByte(short type, off_t offset) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = offset;
  range.l_len = 1;
  return range;
}

// Someone other than this descriptor holds the byte.
bool Held(int fd, off_t offset) {
  struct flock probe = OneByte(F_WRLCK, offset);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool Take(int fd, off_t offset) {
  struct flock lock = OneByte(F_RDLCK, offset);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Serialises test-and-take across the threads and processes of the machine.
class MachineShareLock {
 public:
  MachineShareLock() {
    auto path = MachineRoot() / "objects" / "file-shares.lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~MachineShareLock() {
    if (fd_ >= 0) close(fd_);  // closing the descriptor drops the flock
  }
  MachineShareLock(const MachineShareLock&) = delete;
  MachineShareLock& operator=(const MachineShareLock&) = delete;

 private:
  int fd_ = -1;
};

bool Conflicts(int fd, unsigned held, unsigned denied) {
  for (int k = 0; k < kKinds; ++k) {
    unsigned bit = 1u << k;
    if ((held & bit) && Held(fd, kDenyBase + k)) return true;
    if ((denied & bit) && Held(fd, kHoldBase + k)) return true;
  }
  return false;
}

}  // namespace

DWORD AcquireShare(int fd, DWORD desired_access, DWORD share_mode) {
  unsigned held = AccessKinds(desired_access);
  unsigned denied = ~SharedKinds(share_mode) & 7u;
  MachineShareLock guard;
  if (Conflicts(fd, held, denied)) return ERROR_SHARING_VIOLATION;
  for (int k = 0; k < kKinds; ++k) {
    unsigned bit = 1u << k;
    if (((held & bit) && !Take(fd, kHoldBase + k)) || ((denied & bit) && !Take(fd, kDenyBase + k)))
      return ERROR_SHARING_VIOLATION;
  }
  return ERROR_SUCCESS;
}

DWORD ProbeShare(const std::filesystem::path& host, DWORD desired_access, DWORD share_mode) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ERROR_SUCCESS;
  DWORD result = ERROR_SUCCESS;
  {
    MachineShareLock guard;
    if (Conflicts(fd, AccessKinds(desired_access), ~SharedKinds(share_mode) & 7u)) result = ERROR_SHARING_VIOLATION;
  }
  close(fd);
  return result;
}

}  // namespace winsim::files
