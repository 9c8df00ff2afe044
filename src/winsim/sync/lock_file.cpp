#include "sync/lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "winsim/errors.h"

namespace winsim::internal {
namespace {

constexpr off_t kOwnerByte = 0;
constexpr off_t kOpenByte = 1;
constexpr off_t kGuardByte = 2;
constexpr off_t kOwnerMark = 8;

bool LockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// Whether another process holds a lock on the byte that conflicts with `type`.
bool HeldElsewhere(int fd, off_t byte, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  if (fcntl(fd, F_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

void WriteMark(int fd, char mark) {
  if (pwrite(fd, &mark, 1, kOwnerMark) != 1) {
    // The mark only tells a later owner about abandonment; the lock itself still works.
  }
}

}  // namespace

ObjectLockFile::~ObjectLockFile() {
  // Closing drops every record lock this process holds on the file.
  if (fd_ >= 0) close(fd_);
}

bool ObjectLockFile::Open(const std::filesystem::path& path, bool only_existing, bool& existed) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  LockByte(fd, kGuardByte, F_WRLCK, true);
  existed = HeldElsewhere(fd, kOpenByte, F_WRLCK);
  if (!existed && only_existing) {
    close(fd);  // also drops the guard
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  if (!existed) WriteMark(fd, '0');  // a new object: what a dead earlier one left is no concern
  LockByte(fd, kOpenByte, F_RDLCK, true);
  LockByte(fd, kGuardByte, F_UNLCK, false);
  fd_ = fd;
  return true;
}

bool ObjectLockFile::TryOwn(bool& abandoned) {
  if (!LockByte(fd_, kOwnerByte, F_WRLCK, false)) return false;
  char mark = '0';
  abandoned = pread(fd_, &mark, 1, kOwnerMark) == 1 && mark == '1';
  WriteMark(fd_, '1');
  return true;
}

bool ObjectLockFile::OwnedElsewhere() const { return HeldElsewhere(fd_, kOwnerByte, F_WRLCK); }

void ObjectLockFile::Disown(bool clean) {
  if (clean) WriteMark(fd_, '0');
  LockByte(fd_, kOwnerByte, F_UNLCK, false);
}

}  // namespace winsim::internal
