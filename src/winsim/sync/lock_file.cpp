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

constexpr off_t kOwnerByte = 0;
constexpr off_t kOpenByte = 1;
constexpr off_t kGuardByte = 2;
constexpr off_t kOwnerMark = 8;
constexpr off_t kDescriptorAt = 16;
constexpr DWORD kMaxDescriptor = 64 * 1024;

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

void WriteMark(int fd, char mark) {
  if (pwrite(fd, &mark, 1, kOwnerMark) != 1) {
    // The mark only tells a later owner about abandonment; the lock itself still works.
  }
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

OpenLockFiles& Registry() {
  static auto* registry = [] {
    auto* made = new OpenLockFiles;
    pthread_atfork([] { Registry().lock.lock(); }, [] { Registry().lock.unlock(); },
                   [] {
                     auto& files = Registry();
                     for (ObjectLockFile* file : files.files) file->ReopenInChild();
                     files.lock.unlock();
                   });
    return made;
  }();
  return *registry;
}

}  // namespace

void ObjectLockFile::ReopenInChild() {
  UnmapMark();
  int fresh = open(path_.c_str(), O_RDWR | O_CLOEXEC);
  struct flock joined = OneByte(F_RDLCK, kOpenByte);
  if (fresh >= 0 && fcntl(fresh, F_OFD_SETLK, &joined) == 0 && dup3(fresh, fd_, O_CLOEXEC) >= 0) {
    close(fresh);
    MapMark();
    return;
  }
  if (fresh >= 0) close(fresh);
  close(fd_);  // the parent's descriptor keeps the description and its locks
  fd_ = -1;
}

// The file holds its header (and so the mark) from its making on; a file too short to, or a
// host that refuses the mapping, leaves the mark to plain reads and writes.
void ObjectLockFile::MapMark() {
  struct stat info {};
  if (fstat(fd_, &info) != 0 || info.st_size < kDescriptorAt) return;
  void* page = mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (page != MAP_FAILED) page_ = static_cast<volatile char*>(page);
}

void ObjectLockFile::UnmapMark() {
  if (page_) munmap(const_cast<char*>(page_), static_cast<size_t>(sysconf(_SC_PAGESIZE)));
  page_ = nullptr;
}

char ObjectLockFile::ReadMark() const {
  if (page_) return page_[kOwnerMark];
  char mark = '0';
  return pread(fd_, &mark, 1, kOwnerMark) == 1 ? mark : '0';
}

void ObjectLockFile::SetMark(char mark) {
  if (page_) page_[kOwnerMark] = mark;
  else WriteMark(fd_, mark);
}

ObjectLockFile::~ObjectLockFile() { Close(); }

bool ObjectLockFile::Open(const std::filesystem::path& path, bool only_existing, bool& existed,
                          std::vector<BYTE>& descriptor) {
  auto& registry = Registry();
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
    ReadStoredDescriptor(fd, descriptor);
  } else {
    // A new object: what a dead earlier one left is no concern.
    if (!WriteDescriptor(fd, descriptor)) {
      const DWORD error = ErrorFromErrno(errno);
      unlink(path.c_str());  // nobody else has it open, and the guard keeps newcomers out
      close(fd);
      SetLastError(error);
      return false;
    }
    WriteMark(fd, '0');
  }
  LockByte(fd, kOpenByte, F_RDLCK, true);
  LockByte(fd, kGuardByte, F_UNLCK, false);
  std::lock_guard guard(registry.lock);
  path_ = path;
  fd_ = fd;
  MapMark();
  registry.files.insert(this);
  return true;
}

void ObjectLockFile::Close() {
  auto& registry = Registry();
  int fd;
  {
    std::lock_guard guard(registry.lock);
    registry.files.erase(this);
    fd = fd_;
    fd_ = -1;
    UnmapMark();
  }
  if (fd < 0) return;
  LockByte(fd, kGuardByte, F_WRLCK, true);
  LockByte(fd, kOpenByte, F_UNLCK, false);
  if (!HeldElsewhere(fd, kOpenByte, F_WRLCK)) unlink(path_.c_str());
  close(fd);  // drops the guard and whatever else this open held
}

bool ObjectLockFile::TryOwn(bool& abandoned) {
  if (!LockByte(fd_, kOwnerByte, F_WRLCK, false)) return false;
  abandoned = ReadMark() == '1';
  SetMark('1');
  return true;
}

bool ObjectLockFile::OwnedElsewhere() const { return HeldElsewhere(fd_, kOwnerByte, F_WRLCK); }

void ObjectLockFile::Disown(bool clean) {
  if (clean) SetMark('0');
  LockByte(fd_, kOwnerByte, F_UNLCK, false);
}

}  // namespace winsim::internal
