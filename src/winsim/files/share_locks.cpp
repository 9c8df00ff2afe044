#include "files/share_locks.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <random>

#include "winsim/errors.h"
#include "winsim/files.h"
#include "winsim/machine.h"

namespace winsim::files {
namespace {

constexpr int kKinds = 3;  // read, write, delete
// The regions sit at the top of the offset range, where no file's data reaches.
constexpr off_t kSlots = off_t{1} << 16;
constexpr off_t kRegionBase = INT64_MAX - kKinds * kSlots;
// A holder's slot is never a region's first or last byte, so that the kernel never joins it to
// a lock of the same owner on the next region, and a slot lock always reads back one byte long.
constexpr off_t kFirstSlot = 1, kSlotCount = kSlots - 2;
constexpr int kSlotTries = 64;
// Attempts under the machine-wide lock after the first one met a conflict.
constexpr int kSettleTries = 3;

off_t Region(int kind) { return kRegionBase + kind * kSlots; }

// The lock an open takes in one kind's region. Read is the kind that nearly every open holds and
// shares, so in its region the holders that share take the region's read lock and the deniers
// take slots; in the write and delete regions it is the other way round. A reader that shares
// reading and denies the rest (the usual open) so takes read locks only, all in one call, which
// a descriptor open for reading alone may take.
enum class Lock : uint8_t { kNone, kRegionRead, kSlot, kRegionWrite };
using Locks = std::array<Lock, kKinds>;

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

Locks LocksOf(DWORD access, DWORD share) {
  const unsigned held = AccessKinds(access), denied = ~SharedKinds(share) & 7u;
  Locks locks{};
  for (int k = 0; k < kKinds; ++k) {
    const bool holds = held & (1u << k), denies = denied & (1u << k);
    const bool holders_read_region = k == 0;
    if (holds && denies) locks[k] = Lock::kRegionWrite;
    else if (holds) locks[k] = holders_read_region ? Lock::kRegionRead : Lock::kSlot;
    else if (denies) locks[k] = holders_read_region ? Lock::kSlot : Lock::kRegionRead;
  }
  return locks;
}

struct flock Range(short type, off_t start, off_t length) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  return range;
}

// The lock a claim takes over its whole region, or none (-1).
short RegionType(Lock lock) {
  if (lock == Lock::kRegionRead) return F_RDLCK;
  if (lock == Lock::kRegionWrite) return F_WRLCK;
  return -1;
}

// Whether someone else's claims on `kind` meet a claim taking `lock`, without taking anything: a
// region read lock meets any write lock (a slot or a region write lock), a slot meets any region
// lock but no other slot, a region write lock meets any lock.
bool Meets(int fd, int kind, Lock lock) {
  if (lock == Lock::kNone) return false;
  struct flock probe = Range(lock == Lock::kRegionRead ? F_RDLCK : F_WRLCK, Region(kind), kSlots);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return false;
  if (lock == Lock::kSlot) return probe.l_type == F_RDLCK || probe.l_len != 1;
  return true;
}

// Where this process's next slot search starts: spread so that slot holders rarely meet.
off_t NextSlot() {
  static const uint64_t seed = std::random_device{}();
  static std::atomic<uint64_t> counter{0};
  uint64_t n = (counter.fetch_add(1, std::memory_order_relaxed) + seed) * 0x9E3779B97F4A7C15ull;
  return kFirstSlot + static_cast<off_t>((n >> 32) % kSlotCount);
}

// Gives back every lock of the regions; the descriptor is fresh, so they are all this open's.
bool GiveBack(int fd) {
  struct flock all = Range(F_UNLCK, kRegionBase, kKinds * kSlots);
  fcntl(fd, F_OFD_SETLK, &all);
  return false;
}

// A slot of `kind`'s region; false when a region lock meets it. A descriptor that may not take
// write locks (the file is open for reading only) takes no slot and only makes sure that no
// claim meets it now.
bool TakeSlot(int fd, int kind) {
  off_t slot = NextSlot();
  for (int tries = 0; tries < kSlotTries; ++tries) {
    struct flock lock = Range(F_WRLCK, Region(kind) + slot, 1);
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    if (errno == EBADF) return !Meets(fd, kind, Lock::kSlot);
    struct flock probe = Range(F_WRLCK, Region(kind) + slot, 1);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
    if (probe.l_type == F_UNLCK) continue;  // given back meanwhile: the same slot again
    // Another claim's slot; anything else is a region lock that meets this claim.
    if (probe.l_type != F_WRLCK || probe.l_len != 1) return false;
    slot = kFirstSlot + (slot - kFirstSlot + 1) % kSlotCount;
  }
  return false;
}

// One attempt at every lock of `locks`: true when all are taken, else false with none kept.
bool TryTake(int fd, const Locks& locks) {
  // Whole regions first, neighbouring regions of one lock type in one call.
  for (int k = 0; k < kKinds;) {
    const short type = RegionType(locks[k]);
    if (type < 0) {
      ++k;
      continue;
    }
    int end = k + 1;
    while (end < kKinds && RegionType(locks[end]) == type) ++end;
    struct flock lock = Range(type, Region(k), (end - k) * kSlots);
    bool taken = fcntl(fd, F_OFD_SETLK, &lock) == 0;
    // A descriptor open for reading alone cannot hold and deny exclusively: it keeps the read
    // lock of the region, which still meets every slot.
    if (!taken && errno == EBADF && type == F_WRLCK) {
      lock.l_type = F_RDLCK;
      taken = fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }
    if (!taken) return GiveBack(fd);
    k = end;
  }
  for (int k = 0; k < kKinds; ++k) {
    if (locks[k] == Lock::kSlot && !TakeSlot(fd, k)) return GiveBack(fd);
  }
  return true;
}

// Serialises the second attempts across the threads and processes of the machine: a mutex for
// this process's threads, and an flock on one descriptor of the machine's lock file, opened once
// per machine and process, for the other processes.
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

}  // namespace

DWORD AcquireShare(int fd, DWORD desired_access, DWORD share_mode) {
  const Locks locks = LocksOf(desired_access, share_mode);
  if (TryTake(fd, locks)) return ERROR_SUCCESS;
  // The conflict may be another opener's first lock, given back a moment later because it met
  // this one's: try again once those openers have had their turn.
  MachineShareLock guard;
  for (int attempt = 0; attempt < kSettleTries; ++attempt) {
    sched_yield();
    if (TryTake(fd, locks)) return ERROR_SUCCESS;
  }
  return ERROR_SHARING_VIOLATION;
}

DWORD ProbeShare(const std::filesystem::path& host, DWORD desired_access, DWORD share_mode) {
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ERROR_SUCCESS;
  const Locks locks = LocksOf(desired_access, share_mode);
  DWORD result = ERROR_SUCCESS;
  for (int k = 0; k < kKinds && !result; ++k) {
    if (Meets(fd, k, locks[k])) result = ERROR_SHARING_VIOLATION;
  }
  close(fd);
  return result;
}

}  // namespace winsim::files
