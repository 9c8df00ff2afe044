#include "sync/lock_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "internal/host_files.h"
#include "winsim/errors.h"

namespace winsim::internal {
namespace {

constexpr off_t kOpenByte = 1;
constexpr off_t kGuardByte = 2;
constexpr off_t kOwnerMark = 8;
constexpr off_t kLayoutAt = 12;
constexpr off_t kOwnerLockAt = 64;
constexpr off_t kDescriptorAt = 128;
constexpr DWORD kMaxDescriptor = 64 * 1024;
static_assert(kOwnerLockAt % alignof(pthread_mutex_t) == 0 && kOwnerLockAt + sizeof(pthread_mutex_t) <= kDescriptorAt);
// The layout this code writes and reads, at kLayoutAt: a file an older layout made (which holds
// no ownership lock there) is never taken for one.
constexpr char kLayout[4] = {'W', 'S', 'M', '2'};

struct flock OneByte(short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return lock;
}

bool LockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock = OneByte(type, byte);
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Whether another open of the file (in any process) holds a lock on the byte that conflicts
// with `type`.
bool HeldElsewhere(int fd, off_t byte, short type) {
  struct flock lock = OneByte(type, byte);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

bool WriteDescriptor(int fd, const std::vector<BYTE>& descriptor) {
  BYTE length[4];
  const DWORD size = static_cast<DWORD>(descriptor.size());
  for (int i = 0; i < 4; ++i) length[i] = static_cast<BYTE>(size >> (8 * i));
  return ftruncate(fd, kDescriptorAt) == 0 && pwrite(fd, length, 4, kDescriptorAt) == 4 &&
         (descriptor.empty() ||
          pwrite(fd, descriptor.data(), descriptor.size(), kDescriptorAt + 4) == static_cast<ssize_t>(size));
}

void ReadStoredDescriptor(int fd, std::vector<BYTE>& descriptor) {
  descriptor.clear();
  BYTE length[4];
  if (pread(fd, length, 4, kDescriptorAt) != 4) return;
  DWORD size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<DWORD>(length[i]) << (8 * i);
  if (size > kMaxDescriptor) return;
  descriptor.resize(size);
  if (size && pread(fd, descriptor.data(), size, kDescriptorAt + 4) != static_cast<ssize_t>(size)) descriptor.clear();
}

// The lock files this process has open. A child made by fork() would share their open file
// descriptions, and with them the parent's locks: it could release the parent's ownership, and
// the parent's death would not free what it owned while the child lives. So the child opens each
// file anew under the same descriptor number at once, and its inherited handles stand for an open
// of its own, as a handle of any other process does.
struct OpenLockFiles {
  std::mutex lock;
  std::set<ObjectLockFile*> files;
};

OpenLockFiles& LockFiles() {
  static auto* registry = [] {
    auto* made = new OpenLockFiles;
    pthread_atfork([] { LockFiles().lock.lock(); }, [] { LockFiles().lock.unlock(); },
                   [] {
                     auto& files = LockFiles();
                     for (ObjectLockFile* file : files.files) file->ReopenInChild();
                     files.lock.unlock();
                   });
    return made;
  }();
  return *registry;
}

}  // namespace

// The inherited mapping of the header is of the parent's open of the file, which it would keep
// alive (and with it the parent's byte locks) however the parent closed it: the child maps the
// header anew from its own open. No thread of the child holds the ownership lock (the system
// gives a child none of its parent's robust locks).
void ObjectLockFile::ReopenInChild() {
  held_ = false;
  UnmapHeader();
  int fresh = open(path_.c_str(), O_RDWR | O_CLOEXEC);
  struct flock joined = OneByte(F_RDLCK, kOpenByte);
  if (fresh >= 0 && fcntl(fresh, F_OFD_SETLK, &joined) == 0 && dup3(fresh, fd_, O_CLOEXEC) >= 0) {
    close(fresh);
    if (MapHeader(fd_)) return;
  } else if (fresh >= 0) {
    close(fresh);
  }
  close(fd_);  // the parent's descriptor keeps the description and its locks
  fd_ = -1;
}

// The header is in the file from its making on (a file too short for it is none of this layout's).
bool ObjectLockFile::MapHeader(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || info.st_size < kDescriptorAt) return false;
  void* page = mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (page == MAP_FAILED) return false;
  page_ = static_cast<char*>(page);
  return true;
}

void ObjectLockFile::UnmapHeader() {
  if (page_ && held_) {
    // Closed while a thread of this process holds it, by another thread, which cannot give it
    // back: the header stays mapped, as the holder's list of robust locks points into it, and
    // the holder's end tells the other processes it was abandoned.
    page_ = nullptr;
    return;
  }
  if (page_) munmap(page_, static_cast<size_t>(sysconf(_SC_PAGESIZE)));
  page_ = nullptr;
}

pthread_mutex_t* ObjectLockFile::OwnerLock() const { return reinterpret_cast<pthread_mutex_t*>(page_ + kOwnerLockAt); }

volatile char& ObjectLockFile::Mark() const { return *reinterpret_cast<volatile char*>(page_ + kOwnerMark); }

// A robust lock shared between processes: the system gives it back, as held by one that died,
// when its holding thread ends, however the thread or its process ends.
bool ObjectLockFile::MakeOwnerLock() {
  pthread_mutexattr_t attributes;
  if (pthread_mutexattr_init(&attributes) != 0) return false;
  const bool made = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(OwnerLock(), &attributes) == 0;
  pthread_mutexattr_destroy(&attributes);
  if (!made) return false;
  Mark() = '0';
  std::memcpy(page_ + kLayoutAt, kLayout, sizeof kLayout);
  return true;
}

bool ObjectLockFile::HasLayout() const { return std::memcmp(page_ + kLayoutAt, kLayout, sizeof kLayout) == 0; }

ObjectLockFile::~ObjectLockFile() { Close(); }

bool ObjectLockFile::Open(const std::filesystem::path& path, bool only_existing, bool& existed,
                          std::vector<BYTE>& descriptor) {
  auto& registry = LockFiles();
  int fd = -1;
  for (;;) {
    fd = open(path.c_str(), O_RDWR | O_CLOEXEC | (only_existing ? 0 : O_CREAT), 0666);
    if (fd < 0) {
      SetLastError(errno == ENOENT && only_existing ? static_cast<DWORD>(ERROR_FILE_NOT_FOUND) : ErrorFromErrno(errno));
      return false;
    }
    LockByte(fd, kGuardByte, F_WRLCK, true);
    // The last process to leave may have removed the file between our open and our guard.
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_nlink > 0) break;
    close(fd);
    if (only_existing) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
  }
  existed = HeldElsewhere(fd, kOpenByte, F_WRLCK);
  if (!existed && only_existing) {
    close(fd);  // also drops the guard
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (existed) {
    // An object another process made with another layout of the file is not one this code can
    // share: the open fails and leaves the file to its makers.
    if (!MapHeader(fd) || !HasLayout()) {
      UnmapHeader();
      close(fd);  // also drops the guard
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    ReadStoredDescriptor(fd, descriptor);
  } else {
    // A new object: what a dead earlier one left (of any layout) is no concern, as nobody else
    // has the file open and the guard keeps newcomers out while it is made afresh.
    DWORD error = ERROR_NOT_ENOUGH_MEMORY;
    if (!WriteDescriptor(fd, descriptor)) error = ErrorFromErrno(errno);
    else if (MapHeader(fd) && MakeOwnerLock()) error = ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) {
      UnmapHeader();
      unlink(path.c_str());
      close(fd);
      SetLastError(error);
      return false;
    }
  }
  LockByte(fd, kOpenByte, F_RDLCK, true);
  LockByte(fd, kGuardByte, F_UNLCK, false);
  std::lock_guard guard(registry.lock);
  path_ = path;
  fd_ = fd;
  registry.files.insert(this);
  return true;
}

void ObjectLockFile::Close() {
  auto& registry = LockFiles();
  int fd;
  {
    std::lock_guard guard(registry.lock);
    registry.files.erase(this);
    fd = fd_;
    fd_ = -1;
    if (held_ && pthread_equal(holder_, pthread_self())) Disown(false);  // closed by its holder: abandoned
    UnmapHeader();
  }
  if (fd < 0) return;
  LockByte(fd, kGuardByte, F_WRLCK, true);
  LockByte(fd, kOpenByte, F_UNLCK, false);
  if (!HeldElsewhere(fd, kOpenByte, F_WRLCK)) unlink(path_.c_str());
  // Given back before the close: a header left mapped keeps this open of the file, and with it
  // any lock the close would drop, alive.
  LockByte(fd, kGuardByte, F_UNLCK, false);
  close(fd);
}

bool ObjectLockFile::TryOwn(bool& abandoned) {
  const int taken = pthread_mutex_trylock(OwnerLock());
  if (taken != 0 && taken != EOWNERDEAD) return false;
  // A holder that died before it gave the lock back abandoned the object, whatever the mark says.
  if (taken == EOWNERDEAD) pthread_mutex_consistent(OwnerLock());
  abandoned = taken == EOWNERDEAD || Mark() == '1';
  Mark() = '1';
  holder_ = pthread_self();
  held_ = true;
  return true;
}

bool ObjectLockFile::OwnedElsewhere() const {
  const int taken = pthread_mutex_trylock(OwnerLock());
  if (taken != 0 && taken != EOWNERDEAD) return true;
  if (taken == EOWNERDEAD) {
    // Given back as found: abandoned, for the next owner to hear.
    Mark() = '1';
    pthread_mutex_consistent(OwnerLock());
  }
  pthread_mutex_unlock(OwnerLock());
  return false;
}

void ObjectLockFile::Disown(bool clean) {
  if (clean) Mark() = '0';
  held_ = false;
  pthread_mutex_unlock(OwnerLock());
}

}  // namespace winsim::internal
