#include "files/share_locks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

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

// Takes the bytes of `kinds` above `base`, each run of neighbouring kinds in one call.
bool Take(int fd, off_t base, unsigned kinds) {
  for (int k = 0; k < kKinds;) {
    if (!(kinds & (1u << k))) {
      ++k;
      continue;
    }
    int end = k;
    while (end < kKinds && (kinds & (1u << end))) ++end;
    struct flock lock = OneByte(F_RDLCK, base + k);
    lock.l_len = end - k;
    if (fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
    k = end;
  }
  return true;
}

// Serialises test-and-take across the threads and processes of the machine: a mutex for this
// process's threads, and an flock on one descriptor of the machine's lock file, opened once per
// machine and process, for the other processes.
class MachineShareLock {
 public:
  MachineShareLock() : hold_(Shared().lock) {
    auto& shared = Shared();
    auto root = MachineRoot();
    // A forked child shares its parent's descriptor, and with it the flock: it opens its own.
    if (root != shared.root || shared.fd < 0 || shared.owner != getpid()) {
      if (shared.fd >= 0) close(shared.fd);
      shared.root = root;
      shared.owner = getpid();
      shared.fd = open((root / "objects" / "file-shares.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    fd_ = shared.fd;
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~MachineShareLock() {
    if (fd_ >= 0) flock(fd_, LOCK_UN);
  }
  MachineShareLock(const MachineShareLock&) = delete;
  MachineShareLock& operator=(const MachineShareLock&) = delete;

 private:
  struct LockFile {
    std::mutex lock;
    std::filesystem::path root;
    pid_t owner = 0;
    int fd = -1;
  };
  static LockFile& Shared() {
    static auto* file = new LockFile;
    return *file;
  }

  std::lock_guard<std::mutex> hold_;
  int fd_ = -1;
};

bool Conflicts(int fd, unsigned held, unsigned denied) {
  // One look over every byte first: a file no one else has open has none taken.
  struct flock any = OneByte(F_WRLCK, kHoldBase);
  any.l_len = kDenyBase + kKinds - kHoldBase;
  if (fcntl(fd, F_OFD_GETLK, &any) == 0 && any.l_type == F_UNLCK) return false;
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
  if (!Take(fd, kHoldBase, held) || !Take(fd, kDenyBase, denied)) return ERROR_SHARING_VIOLATION;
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
